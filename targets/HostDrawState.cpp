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
    blend_ = glIsEnabled(GL_BLEND);
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    StartBlendRecord(passes);
    ForOwnTargets();
}

HostDrawState::~HostDrawState()
{
    ForHostFramebuffer();
}

void HostDrawState::StartBlendRecord(Passes passes) const
{
    ffglex::BoundState* record = ffglex::FrameBindings();
    // Without debris no pass changes a blend function; where the host blends
    // and nothing is read, a blend guard reads for itself.
    if (!record || (blend_ && passes == Passes::WithoutDebris))
        return;
    ffglex::BoundState::Blending host;
    host.known = true;
    host.enabled = blend_;
    if (blend_) {
        glGetIntegerv(GL_BLEND_SRC_RGB, &host.sourceRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &host.destinationRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &host.sourceAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &host.destinationAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &host.equationRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &host.equationAlpha);
    }
    record->blending.fill(host);
}

void HostDrawState::Switch(bool hostSettings)
{
    if (hostSettings == hostSettings_ || (!blend_ && !scissor_))
        return;
    hostSettings_ = hostSettings;
    if (blend_) {
        Enable(GL_BLEND, hostSettings);
        for (GLuint buffer = 0; buffer < ffglex::BoundState::kRecordedBlendBuffers; ++buffer)
            ffglex::NoteBlending(buffer, hostSettings);
    }
    if (scissor_)
        Enable(GL_SCISSOR_TEST, hostSettings);
}

} // namespace fx
