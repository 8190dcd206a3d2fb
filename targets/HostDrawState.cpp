#include "targets/HostDrawState.h"

#include "ffgl/FrameBindings.h"

namespace fx {

namespace {

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

HostDrawState::HostDrawState(Passes passes)
{
    const bool debris = passes == Passes::WithDebris;
    const GLuint buffers = debris ? kDrawBuffers : kAnalysisDrawBuffers;
    for (GLuint buffer = 0; buffer < buffers; ++buffer) {
        blend_[buffer] = glIsEnabledi(GL_BLEND, buffer);
        anyOn_ = anyOn_ || blend_[buffer];
    }
    logicOp_ = glIsEnabled(GL_COLOR_LOGIC_OP);
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    if (debris) {
        depthTest_ = glIsEnabled(GL_DEPTH_TEST);
        stencilTest_ = glIsEnabled(GL_STENCIL_TEST);
    }
    anyOn_ = anyOn_ || logicOp_ || scissor_;
    ForOwnTargets();
}

HostDrawState::~HostDrawState()
{
    ForHostFramebuffer();
}

void HostDrawState::Switch(bool hostSettings)
{
    if (hostSettings == hostSettings_ || !anyOn_)
        return;
    hostSettings_ = hostSettings;
    for (GLuint buffer = 0; buffer < kDrawBuffers; ++buffer) {
        if (!blend_[buffer])
            continue;
        if (hostSettings)
            glEnablei(GL_BLEND, buffer);
        else
            glDisablei(GL_BLEND, buffer);
        ffglex::NoteBlending(buffer, hostSettings);
    }
    if (logicOp_)
        Enable(GL_COLOR_LOGIC_OP, hostSettings);
    if (scissor_)
        Enable(GL_SCISSOR_TEST, hostSettings);
}

} // namespace fx
