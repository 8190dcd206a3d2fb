#include "host/GlMemoryCensus.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>

namespace fx::host {
namespace {

struct TextureKind {
    GLenum target;
    GLenum binding;
    GLenum levelTarget; // the target glGetTexLevelParameter is asked with
};

// Every kind a 4.1 context can hold; a name binds to its own kind only.
constexpr TextureKind kTextureKinds[] = {
    { GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_2D },
    { GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE, GL_TEXTURE_2D_MULTISAMPLE },
    { GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE, GL_TEXTURE_RECTANGLE },
    { GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY, GL_TEXTURE_2D_ARRAY },
    { GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D, GL_TEXTURE_3D },
    { GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D, GL_TEXTURE_1D },
    { GL_TEXTURE_1D_ARRAY, GL_TEXTURE_BINDING_1D_ARRAY, GL_TEXTURE_1D_ARRAY },
    { GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X },
    { GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_2D_MULTISAMPLE_ARRAY },
};

void DrainErrors()
{
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

using Key = std::tuple<bool, bool, GLenum, int, int, int>;

Key KeyOf(const GlMemoryGroup& group)
{
    return { group.renderbuffer, group.buffer, group.internalFormat, group.width, group.height, group.samples };
}

struct Tally {
    std::map<Key, GlMemoryGroup> groups;

    void Add(GlMemoryGroup object)
    {
        GlMemoryGroup& group = groups[KeyOf(object)];
        const std::uint64_t bytes = group.bytes + object.bytes;
        const int count = group.count + 1;
        group = object;
        group.bytes = bytes;
        group.count = count;
    }

    GlMemoryCensus Census() const
    {
        GlMemoryCensus census;
        for (const auto& entry : groups) {
            census.groups.push_back(entry.second);
            census.bytes += entry.second.bytes;
        }
        std::stable_sort(census.groups.begin(), census.groups.end(),
            [](const GlMemoryGroup& a, const GlMemoryGroup& b) { return a.bytes > b.bytes; });
        return census;
    }
};

int LevelParameter(GLenum levelTarget, GLint level, GLenum name)
{
    GLint value = 0;
    glGetTexLevelParameteriv(levelTarget, level, name, &value);
    return value;
}

std::uint64_t TexelBits(GLenum levelTarget, GLint level)
{
    std::uint64_t bits = 0;
    for (GLenum size : { GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE,
             GL_TEXTURE_DEPTH_SIZE, GL_TEXTURE_STENCIL_SIZE, GL_TEXTURE_SHARED_SIZE })
        bits += static_cast<std::uint64_t>(std::max(LevelParameter(levelTarget, level, size), 0));
    return bits;
}

// The texture bound to `kind` now: every level that has storage.
GlMemoryGroup MeasureBoundTexture(const TextureKind& kind)
{
    GlMemoryGroup object;
    object.internalFormat = static_cast<GLenum>(LevelParameter(kind.levelTarget, 0, GL_TEXTURE_INTERNAL_FORMAT));
    object.width = LevelParameter(kind.levelTarget, 0, GL_TEXTURE_WIDTH);
    object.height = LevelParameter(kind.levelTarget, 0, GL_TEXTURE_HEIGHT);
    object.samples = LevelParameter(kind.levelTarget, 0, GL_TEXTURE_SAMPLES);
    const std::uint64_t faces = kind.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    for (GLint level = 0; level < 16; ++level) {
        const std::uint64_t w = static_cast<std::uint64_t>(std::max(LevelParameter(kind.levelTarget, level, GL_TEXTURE_WIDTH), 0));
        const std::uint64_t h = static_cast<std::uint64_t>(std::max(LevelParameter(kind.levelTarget, level, GL_TEXTURE_HEIGHT), 0));
        const std::uint64_t d = static_cast<std::uint64_t>(std::max(LevelParameter(kind.levelTarget, level, GL_TEXTURE_DEPTH), 0));
        if (w == 0 || h == 0 || d == 0)
            break;
        const std::uint64_t samples = static_cast<std::uint64_t>(std::max(object.samples, 1));
        object.bytes += w * h * d * faces * samples * TexelBits(kind.levelTarget, level) / 8;
    }
    return object;
}

void CountTextures(GLuint highestName, Tally& tally)
{
    GLint bound[std::size(kTextureKinds)] = {};
    for (size_t k = 0; k < std::size(kTextureKinds); ++k)
        glGetIntegerv(kTextureKinds[k].binding, &bound[k]);
    for (GLuint name = 1; name <= highestName; ++name) {
        if (glIsTexture(name) != GL_TRUE)
            continue;
        for (size_t k = 0; k < std::size(kTextureKinds); ++k) {
            DrainErrors();
            glBindTexture(kTextureKinds[k].target, name);
            if (glGetError() != GL_NO_ERROR)
                continue; // a texture of another kind
            tally.Add(MeasureBoundTexture(kTextureKinds[k]));
            break;
        }
    }
    for (size_t k = 0; k < std::size(kTextureKinds); ++k)
        glBindTexture(kTextureKinds[k].target, static_cast<GLuint>(bound[k]));
    DrainErrors();
}

int RenderbufferParameter(GLenum name)
{
    GLint value = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

void CountRenderbuffers(GLuint highestName, Tally& tally)
{
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    for (GLuint name = 1; name <= highestName; ++name) {
        if (glIsRenderbuffer(name) != GL_TRUE)
            continue;
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        GlMemoryGroup object;
        object.renderbuffer = true;
        object.internalFormat = static_cast<GLenum>(RenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT));
        object.width = RenderbufferParameter(GL_RENDERBUFFER_WIDTH);
        object.height = RenderbufferParameter(GL_RENDERBUFFER_HEIGHT);
        object.samples = RenderbufferParameter(GL_RENDERBUFFER_SAMPLES);
        std::uint64_t bits = 0;
        for (GLenum size : { GL_RENDERBUFFER_RED_SIZE, GL_RENDERBUFFER_GREEN_SIZE, GL_RENDERBUFFER_BLUE_SIZE,
                 GL_RENDERBUFFER_ALPHA_SIZE, GL_RENDERBUFFER_DEPTH_SIZE, GL_RENDERBUFFER_STENCIL_SIZE })
            bits += static_cast<std::uint64_t>(std::max(RenderbufferParameter(size), 0));
        object.bytes = static_cast<std::uint64_t>(std::max(object.width, 0)) *
            static_cast<std::uint64_t>(std::max(object.height, 0)) *
            static_cast<std::uint64_t>(std::max(object.samples, 1)) * bits / 8;
        tally.Add(object);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(bound));
}

// Bound to the copy-read target, which no vertex array or draw state holds.
void CountBuffers(GLuint highestName, Tally& tally)
{
    GLint bound = 0;
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &bound);
    for (GLuint name = 1; name <= highestName; ++name) {
        if (glIsBuffer(name) != GL_TRUE)
            continue;
        glBindBuffer(GL_COPY_READ_BUFFER, name);
        GLint64 size = 0;
        glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        GlMemoryGroup object;
        object.buffer = true;
        object.width = static_cast<int>(std::clamp<GLint64>(size, 0, std::numeric_limits<int>::max()));
        object.height = 1;
        object.bytes = static_cast<std::uint64_t>(std::max<GLint64>(size, 0));
        tally.Add(object);
    }
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(bound));
}

} // namespace

