// What the textures, renderbuffers and buffers of the current context hold,
// summed by kind, internal format and size, so the graphics memory a plug-in
// instance costs can be read off as the difference of two censuses. Bytes
// are the nominal ones (bits per texel as GL reports them, times samples,
// over every mip level; a buffer's data store as sized); a driver may pad or
// compress, but this is what a format asks for.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fx::host {

struct GlMemoryGroup {
    bool renderbuffer = false;
    bool buffer = false;       // a buffer object (vertices, indices, uniforms...): no format, no height
    GLenum internalFormat = 0;
    int width = 0;             // a buffer: its size in bytes, up to 2 GiB - 1
    int height = 0;
    int samples = 0; // 0 for a texture that is not multisampled
    int count = 0;
    std::uint64_t bytes = 0; // of all `count` objects
};

struct GlMemoryCensus {
    std::vector<GlMemoryGroup> groups; // ordered by bytes, largest first
    std::uint64_t bytes = 0;

    // One line per group: "2 x RGBA32F 1920x1080 texture 63.3 MB",
    // "2 x 134217728-byte buffer 256.0 MB".
    std::string ToString() const;
};

// Looks at every name from 1 to `highestName`; the bindings it touches (on
// the active texture unit, the renderbuffer and the copy-read buffer) are
// put back, and GL errors it raises itself are taken off the queue (errors
// raised before the call are consumed too).
GlMemoryCensus TakeGlMemoryCensus(GLuint highestName = 4096);

// What `after` holds beyond `before`, group by group: the objects made in
// between and still alive.
GlMemoryCensus MemoryAddedSince(const GlMemoryCensus& before, const GlMemoryCensus& after);

// "RGBA32F", or the enum's value in hex for a format without a name here.
std::string InternalFormatName(GLenum internalFormat);
// "texture", "renderbuffer" or "buffer".
std::string KindName(const GlMemoryGroup& group);
// Megabytes of 1 048 576 bytes, as graphics tools count them, with one
// decimal: "63.3 MB".
std::string MegabytesText(std::uint64_t bytes);

} // namespace fx::host
