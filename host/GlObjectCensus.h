// GL cannot list the objects that exist, but it can say whether a name is
// in use. A census asks that for every name from 1 to a limit, so a test can
// compare before and after a plug-in's life and prove nothing was left
// behind. It looks at the current context only.
#pragma once

#include <GL/glew.h>

#include <string>

namespace fx::host {

struct GlObjectCensus {
    int programs = 0;
    int shaders = 0;
    int textures = 0;
    int framebuffers = 0;
    int renderbuffers = 0;
    int buffers = 0;
    int vertexArrays = 0;
    int samplers = 0;
    int queries = 0;

    bool operator==(const GlObjectCensus& other) const;
    bool operator!=(const GlObjectCensus& other) const { return !(*this == other); }
    std::string ToString() const; // "programs 3, shaders 0, textures 12, ..."
};

// Names are handed out from 1 upwards and reused, so a limit a little above
// the most objects ever alive at once sees them all.
GlObjectCensus TakeGlObjectCensus(GLuint highestName = 4096);

// Single kinds, for tests that care about one.
int CountLivePrograms(GLuint highestName = 4096);
int CountLiveTextures(GLuint highestName = 4096);
int CountLiveFramebuffers(GLuint highestName = 4096);

} // namespace fx::host
