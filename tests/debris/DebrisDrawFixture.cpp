#include "tests/debris/DebrisDrawFixture.h"

#include "debris/DebrisShaders.h"

#include "FrameworkShaders.h"
#include "ffgl/Guards.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace fx::test {

FloatImage FigureOutput(int width, int height)
{
    FloatImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            // Distance outside a box over the middle of the frame, in uv.
            const float dx = std::max(std::fabs(u - 0.5f) - 0.18f, 0.0f);
            const float dy = std::max(std::fabs(v - 0.55f) - 0.25f, 0.0f);
            const float a = std::clamp(1.0f - std::hypot(dx, dy) / 0.06f, 0.0f, 1.0f);
            image.At(x, y) = { a * (0.2f + 0.7f * u), a * (0.9f - 0.6f * v), a * 0.5f, a };
        }
    }
    return image;
}

FloatImage PatternAtlas()
{
    FloatImage atlas(384, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 384; ++x) {
            const int i = 12 * (y / 32) + x / 32;
            const float tx = (static_cast<float>(x % 32) + 0.5f) / 32.0f;
            const float ty = (static_cast<float>(y % 32) + 0.5f) / 32.0f;
            const float a = i % 5 == 4 ? 0.5f : 1.0f;
            const float hue = static_cast<float>(i) * 0.37f;
            const float r = 0.5f + 0.4f * std::sin(hue) * (tx - 0.2f);
            const float g = 0.45f + 0.4f * std::cos(1.3f * hue) * ty;
            const float b = 0.3f + 0.6f * tx * ty;
            atlas.At(x, y) = { r * a, g * a, b * a, a };
        }
    }
    return atlas;
}

FloatImage Flat(int width, int height, Rgba colour)
{
    return FloatImage(width, height, colour);
}

debrisref::DrawUniforms UniformsOf(const debris::MaterialPreset& row, float ptime, float aspect)
{
    debrisref::DrawUniforms u;
    u.ptime = ptime;
    u.aspect = aspect;
    u.mLife = row.mLife;
    u.mStretch = row.mStretch;
    u.mExpand = row.mExpand;
    u.mTwinkle = row.mTwinkle;
    u.mAdditive = row.mAdditive;
    u.mQuant = row.mQuant;
    u.mFlutA = row.mFlutA;
    u.mFlutW = row.mFlutW;
    u.mShape = row.mShape;
    return u;
}

debris::MaterialPreset RowOf(const debrisref::DrawUniforms& u)
{
    debris::MaterialPreset row = debris::kMaterialPresets[debris::kFragment];
    row.mLife = u.mLife;
    row.mStretch = u.mStretch;
    row.mExpand = u.mExpand;
    row.mTwinkle = u.mTwinkle;
    row.mAdditive = u.mAdditive;
    row.mQuant = u.mQuant;
    row.mFlutA = u.mFlutA;
    row.mFlutW = u.mFlutW;
    row.mShape = u.mShape;
    return row;
}

debrisref::Piece LivePiece(float x, float y, float size, float sd)
{
    debrisref::Piece p;
    p.x = x;
    p.y = y;
    p.life = 1.0f;
    p.size = size;
    p.sd = sd;
    p.lifeS = 1.0f;
    return p;
}

Comparison CompareWithReference(const FloatImage& gpu, const DebrisScene& scene, float tolerance, bool overBackdrop)
{
    const FloatImage fx = Quantised8(scene.fx);
    const FloatImage atlas = Quantised8(scene.atlas);
    const float w = static_cast<float>(gpu.Width());
    const float h = static_cast<float>(gpu.Height());
    const auto reference = [&](float px, float py, debrisref::EightBitSamples samples) {
        Rgba c = debrisref::DrawPixel(fx, atlas, scene.pieces, scene.uniforms, px / w, py / h, samples);
        if (overBackdrop) {
            const float under = 1.0f - c[3];
            for (std::size_t k = 0; k < 4; ++k)
                c[k] += kBackdrop[k] * under;
        }
        return c;
    };
    Comparison result;
    for (int y = 0; y < gpu.Height(); ++y) {
        for (int x = 0; x < gpu.Width(); ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const Rgba want = reference(px, py, debrisref::EightBitSamples::Exact);
            const Rgba& got = gpu.At(x, y);
            float diff = 0.0f;
            for (std::size_t c = 0; c < 4; ++c)
                diff = std::max(diff, std::fabs(got[c] - want[c]));
            if (diff <= tolerance)
                continue;
            // Only now: what the reference draws from the 8-bit steps around
            // its samples, which is what the GPU samples the textures at.
            const Rgba lowest = reference(px, py, debrisref::EightBitSamples::LowestStraightColour);
            const Rgba highest = reference(px, py, debrisref::EightBitSamples::HighestStraightColour);
            float outside = 0.0f;
            for (std::size_t c = 0; c < 4; ++c) {
                const float lo = std::min({ want[c], lowest[c], highest[c] });
                const float hi = std::max({ want[c], lowest[c], highest[c] });
                outside = std::max(outside, std::max(lo - got[c], got[c] - hi));
            }
            if (outside <= tolerance) {
                ++result.illConditioned;
                continue;
            }
            // And how much the reference moves under a tiny shift of the pixel.
            float spread = 0.0f;
            const float step = 0.02f;
            for (const auto& d : { std::array<float, 2>{ step, 0.0f }, { -step, 0.0f }, { 0.0f, step }, { 0.0f, -step } }) {
                const Rgba near = reference(px + d[0], py + d[1], debrisref::EightBitSamples::Exact);
                for (std::size_t c = 0; c < 4; ++c)
                    spread = std::max(spread, std::fabs(near[c] - want[c]));
            }
            if (diff <= tolerance + spread) {
                ++result.illConditioned;
                continue;
            }
            if (result.ok) {
                std::ostringstream where;
                where << "pixel (" << x << ", " << y << "): gpu " << got[0] << " " << got[1] << " " << got[2] << " "
                      << got[3] << ", reference " << want[0] << " " << want[1] << " " << want[2] << " " << want[3];
                result.where = where.str();
            }
            result.ok = false;
            result.worst = std::max(result.worst, diff - tolerance - spread);
        }
    }
    return result;
}

