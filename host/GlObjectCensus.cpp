#include "host/GlObjectCensus.h"

namespace fx::host {
namespace {

using IsObject = GLboolean(GLAPIENTRY*)(GLuint);

int CountNames(IsObject isObject, GLuint highestName)
{
    if (!isObject)
        return 0;
    int count = 0;
    for (GLuint name = 1; name <= highestName; ++name)
        count += isObject(name) == GL_TRUE ? 1 : 0;
    return count;
}

} // namespace

bool GlObjectCensus::operator==(const GlObjectCensus& other) const
{
    return programs == other.programs && shaders == other.shaders && textures == other.textures &&
        framebuffers == other.framebuffers && renderbuffers == other.renderbuffers && buffers == other.buffers &&
        vertexArrays == other.vertexArrays && samplers == other.samplers && queries == other.queries;
}

std::string GlObjectCensus::ToString() const
{
    return "programs " + std::to_string(programs) + ", shaders " + std::to_string(shaders) + ", textures " +
        std::to_string(textures) + ", framebuffers " + std::to_string(framebuffers) + ", renderbuffers " +
        std::to_string(renderbuffers) + ", buffers " + std::to_string(buffers) + ", vertex arrays " +
        std::to_string(vertexArrays) + ", samplers " + std::to_string(samplers) + ", queries " +
        std::to_string(queries);
}

GlObjectCensus TakeGlObjectCensus(GLuint highestName)
{
    GlObjectCensus census;
    census.programs = CountNames(glIsProgram, highestName);
    census.shaders = CountNames(glIsShader, highestName);
    census.textures = CountNames(glIsTexture, highestName);
    census.framebuffers = CountNames(glIsFramebuffer, highestName);
    census.renderbuffers = CountNames(glIsRenderbuffer, highestName);
    census.buffers = CountNames(glIsBuffer, highestName);
    census.vertexArrays = CountNames(glIsVertexArray, highestName);
    census.samplers = CountNames(glIsSampler, highestName);
    census.queries = CountNames(glIsQuery, highestName);
    return census;
}

int CountLivePrograms(GLuint highestName) { return CountNames(glIsProgram, highestName); }
int CountLiveTextures(GLuint highestName) { return CountNames(glIsTexture, highestName); }
int CountLiveFramebuffers(GLuint highestName) { return CountNames(glIsFramebuffer, highestName); }

} // namespace fx::host
