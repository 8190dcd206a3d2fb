// What is bound while a frame is drawn: the draw and read framebuffers and
// the viewport, kept up to date by the guards that change them. A frame
// starts from what the host hands over (its framebuffer, bound for drawing
// and reading, and its viewport, read once), so that within the frame no
// guard has to ask GL what it is about to replace: a query can make a
// threaded driver wait for its worker thread. Outside a frame there is no
// record and the guards ask.
#pragma once

#include <GL/glew.h>

#include <array>

namespace ffglex {

struct ViewportRect {
    GLint x = 0, y = 0;
    GLsizei width = 0, height = 0;

    bool operator==(const ViewportRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const ViewportRect& other) const { return !(*this == other); }
};

struct BoundState {
    static constexpr GLint kUnknownUnit = -1;
    static constexpr GLuint kUnknownObject = ~0u;
    // The texture units whose 2D bindings are recorded.
    static constexpr GLuint kRecordedUnits = 16;

    GLuint drawFramebuffer = 0;
    GLuint readFramebuffer = 0;
    ViewportRect viewport;
    // The active texture unit, from the first time the frame sets it: the
    // host may hand over any.
    GLint activeTextureUnit = kUnknownUnit;
    // The current program and vertex array. Their guards leave them bound
    // for the next pass to replace, and the frame ends with neither bound,
    // as each guard would leave it.
    GLuint program = kUnknownObject;
    GLuint vertexArray = kUnknownObject;
    // Blending of the first draw buffers, from the first time a blend guard
    // read it; the guards put back what they read, and whoever switches
    // blending on or off within the frame notes it (NoteBlending).
    struct Blending {
        bool known = false;
        GLboolean enabled = GL_FALSE;
        GLint sourceRgb = GL_ONE, destinationRgb = GL_ZERO, sourceAlpha = GL_ONE, destinationAlpha = GL_ZERO;
        GLint equationRgb = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
    };
    static constexpr GLuint kRecordedBlendBuffers = 4;
    std::array<Blending, kRecordedBlendBuffers> blending{};

    // The 2D texture of each unit as the texture inputs bound it.
    std::array<GLuint, kRecordedUnits> unitTextures;

    BoundState() { unitTextures.fill(kUnknownObject); }
};

// The record of the frame in progress on this thread, or null outside one.
BoundState* FrameBindings();

// Opens the record for one frame and closes it on leaving, leaving no
// program or vertex array bound; frames do not nest (an inner one keeps the
// outer record).
class ScopedFrameBindings {
public:
    explicit ScopedFrameBindings(GLuint hostFramebuffer);
    ~ScopedFrameBindings();
    ScopedFrameBindings(const ScopedFrameBindings&) = delete;
    ScopedFrameBindings& operator=(const ScopedFrameBindings&) = delete;

private:
    BoundState state_;
    bool owner_ = false;
};

// Notes in the frame's record that blending of draw buffer `buffer` was
// switched on or off.
void NoteBlending(GLuint buffer, bool enabled);

// The viewport in force: the record's within a frame, else GL's.
ViewportRect CurrentViewportRect();
// Sets the viewport and notes it in the record.
void SetViewportRect(const ViewportRect& viewport);

} // namespace ffglex