std::string InvalidPremultiplied(const FloatImage& image)
{
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Rgba& p = image.At(x, y);
            bool ok = std::isfinite(p[3]) && p[3] >= 0.0f && p[3] <= 1.0f;
            for (std::size_t c = 0; c < 3; ++c)
                ok = ok && std::isfinite(p[c]) && p[c] >= 0.0f && p[c] <= p[3];
            if (!ok) {
                std::ostringstream s;
                s << "pixel (" << x << ", " << y << ") = " << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
                return s.str();
            }
        }
    }
    return {};
}

void DebrisDrawGLTest::SetUp()
{
    PassGlTest::SetUp();
    atlasPass_ = std::make_unique<PassProgram>(Build(debris::DebrisProgramText(glsl::debris_atlas_fs).c_str()));
    shadowPass_ = std::make_unique<ffglex::FFGLShader>();
    ASSERT_TRUE(shadowPass_->Compile(debris::DebrisProgramText(glsl::debris_shadow_vs),
        debris::DebrisShapesProgramText(glsl::debris_shadow_fs)));
    glGenVertexArrays(1, &vertexArray_);
    const std::string piecesVertex = debris::DebrisShapesProgramText(glsl::debris_piece_vs);
    clearPass_ = std::make_unique<ffglex::FFGLShader>();
    ASSERT_TRUE(clearPass_->Compile(piecesVertex, debris::DebrisProgramText(glsl::debris_clear_fs)));
    for (int glowing = 0; glowing < 2; ++glowing) {
        const std::string composite = debris::WithDefine(debris::DebrisShapesProgramText(glsl::debris_composite_fs),
            "FX_DEBRIS_GLOWING " + std::to_string(glowing));
        compositeOverPieces_[glowing] = std::make_unique<ffglex::FFGLShader>();
        ASSERT_TRUE(compositeOverPieces_[glowing]->Compile(piecesVertex, composite));
        compositeOverBand_[glowing] = std::make_unique<ffglex::FFGLShader>();
        ASSERT_TRUE(compositeOverBand_[glowing]->Compile(debris::DebrisProgramText(glsl::debris_band_vs), composite));
    }
    plainPass_ = std::make_unique<PassProgram>(Build(debris::DebrisShapesProgramText(glsl::debris_plain_fs).c_str()));
    everyPiecePass_ = std::make_unique<PassProgram>(Build(debris::DebrisShapesProgramText(glsl::debris_draw_fs).c_str()));
}

void DebrisDrawGLTest::TearDown()
{
    keptLayers_.Release();
    for (auto& program : piecePasses_)
        program.second->FreeGLResources();
    shadowPass_->FreeGLResources();
    clearPass_->FreeGLResources();
    for (auto& program : compositeOverPieces_)
        program->FreeGLResources();
    for (auto& program : compositeOverBand_)
        program->FreeGLResources();
    glDeleteVertexArrays(1, &vertexArray_);
    PassGlTest::TearDown();
}

namespace {

struct StateTargets {
    explicit StateTargets(const debrisref::Pieces& pieces)
    {
        const auto images = debrisref::StateImages(pieces);
        for (std::size_t k = 0; k < 4; ++k)
            Upload(s[k].target, images[k]);
    }
    debris::PieceState State() const
    {
        return { s[0].target.Texture(), s[1].target.Texture(), s[2].target.Texture(), s[3].target.Texture() };
    }
    TestTarget s[4] = { { 96, 1, GL_RGBA32F }, { 96, 1, GL_RGBA32F }, { 96, 1, GL_RGBA32F }, { 96, 1, GL_RGBA32F } };
};

} // namespace

// The piece program the plug-in builds for the row's shape model.
ffglex::FFGLShader& DebrisDrawGLTest::PiecesProgram(const debris::MaterialPreset& row)
{
    const int shape = debris::ShapeModel(row);
    std::unique_ptr<ffglex::FFGLShader>& program = piecePasses_[shape];
    if (!program) {
        program = std::make_unique<ffglex::FFGLShader>();
        EXPECT_TRUE(program->Compile(debris::WithPieceValues(debris::DebrisShapesProgramText(glsl::debris_piece_vs)),
            debris::WithDefine(debris::DebrisShapesProgramText(glsl::debris_piece_fs),
                "FX_DEBRIS_SHAPE " + std::to_string(shape))));
    }
    return *program;
}

