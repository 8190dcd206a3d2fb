// What a host may leave switched on for its own drawing: blending, a colour
// logic op, a scissor box, depth and stencil tests. They are meant for what
// the plug-in writes into the host's framebuffer. On the plug-in's own
// targets blending, a logic op and a scissor box would blend a pass with what
// the target held before, garble 8-bit targets or cut them off at the host's
// rectangle, so they are off there. Depth and stencil tests need nothing: the
// own targets have no depth or stencil buffer, and without one both pass.
#pragma once

#include <GL/glew.h>

namespace fx {

// Reads the host's settings once, as a frame begins, and switches off what
// is on for the own targets; ForHostFramebuffer switches it back on for a
// write into the host's framebuffer, ForOwnTargets off again. Only what the
// host had on is touched, so a host that leaves everything off costs the
// reading alone. On leaving, everything is as the host left it.
//
// Each setting read is a query that can make a threaded driver wait, so a
// frame reads only what its passes depend on: blending of the first two draw
// buffers, the logic op and the scissor test always; for a frame that draws
// debris also blending of the further two (its layer passes write four at once)
// and the depth and stencil tests (which decide how the debris reaches the
// host's framebuffer). What is not read counts as off and is not touched.
class HostDrawState {
public:
    // The draw buffers whose blending the own targets draw with: the most a
    // pass of the plug-in writes at once.
    static constexpr GLuint kDrawBuffers = 4;
    // The most a pass writes at once in a frame without debris: the body
    // physics writes both of its fields in one draw.
    static constexpr GLuint kAnalysisDrawBuffers = 2;

    enum class Passes { WithoutDebris, WithDebris };

    explicit HostDrawState(Passes passes);
    ~HostDrawState();
    HostDrawState(const HostDrawState&) = delete;
    HostDrawState& operator=(const HostDrawState&) = delete;

    void ForOwnTargets() { Switch(false); }
    void ForHostFramebuffer() { Switch(true); }

    // Whether what is drawn into the host's framebuffer lands there as it is:
    // no blending, logic op, depth or stencil test (the last two as read for
    // a frame with debris). Then a pixel drawn twice
    // with one colour holds what one draw leaves, and a blit writes what
    // drawing would, as far as these settings go.
    bool DrawingLandsAsItIs() const { return !blend_[0] && !logicOp_ && !depthTest_ && !stencilTest_; }

private:
    void Switch(bool hostSettings);

    GLboolean blend_[kDrawBuffers] = {};
    GLboolean logicOp_ = GL_FALSE;
    GLboolean scissor_ = GL_FALSE;
    GLboolean depthTest_ = GL_FALSE;
    GLboolean stencilTest_ = GL_FALSE;
    bool anyOn_ = false;
    bool hostSettings_ = true;
};

} // namespace fx
