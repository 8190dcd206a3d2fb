// The draw pass on controlled piece states: the plain effect output when no
// piece lives, which pieces the effect output hides, every shape model
// against the reference, and valid colour whatever the uniforms hold.
#include "tests/debris/DebrisDrawFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>

namespace fx::test {
namespace {

using debrisref::Piece;

constexpr int kOutW = 160;
constexpr int kOutH = 90;

// Pieces in many situations at once: at rest, fast, tilted past edge-on,
// at the end of life, far, flying at the camera, near the floor.
debrisref::Pieces MixedPieces()
{
    debrisref::Pieces pieces{};
    Piece p = LivePiece(0.2f, 0.6f, 0.05f, 12.3f);
    p.ang = 0.7f;
    pieces[3] = p;
    p = LivePiece(0.8f, 0.4f, 0.04f, 41.7f);
    p.vx = 0.8f;
    p.vy = -0.5f;
    p.tilt = 2.4f;
    p.ang = -1.1f;
    pieces[17] = p;
    p = LivePiece(0.15f, 0.22f, 0.05f, 70.1f);
    p.life = 0.2f;
    p.z = 0.8f;
    pieces[40] = p;
    p = LivePiece(0.5f, 0.55f, 0.06f, 5.5f);
    p.z = -0.3f;
    p.tilt = 0.6f;
    p.ang = 2.0f;
    p.vx = 0.1f;
    p.vy = 0.3f;
    pieces[58] = p;
    p = LivePiece(0.7f, 0.06f, 0.03f, 88.8f);
    p.life = 0.6f;
    pieces[77] = p;
    p = LivePiece(0.9f, 0.85f, 0.045f, 33.3f);
    p.life = 0.4f;
    p.vx = -0.3f;
    p.z = -0.1f;
    pieces[95] = p;
    return pieces;
}

DebrisScene MixedScene(const debris::MaterialPreset& row)
{
    DebrisScene scene;
    scene.fx = FigureOutput(64, 36);
    scene.atlas = PatternAtlas();
    scene.pieces = MixedPieces();
    scene.uniforms = UniformsOf(row, 0.37f);
    scene.uniforms.lastDt = 1.0f / 30.0f;
    return scene;
}

TEST_F(DebrisDrawGLTest, WithoutLivePiecesTheOutputIsTheEffectOutputMadeValid)
{
    DebrisScene scene;
    scene.fx = FigureOutput(64, 36);
    // A few texels brighter than their alpha, which the output must not pass on.
    scene.fx.At(30, 20) = { 0.9f, 0.2f, 0.1f, 0.5f };
    scene.fx.At(10, 3) = { 0.6f, 0.6f, 0.6f, 0.0f };
    scene.atlas = PatternAtlas();
    scene.uniforms = UniformsOf(debris::kMaterialPresets[debris::kSolid], 1.0f);
    // Dead pieces near the floor and over the frame still hold a size and a place.
    for (int i = 0; i < debrisref::kPieces; i += 7) {
        Piece p = LivePiece(0.01f * static_cast<float>(i), i % 2 ? 0.04f : 0.5f, 0.05f, static_cast<float>(i));
        p.life = 0.0f;
        scene.pieces[static_cast<std::size_t>(i)] = p;
    }
    const FloatImage gpu = Draw(scene, 96, 54);
    EXPECT_EQ(InvalidPremultiplied(gpu), "");
    const FloatImage fx = Quantised8(scene.fx);
    float worst = 0.0f;
    for (int y = 0; y < 54; ++y) {
        for (int x = 0; x < 96; ++x) {
            Rgba f = debrisref::Sample(fx, (static_cast<float>(x) + 0.5f) / 96.0f, (static_cast<float>(y) + 0.5f) / 54.0f);
            for (std::size_t c = 0; c < 3; ++c)
                f[c] = std::min(f[c], f[3]);
            for (std::size_t c = 0; c < 4; ++c)
                worst = std::max(worst, std::fabs(gpu.At(x, y)[c] - f[c]));
        }
    }
    // The software rasteriser filters 8-bit textures in 8-bit steps: one step
    // off, never more (plus float noise on that step).
    EXPECT_LE(worst, 1.0f / 255.0f + 1e-5f);
}

TEST_F(DebrisDrawGLTest, OnlyPiecesFlyingAtTheCameraShowOverTheOpaqueFigure)
{
    DebrisScene scene;
    scene.fx = FigureOutput(64, 36);
    scene.atlas = PatternAtlas();
    scene.uniforms = UniformsOf(debris::kMaterialPresets[debris::kSandDust], 0.5f);
    struct Case {
        int piece;
        float x, y, z;
        bool visible;
    };
    // The figure is opaque over 0.32 .. 0.68 by 0.3 .. 0.8.
    const Case cases[] = {
        { 5, 0.42f, 0.45f, 0.0f, false },   // on the body's depth, behind its picture
        { 20, 0.58f, 0.45f, -0.04f, false }, // slightly nearer, still behind
        { 33, 0.42f, 0.65f, -0.06f, true },  // flying at the camera
        { 60, 0.58f, 0.65f, 0.9f, false },   // far away
        { 81, 0.12f, 0.5f, 0.0f, true },     // beside the figure, where it is transparent
    };
    for (const Case& c : cases) {
        Piece p = LivePiece(c.x, c.y, 0.05f, 3.0f * static_cast<float>(c.piece));
        p.z = c.z;
        scene.pieces[static_cast<std::size_t>(c.piece)] = p;
    }
    const FloatImage gpu = Draw(scene, kOutW, kOutH);
    const Comparison cmp = CompareWithReference(gpu, scene);
    EXPECT_TRUE(cmp.ok) << cmp.where << " worst " << cmp.worst;

    const FloatImage fx = Quantised8(scene.fx);
    for (const Case& c : cases) {
        const int x = static_cast<int>(c.x * kOutW);
        const int y = static_cast<int>(c.y * kOutH);
        const Rgba f = debrisref::Sample(fx, (static_cast<float>(x) + 0.5f) / kOutW, (static_cast<float>(y) + 0.5f) / kOutH);
        float diff = 0.0f;
        for (std::size_t k = 0; k < 4; ++k)
            diff = std::max(diff, std::fabs(gpu.At(x, y)[k] - f[k]));
        if (c.visible)
            EXPECT_GT(diff, 0.05f) << "piece " << c.piece << " should show";
        else
            EXPECT_LE(diff, 1.0f / 255.0f) << "piece " << c.piece << " should be hidden";
    }
}

constexpr int kOwnShape = std::numeric_limits<int>::min();

struct ShapeCase {
    const char* name;
    int row;
    int shape = kOwnShape;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DebrisShapeTable : public DebrisDrawGLTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(DebrisShapeTable, MatchesTheReference)
{
    const ShapeCase& sc = GetParam();
    debris::MaterialPreset row = debris::kMaterialPresets[sc.row];
    if (sc.shape != kOwnShape)
        row.mShape = sc.shape;
    const DebrisScene scene = MixedScene(row);
    const FloatImage gpu = Draw(scene, kOutW, kOutH);
    EXPECT_EQ(InvalidPremultiplied(gpu), "");
    const Comparison cmp = CompareWithReference(gpu, scene);
    EXPECT_TRUE(cmp.ok) << cmp.where << " worst " << cmp.worst;
    EXPECT_LE(cmp.illConditioned, kOutW * kOutH / 100) << "too many pixels on a hard edge to trust the comparison";
    // Something was drawn: the pieces change the picture.
    const FloatImage plain = Draw(DebrisScene{ scene.fx, scene.atlas, {}, scene.uniforms }, kOutW, kOutH);
    int changed = 0;
    for (int y = 0; y < kOutH; ++y)
        for (int x = 0; x < kOutW; ++x)
            changed += std::fabs(gpu.At(x, y)[3] - plain.At(x, y)[3]) + std::fabs(gpu.At(x, y)[0] - plain.At(x, y)[0]) > 0.02f;
    EXPECT_GT(changed, 100);
}

INSTANTIATE_TEST_SUITE_P(EveryShape, DebrisShapeTable,
    ::testing::Values(ShapeCase{ "Fragment", debris::kFragment }, ShapeCase{ "Solid", debris::kSolid },
        ShapeCase{ "LeafPaper", debris::kLeafPaper }, ShapeCase{ "Water", debris::kWater },
        ShapeCase{ "Viscous", debris::kViscous }, ShapeCase{ "GasFire", debris::kGasFire },
        ShapeCase{ "Light", debris::kLight }, ShapeCase{ "Sparks", debris::kSparks },
        ShapeCase{ "SandDust", debris::kSandDust }, ShapeCase{ "Digital", debris::kDigital },
        // Values outside the table's shapes draw Digital squares.
        ShapeCase{ "TwelveIsDigital", debris::kDigital, 12 }, ShapeCase{ "NegativeIsDigital", debris::kFragment, -3 }),
    [](const ::testing::TestParamInfo<ShapeCase>& param) { return std::string(param.param.name); });

// 96 live pieces of every age, size, speed and depth scattered over the
// frame, many overlapping, some low enough to cast floor shadows.
debrisref::Pieces Crowd(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    debrisref::Pieces pieces{};
    for (Piece& p : pieces) {
        p = LivePiece(-0.1f + 1.2f * unit(random), -0.05f + 1.1f * unit(random), 0.004f + 0.05f * unit(random),
            97.0f * unit(random));
        p.vx = 2.0f * unit(random) - 1.0f;
        p.vy = 2.0f * unit(random) - 1.0f;
        p.life = unit(random) < 0.1f ? 0.0f : unit(random);
        p.ang = 6.28f * unit(random);
        p.tilt = 6.28f * unit(random);
        p.z = 1.6f * unit(random) - 0.6f;
    }
    return pieces;
}

// The plug-in draws each piece only over its own reach, into layers that hold
// a band of rows at a time, which it then puts together; it must draw what
// visiting all 96 per pixel draws, in the same order, up to the output's
// edges: for every material, with the effect output at the output's size and
// at half of it, in a viewport away from the framebuffer's corner, in one
// band and in bands of a few rows.
TEST_F(DebrisDrawGLTest, PiecesDrawnOverTheirReachDrawWhatEveryPieceDraws)
{
    constexpr int kW = 150, kH = 86;
    // Bands of 5 rows: the last one is cut short.
    const long long fiveRows = 4ll * debris::kLayerTexelBytes * kW * 5;
    for (int row = 0; row < debris::kMaterialCount; ++row) {
        for (const bool halfScale : { false, true }) {
            DebrisScene scene = MixedScene(debris::kMaterialPresets[row]);
            scene.fx = halfScale ? FigureOutput(kW / 2, kH / 2) : FigureOutput(kW, kH);
            scene.pieces = Crowd(11u + static_cast<unsigned>(row));
            const FloatImage every = Draw(scene, kW, kH, Pieces::Every, { 7, 3 });
            for (const long long budget : { debris::kLayerBudgetBytes, fiveRows }) {
                const FloatImage layered = Draw(scene, kW, kH, Pieces::OverTheirReach, { 7, 3, budget });
                float worst = 0.0f;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        for (std::size_t c = 0; c < 4; ++c)
                            worst = std::max(worst, std::fabs(layered.At(x, y)[c] - every.At(x, y)[c]));
                EXPECT_LE(worst, 1.0f / 255.0f) << "row " << row << (halfScale ? ", half scale" : ", full scale")
                                                << (budget == fiveRows ? ", bands of 5 rows" : ", one band");
            }
        }
    }
}

// The reference, written from the formulas alone, against the draw as the
// plug-in runs it, on a crowd of pieces with floor shadows: the effect output
// at the output's size and at half of it, the output in one band and in bands
// of 5 rows, and a host framebuffer that blends what it is given over its
// colour, which the draw must then be blended into once.
struct PathCase {
    const char* name;
    int row;
    bool halfScale;
    bool fiveRowBands;
    bool hostBlending;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class DebrisDrawPaths : public DebrisDrawGLTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DebrisDrawPaths, MatchTheReference)
{
    const PathCase& c = GetParam();
    constexpr int kW = 150, kH = 86;
    DebrisScene scene = MixedScene(debris::kMaterialPresets[c.row]);
    scene.fx = c.halfScale ? FigureOutput(kW / 2, kH / 2) : FigureOutput(kW, kH);
    scene.pieces = Crowd(23u + static_cast<unsigned>(c.row));
    Placement placement{ 7, 3 };
    if (c.fiveRowBands)
        placement.layerBudget = 4ll * debris::kLayerTexelBytes * kW * 5;
    placement.hostBlending = c.hostBlending;
    const FloatImage gpu = Draw(scene, kW, kH, Pieces::OverTheirReach, placement);
    const Comparison cmp = CompareWithReference(gpu, scene, 2.0f / 255.0f, c.hostBlending);
    EXPECT_TRUE(cmp.ok) << cmp.where << " worst " << cmp.worst;
    EXPECT_LE(cmp.illConditioned, kW * kH / 100) << "too many pixels on a hard edge to trust the comparison";
}

INSTANTIATE_TEST_SUITE_P(Paths, DebrisDrawPaths,
    ::testing::Values(PathCase{ "SolidFullScale", debris::kSolid, false, false, false },
        PathCase{ "SolidFullScaleInBandsBlended", debris::kSolid, false, true, true },
        PathCase{ "SolidHalfScaleInBands", debris::kSolid, true, true, false },
        PathCase{ "SolidHalfScaleBlended", debris::kSolid, true, false, true },
        PathCase{ "LightFullScaleInBandsBlended", debris::kLight, false, true, true },
        PathCase{ "LightHalfScaleInBands", debris::kLight, true, true, false },
        PathCase{ "SandDustFullScaleInBandsBlended", debris::kSandDust, false, true, true },
        PathCase{ "SandDustHalfScale", debris::kSandDust, true, false, false }),
    [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

// The layers are emptied only where this frame's pieces and the floor band
// can show: what the previous frame's pieces left elsewhere must not come back.
TEST_F(DebrisDrawGLTest, WhatTheFrameBeforeLeftInTheLayersNeverShows)
{
    for (const int row : { debris::kSolid, debris::kSparks }) {
        DebrisScene crowded = MixedScene(debris::kMaterialPresets[row]);
        crowded.pieces = Crowd(5u + static_cast<unsigned>(row));
        DebrisScene few = crowded;
        for (std::size_t i = 0; i < few.pieces.size(); ++i)
            if (i % 9 != 0)
                few.pieces[i].life = 0.0f;
        DrawKeepingLayers(crowded, 150, 86);
        EXPECT_EQ(DrawKeepingLayers(few, 150, 86).Texels(), Draw(few, 150, 86).Texels()) << "row " << row;
    }
}

TEST_F(DebrisDrawGLTest, NonNumbersInAnyUniformStillGiveValidColour)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity() };
    float debrisref::DrawUniforms::*const fields[] = { &debrisref::DrawUniforms::lastDt, &debrisref::DrawUniforms::aspect,
        &debrisref::DrawUniforms::ptime, &debrisref::DrawUniforms::mLife, &debrisref::DrawUniforms::mStretch,
        &debrisref::DrawUniforms::mExpand, &debrisref::DrawUniforms::mTwinkle, &debrisref::DrawUniforms::mAdditive,
        &debrisref::DrawUniforms::mQuant, &debrisref::DrawUniforms::mFlutA, &debrisref::DrawUniforms::mFlutW };
    for (const int row : { debris::kFragment, debris::kLeafPaper, debris::kWater, debris::kGasFire, debris::kLight,
             debris::kSparks, debris::kDigital }) {
        for (std::size_t f = 0; f < std::size(fields); ++f) {
            for (const float value : bad) {
                DebrisScene scene = MixedScene(debris::kMaterialPresets[row]);
                scene.uniforms.*fields[f] = value;
                const std::string invalid = InvalidPremultiplied(Draw(scene, 40, 24));
                EXPECT_EQ(invalid, "") << "row " << row << ", uniform " << f << " = " << value;
            }
        }
    }
}

} // namespace
} // namespace fx::test
