// What a host may leave switched on for its own drawing: blending and a
// scissor box. They are meant for what the plug-in writes into the host's
// framebuffer. On the plug-in's own targets blending would blend a pass with
// what the target held before, and a scissor box would cut the target off at
// the host's rectangle, so both are off there.
//
// The rest of the host's drawing state is taken as FFGL has every plug-in
// hand the context back: at GL's defaults but for the framebuffer and the
// viewport, so that the plug-ins of a host's chain start from them. Asking
// GL instead costs a query each frame, and a query can make a threaded
// driver wait for its worker thread: a colour logic op, depth and stencil
// tests are taken as off, the blend functions and equations as ONE, ZERO
// and ADD while blending is off, and every draw buffer as blending like the
// first (glEnable and glDisable switch them all).
#pragma once

#include <GL/glew.h>

namespace fx {

// Reads the host's blending and scissor test once, as a frame begins, and
// switches off what is on for the own targets; ForHostFramebuffer switches
// it back on for a write into the host's framebuffer, ForOwnTargets off
// again. Only what the host had on is touched, so a host that leaves
// everything off costs the two reads alone. On leaving, both are as the host
// left them.
//
// Within a frame it also starts the frame's record of blending, which the
// debris passes' blend guards put back: the defaults while blending is off,
// and for a frame with debris whose host left blending on, the blend
// functions and equations it drew with, read here with the rest.
class HostDrawState {
public:
    enum class Passes { WithoutDebris, WithDebris };

    explicit HostDrawState(Passes passes);
    ~HostDrawState();
    HostDrawState(const HostDrawState&) = delete;
    HostDrawState& operator=(const HostDrawState&) = delete;

    void ForOwnTargets() { Switch(false); }
    void ForHostFramebuffer() { Switch(true); }

    // Whether what is drawn into the host's framebuffer lands there as it is,
    // so that a pixel drawn twice with one colour holds what one draw leaves.
    bool DrawingLandsAsItIs() const { return !blend_; }

private:
    void StartBlendRecord(Passes passes) const;
    void Switch(bool hostSettings);

    GLboolean blend_ = GL_FALSE;
    GLboolean scissor_ = GL_FALSE;
    bool hostSettings_ = true;
};

} // namespace fx
