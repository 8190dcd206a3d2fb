#include "host/GlStateSnapshot.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

namespace fx::host {
namespace {

class Recorder {
public:
    explicit Recorder(GlStateSnapshot& snapshot) : snapshot_(snapshot) {}

    void Integers(const char* name, GLenum query, int count = 1, const std::string& suffix = {})
    {
        GLint values[4] = {};
        glGetIntegerv(query, values);
        Add(name, suffix, values, count);
    }

    void Floats(const char* name, GLenum query, int count)
    {
        GLfloat values[4] = {};
        glGetFloatv(query, values);
        Add(name, {}, values, count);
    }

    void Booleans(const char* name, GLenum query, int count)
    {
        GLboolean values[4] = {};
        glGetBooleanv(query, values);
        Add(name, {}, values, count);
    }

    void Enabled(const char* name, GLenum capability)
    {
        const GLboolean value = glIsEnabled(capability);
        Add(name, {}, &value, 1);
    }

private:
    template <typename T>
    void Add(const char* name, const std::string& suffix, const T* values, int count)
    {
        GlStateEntry entry;
        entry.name = std::string(name) + suffix;
        for (int i = 0; i < count; ++i)
            entry.values.push_back(static_cast<double>(values[i]));
        snapshot_.entries.push_back(std::move(entry));
    }

    GlStateSnapshot& snapshot_;
};

#define FX_STATE(query) #query, query

struct TextureTarget {
    const char* name;
    GLenum binding;
};

// Every target a plug-in might bind a texture to.
constexpr TextureTarget kTextureTargets[] = {
    {FX_STATE(GL_TEXTURE_BINDING_1D)},
    {FX_STATE(GL_TEXTURE_BINDING_2D)},
    {FX_STATE(GL_TEXTURE_BINDING_3D)},
    {FX_STATE(GL_TEXTURE_BINDING_1D_ARRAY)},
    {FX_STATE(GL_TEXTURE_BINDING_2D_ARRAY)},
    {FX_STATE(GL_TEXTURE_BINDING_RECTANGLE)},
    {FX_STATE(GL_TEXTURE_BINDING_CUBE_MAP)},
    {FX_STATE(GL_TEXTURE_BINDING_CUBE_MAP_ARRAY)},
    {FX_STATE(GL_TEXTURE_BINDING_BUFFER)},
    {FX_STATE(GL_TEXTURE_BINDING_2D_MULTISAMPLE)},
    {FX_STATE(GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY)},
    {FX_STATE(GL_SAMPLER_BINDING)},
};

void RecordTextureUnits(Recorder& record, int textureUnits)
{
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    GLint available = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &available);
    const int units = std::min(textureUnits, static_cast<int>(available));
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        const std::string suffix = "[unit " + std::to_string(unit) + "]";
        for (const TextureTarget& target : kTextureTargets)
            record.Integers(target.name, target.binding, 1, suffix);
    }
    glActiveTexture(static_cast<GLenum>(activeUnit));
}

std::string FormatValues(const std::vector<double>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", values[i]);
        text += (i ? " " : "") + std::string(number);
    }
    return text;
}

} // namespace

GlStateSnapshot CaptureGlState(int textureUnits)
{
    GlStateSnapshot snapshot;
    Recorder record(snapshot);

    record.Integers(FX_STATE(GL_DRAW_FRAMEBUFFER_BINDING));
    record.Integers(FX_STATE(GL_READ_FRAMEBUFFER_BINDING));
    record.Integers(FX_STATE(GL_RENDERBUFFER_BINDING));
    record.Integers(FX_STATE(GL_VIEWPORT), 4);
    record.Integers(FX_STATE(GL_CURRENT_PROGRAM));
    record.Integers(FX_STATE(GL_ACTIVE_TEXTURE));
    RecordTextureUnits(record, textureUnits);

    record.Integers(FX_STATE(GL_VERTEX_ARRAY_BINDING));
    record.Integers(FX_STATE(GL_ARRAY_BUFFER_BINDING));
    record.Integers(FX_STATE(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    record.Integers(FX_STATE(GL_UNIFORM_BUFFER_BINDING));
    record.Integers(FX_STATE(GL_PIXEL_PACK_BUFFER_BINDING));
    record.Integers(FX_STATE(GL_PIXEL_UNPACK_BUFFER_BINDING));
    record.Integers(FX_STATE(GL_DRAW_INDIRECT_BUFFER_BINDING));
    record.Integers(FX_STATE(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING));
    record.Integers(FX_STATE(GL_COPY_READ_BUFFER_BINDING));
    record.Integers(FX_STATE(GL_COPY_WRITE_BUFFER_BINDING));

    record.Integers(FX_STATE(GL_POLYGON_MODE), 2);
    record.Enabled(FX_STATE(GL_CULL_FACE));
    record.Integers(FX_STATE(GL_CULL_FACE_MODE));
    record.Integers(FX_STATE(GL_FRONT_FACE));
    record.Enabled(FX_STATE(GL_BLEND));
    record.Integers(FX_STATE(GL_BLEND_EQUATION_RGB));
    record.Integers(FX_STATE(GL_BLEND_EQUATION_ALPHA));
    record.Integers(FX_STATE(GL_BLEND_SRC_RGB));
    record.Integers(FX_STATE(GL_BLEND_DST_RGB));
    record.Integers(FX_STATE(GL_BLEND_SRC_ALPHA));
    record.Integers(FX_STATE(GL_BLEND_DST_ALPHA));
    record.Floats(FX_STATE(GL_BLEND_COLOR), 4);
    record.Enabled(FX_STATE(GL_DEPTH_TEST));
    record.Integers(FX_STATE(GL_DEPTH_FUNC));
    record.Booleans(FX_STATE(GL_DEPTH_WRITEMASK), 1);
    record.Enabled(FX_STATE(GL_STENCIL_TEST));
    record.Enabled(FX_STATE(GL_SCISSOR_TEST));
    record.Integers(FX_STATE(GL_SCISSOR_BOX), 4);
    record.Booleans(FX_STATE(GL_COLOR_WRITEMASK), 4);
    record.Enabled(FX_STATE(GL_COLOR_LOGIC_OP));
    record.Integers(FX_STATE(GL_LOGIC_OP_MODE));
    record.Enabled(FX_STATE(GL_FRAMEBUFFER_SRGB));
    record.Enabled(FX_STATE(GL_MULTISAMPLE));
    record.Enabled(FX_STATE(GL_PROGRAM_POINT_SIZE));
    record.Enabled(FX_STATE(GL_RASTERIZER_DISCARD));
    record.Integers(FX_STATE(GL_PACK_ALIGNMENT));
    record.Integers(FX_STATE(GL_UNPACK_ALIGNMENT));
    return snapshot;
}

std::vector<std::string> DescribeGlStateChanges(const GlStateSnapshot& before, const GlStateSnapshot& after)
{
    std::vector<std::string> changes;
    const std::size_t common = std::min(before.entries.size(), after.entries.size());
    for (std::size_t i = 0; i < common; ++i) {
        const GlStateEntry& was = before.entries[i];
        const GlStateEntry& now = after.entries[i];
        if (was.name != now.name) {
            changes.push_back("snapshots list different state (" + was.name + " / " + now.name + ")");
            break;
        }
        if (was.values != now.values)
            changes.push_back(was.name + ": " + FormatValues(was.values) + " -> " + FormatValues(now.values));
    }
    if (before.entries.size() != after.entries.size())
        changes.push_back("snapshots hold different numbers of entries");
    return changes;
}

} // namespace fx::host
