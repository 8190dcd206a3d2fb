#include "passes/MaskField.h"

namespace fx::passes {

MaskSettings MaskSettingsFor(float maskSource, float scope, float lumaKey)
{
    MaskSettings settings;
    settings.mode = scope < 0.5f ? static_cast<float>(MaskMode::FullFrame) : maskSource;
    settings.lumaKey = lumaKey;
    return settings;
}

namespace {

void SetTexel(ffglex::FFGLShader& program, const char* name, const RenderTarget& target)
{
    program.Set(name, 1.0f / static_cast<float>(target.Width()), 1.0f / static_cast<float>(target.Height()));
}

} // namespace

void DrawMask(const PassProgram& pass, const RenderTarget& out, const InputPicture& input, const MaskSettings& settings)
{
    DrawPass(pass, out, { { "inputTexture", 0, input.texture } }, [&](ffglex::FFGLShader& program) {
        program.Set("maxUV", input.maxU, input.maxV);
        SetTexel(program, "fieldTexel", out);
        program.Set("maskMode", settings.mode);
        program.Set("lumaKey", settings.lumaKey);
    });
}

void DrawBlur(const PassProgram& pass, const RenderTarget& out, GLuint src, BlurAxis axis)
{
    const bool vertical = axis == BlurAxis::Vertical;
    DrawPass(pass, out, { { "src", 0, src } }, [&](ffglex::FFGLShader& program) {
        program.Set("dir", vertical ? 0.0f : 1.0f / static_cast<float>(out.Width()),
            vertical ? 1.0f / static_cast<float>(out.Height()) : 0.0f);
        program.Set("passIndex", vertical ? 1.0f : 0.0f);
    });
}

void BuildMaskField(const MaskFieldPrograms& programs, FieldSet& fields, const InputPicture& input,
    const MaskSettings& settings, float amin)
{
    if (!fields.raw.Exists() || !fields.blurIntermediate.Exists() || !fields.field.Exists())
        return;
    DrawMask(programs.mask, fields.raw, input, settings);
    DrawBlur(programs.blur, fields.blurIntermediate, fields.raw.Texture(), BlurAxis::Horizontal);
    DrawBlur(programs.blur, fields.raw, fields.blurIntermediate.Texture(), BlurAxis::Vertical);

    ChannelStabiliserInputs temporal;
    temporal.current = fields.raw.Texture();
    temporal.previous = fields.field.Newest().Texture();
    temporal.amin = amin;
    temporal.warm = TakeWarmUp(fields.fieldWarm);
    DrawChannelStabiliser(programs.stabiliser, fields.field.Older(), temporal);
    fields.field.Flip();
}

} // namespace fx::passes
