/*
 * Implements the scoped GL guards: each constructor makes a binding and each destructor undoes it
 * or, for programs and vertex arrays within a frame, leaves it for the next guard to replace. The
 * guards share the thread's frame record, which lets framebuffer, program, vertex array and
 * viewport guards drop redundant calls and lets blend guards reuse earlier readings. Without a
 * record they query GL or call it unconditionally. Guards on the same binding must be destroyed in
 * reverse order of creation, as block scope does, or an older state is put back too early.
 */
#include "ffgl/Guards.h"

#include <cstddef>

namespace ffglex {

namespace {

// Binds `framebuffer` for `target` unless the frame's record shows it bound
// there already, and notes it in the record.
void BindFramebuffer(BoundState* record, GLenum target, GLuint framebuffer)
{
    if (!record) {
        glBindFramebuffer(target, framebuffer);
        return;
    }
    // GL_FRAMEBUFFER differs from both single targets, so both flags come out true for it.
    const bool draw = target != GL_READ_FRAMEBUFFER;
    const bool read = target != GL_DRAW_FRAMEBUFFER;
    if ((!draw || record->drawFramebuffer == framebuffer) && (!read || record->readFramebuffer == framebuffer))
        return;
    // One call for both where both change to the same framebuffer.
    if (draw && read && record->drawFramebuffer != framebuffer && record->readFramebuffer != framebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    else if (draw && record->drawFramebuffer != framebuffer)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    else
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Noted even where no call was needed for this half: the record then already held the same
    // value.
    if (draw)
        record->drawFramebuffer = framebuffer;
    if (read)
        record->readFramebuffer = framebuffer;
}

} // namespace

// Both bindings are saved whatever the target, because the destructor restores the pair. The
// member initialiser fetches the record first, and the saving has to come before the bind, which
// overwrites it.
ScopedFBOBinding::ScopedFBOBinding(GLuint framebuffer, GLenum target) : record_(FrameBindings())
{
    if (record_) {
        previousDraw_ = static_cast<GLint>(record_->drawFramebuffer);
        previousRead_ = static_cast<GLint>(record_->readFramebuffer);
    } else {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    }
    BindFramebuffer(record_, target, framebuffer);
}

ScopedFBOBinding::~ScopedFBOBinding()
{
    const GLuint draw = static_cast<GLuint>(previousDraw_);
    const GLuint read = static_cast<GLuint>(previousRead_);
    // A matching pair goes back through one request. If draw and read were both 5 and the guard
    // bound 7 for drawing only, the record shows read still at 5, so just the draw binding is
    // called.
    if (draw == read) {
        BindFramebuffer(record_, GL_FRAMEBUFFER, draw);
    } else {
        BindFramebuffer(record_, GL_DRAW_FRAMEBUFFER, draw);
        BindFramebuffer(record_, GL_READ_FRAMEBUFFER, read);
    }
}

namespace {

// Binds `object` with `bind` unless the record shows it bound.
template <typename Bind>
void BindRecorded(GLuint* recorded, GLuint object, Bind&& bind)
{
    // The record starts at kUnknownObject, so the frame's first bind of an ordinary name reaches
    // GL. A null pointer means no frame, and then the bind is made each time.
    if (recorded && *recorded == object)
        return;
    bind(object);
    if (recorded)
        *recorded = object;
}

GLuint* RecordedProgram()
{
    BoundState* record = FrameBindings();
    return record ? &record->program : nullptr;
}

GLuint* RecordedVertexArray()
{
    BoundState* record = FrameBindings();
    return record ? &record->vertexArray : nullptr;
}

} // namespace

ScopedShaderBinding::ScopedShaderBinding(GLuint program)
{
    // If the previous pass left this same program current, the record matches and no call is made.
    BindRecorded(RecordedProgram(), program, [](GLuint p) { glUseProgram(p); });
}

ScopedShaderBinding::~ScopedShaderBinding()
{
    // Within a frame the next pass makes its own program current, and the
    // frame's end leaves none.
    if (!FrameBindings())
        glUseProgram(0);
}

namespace {

// Calls GL even when the record already shows this unit, and gives later texture notes a known
// unit to file under.
void ActivateUnit(GLuint unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    if (BoundState* record = FrameBindings())
        record->activeTextureUnit = static_cast<GLint>(unit);
}

} // namespace

ScopedSamplerActivation::ScopedSamplerActivation(GLuint unit)
{
    ActivateUnit(unit);
}

ScopedSamplerActivation::~ScopedSamplerActivation()
{
    // Goes to unit 0, not to the unit active before. After an inner guard ends inside an outer one
    // for unit 3, unit 0 is active.
    ActivateUnit(0);
}

namespace {

// Notes a 2D binding on the active unit in the frame's record; where the
// active unit is not known, every unit's binding becomes unknown.
void NoteTexture(GLenum target, GLuint texture)
{
    BoundState* record = FrameBindings();
    if (!record || target != GL_TEXTURE_2D)
        return;
    const GLint unit = record->activeTextureUnit;
    // A bind on unit 3 is noted in unitTextures[3]. A known unit of 16 or more takes neither
    // branch, since it has no slot and leaves the recorded ones true.
    if (unit >= 0 && static_cast<GLuint>(unit) < BoundState::kRecordedUnits)
        record->unitTextures[static_cast<std::size_t>(unit)] = texture;
    else if (unit == BoundState::kUnknownUnit)
        record->unitTextures.fill(BoundState::kUnknownObject);
}

} // namespace

ScopedTextureBinding::ScopedTextureBinding(GLenum target, GLuint texture)
    : target_(target)
{
    glBindTexture(target_, texture);
    NoteTexture(target_, texture);
}

ScopedTextureBinding::~ScopedTextureBinding()
{
    // Unbinds on whichever unit is active now, so this guard has to end before the
    // ScopedSamplerActivation that chose its unit.
    glBindTexture(target_, 0);
    NoteTexture(target_, 0);
}

ScopedVAOBinding::ScopedVAOBinding(GLuint vertexArray)
{
    BindRecorded(RecordedVertexArray(), vertexArray, [](GLuint v) { glBindVertexArray(v); });
}

ScopedVAOBinding::~ScopedVAOBinding()
{
    // As for programs: left for the next draw, none bound at the frame's end.
    if (!FrameBindings())
        glBindVertexArray(0);
}

ScopedBufferBinding::ScopedBufferBinding(GLenum target, GLuint buffer)
    : target_(target)
{
    // Buffer bindings are not in the record, so both calls are always made. For
    // GL_ELEMENT_ARRAY_BUFFER the binding is part of the current vertex array and changes that
    // array.
    glBindBuffer(target_, buffer);
}

ScopedBufferBinding::~ScopedBufferBinding()
{
    glBindBuffer(target_, 0);
}

// previous_ is filled in the initialiser list, before the body replaces the viewport it reads.
ScopedViewport::ScopedViewport(GLint x, GLint y, GLsizei width, GLsizei height) : previous_(CurrentViewportRect())
{
    SetViewportRect({ x, y, width, height });
}

ScopedViewport::~ScopedViewport()
{
    SetViewportRect(previous_);
}

// A request for 6 buffers is cut to 4, which keeps i inside both previous_ and the record's
// blending array.
ScopedBlendState::ScopedBlendState(GLuint buffers) : buffers_(buffers < kMaxBuffers ? buffers : kMaxBuffers)
{
    BoundState* record = FrameBindings();
    for (GLuint i = 0; i < buffers_; ++i) {
        Buffer& b = previous_[i];
        // A known entry stands in for the seven GL queries below.
        if (record && record->blending[i].known) {
            b = record->blending[i];
            continue;
        }
        b.enabled = glIsEnabledi(GL_BLEND, i);
        glGetIntegeri_v(GL_BLEND_SRC_RGB, i, &b.sourceRgb);
        glGetIntegeri_v(GL_BLEND_DST_RGB, i, &b.destinationRgb);
        glGetIntegeri_v(GL_BLEND_SRC_ALPHA, i, &b.sourceAlpha);
        glGetIntegeri_v(GL_BLEND_DST_ALPHA, i, &b.destinationAlpha);
        glGetIntegeri_v(GL_BLEND_EQUATION_RGB, i, &b.equationRgb);
        glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, i, &b.equationAlpha);
        b.known = true;
        if (record)
            record->blending[i] = b;
    }
}

ScopedBlendState::~ScopedBlendState()
{
    for (GLuint i = 0; i < buffers_; ++i) {
        const Buffer& b = previous_[i];
        // Functions and equations are set without comparing, because the record gets no note when
        // they change inside the scope. They are restored even where blending ends up disabled.
        glBlendFuncSeparatei(i, static_cast<GLenum>(b.sourceRgb), static_cast<GLenum>(b.destinationRgb),
            static_cast<GLenum>(b.sourceAlpha), static_cast<GLenum>(b.destinationAlpha));
        glBlendEquationSeparatei(i, static_cast<GLenum>(b.equationRgb), static_cast<GLenum>(b.equationAlpha));
        if (b.enabled)
            glEnablei(GL_BLEND, i);
        else
            glDisablei(GL_BLEND, i);
    }
}

} // namespace ffglex
