// Time of the debris draw passes at 1920 x 1080 with 96 live pieces, with
// the host's blending off and on, next to a plain full-screen copy of the
// same picture: wall clock from a glFinish before the draw to one after it,
// median of a few runs. A benchmark, not a test: it checks nothing and is
// not run by ctest.
#include "FrameworkShaders.h"
#include "debris/DebrisDrawing.h"
#include "debris/DebrisShaders.h"
#include "ffgl/Guards.h"
#include "host/GlContext.h"
#include "platform/Platform.h"
#include "tests/debris/DrawReference.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace fx;

template <typename Draw>
double MedianMs(int runs, Draw&& draw)
{
    std::vector<double> times;
    draw(); // warm-up: shader specialisation and first touches
    glFinish();
    for (int r = 0; r < runs; ++r) {
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        draw();
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Fill(const RenderTarget& target, const std::vector<float>& texels)
{
    ffglex::ScopedTextureBinding binding(GL_TEXTURE_2D, target.Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.Width(), target.Height(), GL_RGBA, GL_FLOAT, texels.data());
}

} // namespace

int main(int argc, char** argv)
{
    const int width = argc > 1 ? std::atoi(argv[1]) : 1920;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1080;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    // The layers' budget in MiB: a large one draws in one band.
    const long long budget = argc > 4 ? std::atoll(argv[4]) << 20 : debris::kLayerBudgetBytes;
    std::string error;
    auto context = host::CreateHeadlessGlContext(error);
    if (!context || !context->MakeCurrent() || !platform::InitGlOnce()) {
        std::fprintf(stderr, "no GL context: %s\n", error.c_str());
        return 1;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    ffglex::FFGLScreenQuad quad;
    ffglex::FFGLShader piecesProgram, shadowsProgram, clearProgram, plainProgram, composite, compositeOverBand, copy;
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    if (!quad.Initialise() ||
        !shadowsProgram.Compile(debris::DebrisProgramText(glsl::debris_shadow_vs),
            debris::DebrisShapesProgramText(glsl::debris_shadow_fs)) ||
        !clearProgram.Compile(debris::DebrisShapesProgramText(glsl::debris_piece_vs),
            debris::DebrisProgramText(glsl::debris_clear_fs)) ||
        !plainProgram.Compile(glsl::passthrough_vs, debris::DebrisShapesProgramText(glsl::debris_plain_fs)) ||
        !copy.Compile(glsl::passthrough_vs, glsl::copy_fs))
        return 1;
    RenderTarget fx, atlas, out, s[4];
    debris::DebrisLayers layers;
    fx.Initialise(width, height, GL_RGBA8);
    atlas.Initialise(384, 256, GL_RGBA8);
    out.Initialise(width, height, GL_RGBA8);
    for (RenderTarget& t : s)
        t.Initialise(96, 1, GL_RGBA32F);

    std::vector<float> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < picture.size(); i += 4) {
        const float a = (i / 4) % static_cast<std::size_t>(width) < static_cast<std::size_t>(width / 2) ? 1.0f : 0.0f;
        picture[i] = 0.6f * a;
        picture[i + 1] = 0.3f * a;
        picture[i + 2] = 0.5f * a;
        picture[i + 3] = a;
    }
    Fill(fx, picture);
    Fill(atlas, std::vector<float>(384 * 256 * 4, 0.5f));

    // 96 live pieces of typical sizes and speeds scattered over the frame.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    test::debrisref::Pieces pieces{};
    for (test::debrisref::Piece& p : pieces) {
        p = { unit(random), unit(random), unit(random) - 0.5f, unit(random) - 0.5f, 0.2f + 0.8f * unit(random), 1.0f,
            6.0f * unit(random), 0.0f, 0.01f + 0.025f * unit(random), 97.0f * unit(random), 0.0f, 1.0f,
            unit(random) - 0.4f, 0.0f, 3.0f * unit(random), 0.0f };
    }
    const auto state = test::debrisref::StateImages(pieces);
    for (std::size_t k = 0; k < 4; ++k) {
        std::vector<float> texels;
        for (const auto& t : state[k].Texels())
            texels.insert(texels.end(), t.begin(), t.end());
        Fill(s[k], texels);
    }

    ffglex::ScopedFBOBinding binding(out.Framebuffer());
    ffglex::ScopedViewport viewport(0, 0, width, height);
    const double copyMs = MedianMs(runs, [&] {
        ffglex::ScopedShaderBinding program(copy.GetGLID());
        ScopedTextureInputs textures(copy, { { "src", 0, fx.Texture() } });
        quad.Draw();
    });
    std::printf("%d x %d, median of %d runs\n  full-screen copy: %8.2f ms\n", width, height, runs, copyMs);
    for (const int row : { debris::kSolid, debris::kWater, debris::kLight, debris::kDigital }) {
        debris::DrawInputs in;
        in.colour = &fx;
        in.atlas = atlas.Texture();
        in.state = { s[0].Texture(), s[1].Texture(), s[2].Texture(), s[3].Texture() };
        in.aspect = static_cast<float>(width) / static_cast<float>(height);
        in.ptime = 1.3f;
        in.viewport = { 0, 0, width, height };
        const debris::MaterialPreset& preset = debris::kMaterialPresets[row];
        layers.Ensure({ width, height }, debris::PiecesGlow(preset), budget);
        piecesProgram.FreeGLResources();
        composite.FreeGLResources();
        compositeOverBand.FreeGLResources();
        const std::string compositeText = debris::WithDefine(debris::DebrisShapesProgramText(glsl::debris_composite_fs),
            std::string("FX_DEBRIS_GLOWING ") + (debris::PiecesGlow(preset) ? "1" : "0"));
        if (!composite.Compile(debris::DebrisShapesProgramText(glsl::debris_piece_vs), compositeText) ||
            !compositeOverBand.Compile(debris::DebrisProgramText(glsl::debris_band_vs), compositeText))
            return 1;
        if (!piecesProgram.Compile(debris::WithPieceValues(debris::DebrisShapesProgramText(glsl::debris_piece_vs)),
                debris::WithDefine(debris::DebrisShapesProgramText(glsl::debris_piece_fs),
                    "FX_DEBRIS_SHAPE " + std::to_string(debris::ShapeModel(preset)))))
            return 1;
        const debris::DebrisDrawPrograms programs{ { clearProgram, vertexArray }, { piecesProgram, vertexArray },
            { shadowsProgram, vertexArray }, { plainProgram, quad }, { composite, vertexArray },
            { compositeOverBand, vertexArray } };
        in.glowing = debris::PiecesGlow(preset);
        // The pieces with the clear behind them, as the layers must be left.
        const double piecesMs = MedianMs(runs, [&] {
            for (int band = 0; band < layers.BandCount(); ++band) {
                debris::DrawPieces(programs, layers, in, preset, layers.Band(band));
                debris::ClearPieces(programs, layers, in, preset, layers.Band(band));
            }
        });
        const double overPiecesMs = MedianMs(runs, [&] {
            for (int band = 0; band < layers.BandCount(); ++band)
                debris::DrawCompositeOverPieces(programs, layers, in, preset, layers.Band(band));
        });
        const double overBandMs = MedianMs(runs, [&] {
            for (int band = 0; band < layers.BandCount(); ++band)
                debris::DrawCompositeOverBand(programs, layers, in, layers.Band(band));
        });
        // All of it, as the plug-in draws with the host's blending off, and on.
        const double wholeMs = MedianMs(runs, [&] {
            HostDrawState hostState(HostDrawState::Passes::WithDebris);
            debris::DrawDebris(programs, layers, in, preset, hostState);
        });
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const double blendingMs = MedianMs(runs, [&] {
            HostDrawState hostState(HostDrawState::Passes::WithDebris);
            debris::DrawDebris(programs, layers, in, preset, hostState);
        });
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        std::printf("  debris draw, row %d (shape %d), %d bands of %d rows: pieces %8.2f ms, composite over the pieces "
                    "%8.2f ms, over every pixel %8.2f ms; whole draw %8.2f ms, %8.2f ms with the host's blending\n",
            row, preset.mShape, layers.BandCount(), layers.BandRows(), piecesMs, overPiecesMs, overBandMs, wholeMs,
            blendingMs);
    }
    for (RenderTarget& t : s)
        t.Release();
    fx.Release();
    atlas.Release();
    out.Release();
    layers.Release();
    piecesProgram.FreeGLResources();
    shadowsProgram.FreeGLResources();
    clearProgram.FreeGLResources();
    plainProgram.FreeGLResources();
    composite.FreeGLResources();
    compositeOverBand.FreeGLResources();
    glDeleteVertexArrays(1, &vertexArray);
    copy.FreeGLResources();
    quad.Release();
    return 0;
}