FloatImage DebrisDrawGLTest::Draw(const DebrisScene& scene, int width, int height, Pieces which, Placement placement)
{
    debris::DebrisLayers layers;
    FloatImage picture = DrawInto(layers, scene, width, height, which, placement);
    layers.Release();
    return picture;
}

FloatImage DebrisDrawGLTest::DrawKeepingLayers(const DebrisScene& scene, int width, int height)
{
    return DrawInto(keptLayers_, scene, width, height, Pieces::OverTheirReach, {});
}

FloatImage DebrisDrawGLTest::DrawInto(debris::DebrisLayers& layers, const DebrisScene& scene, int width, int height,
    Pieces which, Placement placement)
{
    TestTarget fx(scene.fx.Width(), scene.fx.Height(), GL_RGBA8);
    TestTarget atlas(384, 256, GL_RGBA8);
    // A margin around the viewport on every side, which nothing may touch.
    TestTarget out(width + 2 * placement.x, height + 2 * placement.y, GL_RGBA32F);
    Upload(fx.target, scene.fx);
    Upload(atlas.target, scene.atlas);
    const StateTargets state(scene.pieces);
    debris::DrawInputs in;
    in.colour = &fx.target;
    in.atlas = atlas.target.Texture();
    in.state = state.State();
    in.lastDt = scene.uniforms.lastDt;
    in.aspect = scene.uniforms.aspect;
    in.ptime = scene.uniforms.ptime;
    in.viewport = { placement.x, placement.y, width, height };
    in.glowing = debris::PiecesGlow(RowOf(scene.uniforms));
    EXPECT_TRUE(layers.Ensure({ width, height }, in.glowing, placement.layerBudget));
    {
        ffglex::ScopedFBOBinding binding(out.target.Framebuffer());
        glClearBufferfv(GL_COLOR, 0, kBackdrop.data());
        ffglex::ScopedViewport viewport(placement.x, placement.y, width, height);
        if (which == Pieces::OverTheirReach) {
            const int glowing = in.glowing ? 1 : 0;
            const debris::DebrisDrawPrograms programs{ { *clearPass_, vertexArray_ },
                { PiecesProgram(RowOf(scene.uniforms)), vertexArray_ }, { *shadowPass_, vertexArray_ }, *plainPass_,
                { *compositeOverPieces_[glowing], vertexArray_ }, { *compositeOverBand_[glowing], vertexArray_ } };
            if (placement.hostBlending) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            {
                HostDrawState hostState(HostDrawState::Passes::WithDebris);
                debris::DrawDebris(programs, layers, in, RowOf(scene.uniforms), hostState);
            }
            EXPECT_EQ(glIsEnabled(GL_BLEND), placement.hostBlending ? GL_TRUE : GL_FALSE) << "blending handed back";
            glDisable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ZERO);
        } else {
            const PassProgram& every = *everyPiecePass_;
            ffglex::ScopedShaderBinding program(every.program.GetGLID());
            ScopedTextureInputs textures(every.program,
                { { "fxTex", 0, in.colour->Texture() }, { "atlasTex", 1, in.atlas }, { "s0Tex", 2, in.state.s0 },
                  { "s1Tex", 3, in.state.s1 }, { "s2Tex", 4, in.state.s2 }, { "s3Tex", 5, in.state.s3 } });
            every.program.Set("lastDt", in.lastDt);
            every.program.Set("aspect", in.aspect);
            every.program.Set("ptime", in.ptime);
            debris::SetDrawUniforms(every.program, RowOf(scene.uniforms));
            every.quad.Draw();
        }
    }
    const FloatImage all = Read(out.target);
    FloatImage picture(width, height);
    for (int y = 0; y < out.target.Height(); ++y) {
        for (int x = 0; x < out.target.Width(); ++x) {
            const bool inside = x >= placement.x && x < placement.x + width && y >= placement.y && y < placement.y + height;
            if (inside)
                picture.At(x - placement.x, y - placement.y) = all.At(x, y);
            else
                EXPECT_EQ(all.At(x, y), kBackdrop) << "outside the viewport at " << x << ", " << y;
        }
    }
    return picture;
}

FloatImage DebrisDrawGLTest::Atlas(const DebrisScene& scene, const FloatImage& previous)
{
    TestTarget fx(scene.fx.Width(), scene.fx.Height(), GL_RGBA8);
    TestTarget prev(384, 256, GL_RGBA8);
    TestTarget out(384, 256, GL_RGBA8);
    Upload(fx.target, scene.fx);
    Upload(prev.target, previous);
    const StateTargets state(scene.pieces);
    debris::DrawAtlas(*atlasPass_, out.target, fx.target.Texture(), prev.target.Texture(), state.State(),
        scene.uniforms.aspect);
    return Read(out.target);
}

} // namespace fx::test