GlMemoryCensus TakeGlMemoryCensus(GLuint highestName)
{
    Tally tally;
    DrainErrors();
    CountTextures(highestName, tally);
    CountRenderbuffers(highestName, tally);
    CountBuffers(highestName, tally);
    DrainErrors();
    return tally.Census();
}

GlMemoryCensus MemoryAddedSince(const GlMemoryCensus& before, const GlMemoryCensus& after)
{
    std::map<Key, const GlMemoryGroup*> old;
    for (const GlMemoryGroup& group : before.groups)
        old[KeyOf(group)] = &group;
    Tally tally;
    for (const GlMemoryGroup& group : after.groups) {
        const auto found = old.find(KeyOf(group));
        const int oldCount = found == old.end() ? 0 : found->second->count;
        if (group.count <= oldCount)
            continue;
        GlMemoryGroup added = group;
        added.count = group.count - oldCount;
        added.bytes = group.bytes / static_cast<std::uint64_t>(group.count) * static_cast<std::uint64_t>(added.count);
        tally.groups[KeyOf(added)] = added;
    }
    return tally.Census();
}

std::string InternalFormatName(GLenum internalFormat)
{
    switch (internalFormat) {
    case GL_RGBA8: return "RGBA8";
    case GL_RGB8: return "RGB8";
    case GL_SRGB8_ALPHA8: return "SRGB8_ALPHA8";
    case GL_RGB10_A2: return "RGB10_A2";
    case GL_RGBA16F: return "RGBA16F";
    case GL_RGBA32F: return "RGBA32F";
    case GL_RGB16F: return "RGB16F";
    case GL_RGB32F: return "RGB32F";
    case GL_R32F: return "R32F";
    case GL_R16F: return "R16F";
    case GL_RG16F: return "RG16F";
    case GL_RG32F: return "RG32F";
    case GL_R8: return "R8";
    case GL_RG8: return "RG8";
    case GL_R11F_G11F_B10F: return "R11F_G11F_B10F";
    case GL_DEPTH24_STENCIL8: return "DEPTH24_STENCIL8";
    case GL_DEPTH_COMPONENT24: return "DEPTH_COMPONENT24";
    case GL_DEPTH_COMPONENT32F: return "DEPTH_COMPONENT32F";
    default: break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(internalFormat));
    return text;
}

std::string KindName(const GlMemoryGroup& group)
{
    return group.buffer ? "buffer" : group.renderbuffer ? "renderbuffer" : "texture";
}

std::string MegabytesText(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string GlMemoryCensus::ToString() const
{
    std::string text;
    for (const GlMemoryGroup& group : groups) {
        text += std::to_string(group.count) + " x ";
        if (group.buffer)
            text += std::to_string(group.width) + "-byte";
        else
            text += InternalFormatName(group.internalFormat) + " " + std::to_string(group.width) + "x" +
                std::to_string(group.height);
        if (group.samples > 0)
            text += " " + std::to_string(group.samples) + "x MS";
        text += " " + KindName(group) + " " + MegabytesText(group.bytes) + "\n";
    }
    return text;
}

} // namespace fx::host
