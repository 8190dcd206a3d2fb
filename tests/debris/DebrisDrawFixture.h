// What the debris atlas and draw tests share: a scene (the effect output, an
// atlas, the 96 pieces and the draw uniforms), drawn on the GPU through the
// debris entry points and on the CPU through the reference, and a comparison
// that tolerates differences only where the picture itself is ill-conditioned.
#pragma once

#include "debris/DebrisDrawing.h"
#include "tests/debris/DrawReference.h"
#include "tests/passes/PassTestKit.h"

#include <map>
#include <memory>
#include <string>

namespace fx::test {

struct DebrisScene {
    FloatImage fx{ 64, 36 };     // the effect output at the render size
    FloatImage atlas{ 384, 256 }; // the atlas the draw pass reads
    debrisref::Pieces pieces{};
    debrisref::DrawUniforms uniforms;
};

// A figure: an opaque, coloured rounded box in the middle of the frame with
// a soft edge, transparent around it.
FloatImage FigureOutput(int width, int height);
// Every tile its own colours: a gradient across the tile, some tiles half transparent.
FloatImage PatternAtlas();
// Every texel one colour.
FloatImage Flat(int width, int height, Rgba colour);

// The draw uniforms of a material row, with the clock and aspect given.
debrisref::DrawUniforms UniformsOf(const debris::MaterialPreset& row, float ptime, float aspect = 16.0f / 9.0f);
// The row the draw entry point is given for these uniforms.
debris::MaterialPreset RowOf(const debrisref::DrawUniforms& u);

// A live piece at rest, facing the camera.
debrisref::Piece LivePiece(float x, float y, float size, float sd = 0.0f);

struct Comparison {
    bool ok = true;
    float worst = 0.0f;     // the largest difference beyond the pixel's tolerance
    std::string where;      // the first failing pixel
    int illConditioned = 0; // pixels that passed only through the 8-bit steps or a tiny shift
};

// The colour the host's framebuffer holds before the draw, where it blends.
constexpr Rgba kBackdrop = { 0.25f, 0.5f, 0.75f, 1.0f };

// Each pixel within `tolerance` of the reference, or of what the reference
// draws from the 8-bit steps around its texture samples (the steps the GPU
// filters 8-bit textures in, which a division by a small alpha magnifies), or
// within `tolerance` widened by how far the reference itself moves when the
// pixel centre moves by 1/50 texel in x or y: hard edges (the pixel square,
// thresholds, the culling reach) can fall on either side under float
// rounding, smooth parts cannot. With `overBackdrop` the reference is blended
// once over kBackdrop (source-over), as a host's blending does.
Comparison CompareWithReference(const FloatImage& gpu, const DebrisScene& scene, float tolerance = 2.0f / 255.0f,
    bool overBackdrop = false);

// Finite and 0 <= rgb <= a <= 1 everywhere; an empty string when so.
std::string InvalidPremultiplied(const FloatImage& image);

// Where the output lies in the framebuffer drawn into, how many bytes the
// layers may take (a small budget draws the output in many bands), and
// whether the framebuffer blends what is drawn into it over kBackdrop
// (ONE, ONE_MINUS_SRC_ALPHA), as a host may leave it.
struct Placement {
    int x = 0;
    int y = 0;
    long long layerBudget = debris::kLayerBudgetBytes;
    bool hostBlending = false;
};

class DebrisDrawGLTest : public PassGlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // How the pieces are drawn: each over its own reach into the layers and
    // then put together, as the plug-in draws, or by every pixel visiting all
    // 96, the straightforward evaluation.
    enum class Pieces { OverTheirReach, Every };

    // The debris draw over the scene into a viewport of the given size in a
    // float framebuffer cleared to kBackdrop, through the entry points; the
    // fx and atlas pictures are stored as RGBA8 as the debris targets are.
    FloatImage Draw(const DebrisScene& scene, int width, int height, Pieces which = Pieces::OverTheirReach,
        Placement placement = {});
    // Drawn over the pieces' reach into the fixture's own layers, which keep
    // what earlier draws left in them, as the plug-in's do from frame to frame.
    FloatImage DrawKeepingLayers(const DebrisScene& scene, int width, int height);
    // The atlas pass over the scene's fx, with `previous` as the previous atlas.
    FloatImage Atlas(const DebrisScene& scene, const FloatImage& previous);

    std::unique_ptr<PassProgram> atlasPass_;
    std::map<int, std::unique_ptr<ffglex::FFGLShader>> piecePasses_; // by shape model
    std::unique_ptr<ffglex::FFGLShader> shadowPass_;
    GLuint vertexArray_ = 0;
    std::unique_ptr<ffglex::FFGLShader> clearPass_;
    // Without and with glow layers.
    std::unique_ptr<ffglex::FFGLShader> compositeOverPieces_[2];
    std::unique_ptr<ffglex::FFGLShader> compositeOverBand_[2];
    std::unique_ptr<PassProgram> plainPass_;
    std::unique_ptr<PassProgram> everyPiecePass_;
    debris::DebrisLayers keptLayers_;

private:
    ffglex::FFGLShader& PiecesProgram(const debris::MaterialPreset& row);
    FloatImage DrawInto(debris::DebrisLayers& layers, const DebrisScene& scene, int width, int height, Pieces which,
        Placement placement);
};

} // namespace fx::test
