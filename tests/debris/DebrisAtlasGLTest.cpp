// The atlas pass on a controlled state: tiles of pieces born this frame take
// the effect output around the birth point, every other tile is carried over;
// and a piece is drawn with its fresh tile in its birth frame.
#include "tests/debris/DebrisDrawFixture.h"

#include <cmath>

namespace fx::test {
namespace {

using debrisref::Piece;

// Born pieces in tiles of different rows and columns, one of them near the
// frame's corner so its square reaches past the edge; a live piece that was
// not born this frame and a dead one in between.
DebrisScene BirthScene()
{
    DebrisScene scene;
    scene.fx = FigureOutput(96, 54);
    scene.uniforms = UniformsOf(debris::kMaterialPresets[debris::kFragment], 0.4f);
    const auto born = [](float x, float y, float size) {
        Piece p = LivePiece(x, y, size);
        p.spawned = 1.0f;
        return p;
    };
    scene.pieces[0] = born(0.45f, 0.5f, 0.06f);
    scene.pieces[13] = born(0.62f, 0.72f, 0.03f);
    scene.pieces[47] = born(0.36f, 0.31f, 0.1f);
    scene.pieces[47].z = -0.3f; // over the figure it was cut from
    scene.pieces[95] = born(0.02f, 0.97f, 0.05f);
    scene.pieces[30] = LivePiece(0.5f, 0.5f, 0.05f);
    scene.pieces[31].spawned = 0.4f;
    return scene;
}

float TileDifference(const FloatImage& a, const FloatImage& b, int piece)
{
    float diff = 0.0f;
    for (int y = 32 * (piece / 12); y < 32 * (piece / 12 + 1); ++y)
        for (int x = 32 * (piece % 12); x < 32 * (piece % 12 + 1); ++x)
            for (std::size_t c = 0; c < 4; ++c)
                diff = std::max(diff, std::fabs(a.At(x, y)[c] - b.At(x, y)[c]));
    return diff;
}

TEST_F(DebrisDrawGLTest, BornPiecesTakeTheirSquareOfTheOutputOthersKeepTheirTile)
{
    const DebrisScene scene = BirthScene();
    const FloatImage previous = PatternAtlas();
    const FloatImage gpu = Atlas(scene, previous);
    const FloatImage want =
        Quantised8(debrisref::AtlasPass(Quantised8(scene.fx), Quantised8(previous), scene.pieces, scene.uniforms.aspect));
    for (int piece = 0; piece < debrisref::kPieces; ++piece) {
        EXPECT_LE(TileDifference(gpu, want, piece), 2.0f / 255.0f) << "tile of piece " << piece;
        const bool born = scene.pieces[static_cast<std::size_t>(piece)].spawned >= 0.5f;
        EXPECT_EQ(TileDifference(gpu, Quantised8(previous), piece) > 0.05f, born) << "tile of piece " << piece;
    }
    // The square is aspect-correct: across the tile of piece 0 the picture
    // spans 2 * 0.06 / aspect in uv, so its left and right columns sample
    // the figure's horizontal red gradient 0.0675 apart (0.7 * 0.0675 in red).
    const float left = gpu.At(0, 16)[0];
    const float right = gpu.At(31, 16)[0];
    EXPECT_NEAR(right - left, 0.7f * 0.12f / (16.0f / 9.0f) * 31.0f / 32.0f, 3.0f / 255.0f);
}

TEST_F(DebrisDrawGLTest, APieceBornThisFrameIsDrawnWithItsFreshTile)
{
    DebrisScene scene = BirthScene();
    // A previous atlas of one flat green, which no born piece may show.
    scene.atlas = Flat(384, 256, { 0.0f, 1.0f, 0.0f, 1.0f });
    const FloatImage stale = Draw(scene, 96, 54);
    scene.atlas = Atlas(scene, scene.atlas);
    const FloatImage gpu = Draw(scene, 96, 54);
    const Comparison cmp = CompareWithReference(gpu, scene);
    EXPECT_TRUE(cmp.ok) << cmp.where << " worst " << cmp.worst;

    // Piece 47 flies at the camera over the figure: its centre shows the
    // figure's own colours, clearly not what the stale tile gives.
    const int x = static_cast<int>(0.36f * 96.0f);
    const int y = static_cast<int>(0.31f * 54.0f);
    EXPECT_GT(std::fabs(gpu.At(x, y)[1] - stale.At(x, y)[1]) + std::fabs(gpu.At(x, y)[2] - stale.At(x, y)[2]), 0.1f);
}

} // namespace
} // namespace fx::test
