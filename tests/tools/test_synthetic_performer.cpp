// The synthetic performer as the effect needs its input: a keyed figure
// (opaque inside, soft edge, nothing around it) that moves, the same every
// time for a seed.
#include "tools/imageio/SyntheticPerformer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <set>
#include <tuple>

namespace {

using fx::imageio::SyntheticPerformer;

struct Picture {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;

    const std::uint8_t* At(int x, int y) const
    {
        return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    }
    int Alpha(int x, int y) const { return At(x, y)[3]; }
};

Picture Render(int width, int height, double seconds, std::uint32_t seed)
{
    return {width, height, SyntheticPerformer(width, height, seconds, seed)};
}

TEST(SyntheticPerformerTest, IsDeterministicForASeedAndDiffersBetweenSeeds)
{
    const Picture first = Render(160, 90, 1.25, 7);
    ASSERT_EQ(first.pixels.size(), 160u * 90u * 4u);
    EXPECT_EQ(first.pixels, Render(160, 90, 1.25, 7).pixels);
    EXPECT_NE(first.pixels, Render(160, 90, 1.25, 8).pixels);
    EXPECT_TRUE(SyntheticPerformer(0, 90, 0, 1).empty());
    EXPECT_TRUE(SyntheticPerformer(160, -1, 0, 1).empty());
}

TEST(SyntheticPerformerTest, IsAnOpaqueFigureWithSoftEdgesOverFullTransparency)
{
    for (const auto& [width, height, seconds, seed] :
        {std::tuple{320, 180, 0.0, 1u}, std::tuple{320, 180, 0.7, 2u}, std::tuple{160, 90, 3.1, 99u},
            std::tuple{200, 200, 11.0, 12345u}, std::tuple{640, 360, 30.2, 4u}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height << " t=" << seconds << " seed=" << seed);
        const Picture picture = Render(width, height, seconds, seed);
        std::size_t opaque = 0;
        std::size_t hardEdges = 0;
        std::set<std::tuple<int, int, int>> colours;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* pixel = picture.At(x, y);
                // Premultiplied: no channel brighter than alpha.
                ASSERT_LE(pixel[0], pixel[3]);
                ASSERT_LE(pixel[1], pixel[3]);
                ASSERT_LE(pixel[2], pixel[3]);
                if (pixel[3] == 255) {
                    ++opaque;
                    colours.insert({pixel[0], pixel[1], pixel[2]});
                }
                // A keyed edge ramps: opaque never touches fully transparent.
                if (x + 1 < width && std::abs(picture.Alpha(x, y) - picture.Alpha(x + 1, y)) == 255)
                    ++hardEdges;
                if (y + 1 < height && std::abs(picture.Alpha(x, y) - picture.Alpha(x, y + 1)) == 255)
                    ++hardEdges;
            }
        }
        EXPECT_EQ(hardEdges, 0u);
        const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        EXPECT_GT(opaque, pixels / 40) << "the figure is too small or not opaque";
        EXPECT_LT(opaque, pixels / 3) << "the figure fills the picture";
        EXPECT_GT(colours.size(), 20u) << "the figure is a flat colour";
        // The middle of the torso is solid; the corners and the top row are empty.
        EXPECT_EQ(picture.Alpha(width / 2, height * 55 / 100), 255);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1},
                 std::pair{width - 1, height - 1}, std::pair{width / 2, height - 1}})
            EXPECT_EQ(picture.At(x, y)[0] | picture.At(x, y)[1] | picture.At(x, y)[2] | picture.At(x, y)[3], 0)
                << "at " << x << "," << y;
    }
}

TEST(SyntheticPerformerTest, MovesBetweenTwoTimes)
{
    const Picture before = Render(160, 90, 0.0, 5);
    const Picture after = Render(160, 90, 0.5, 5);
    // Edge flicker changes alpha a little; only movement changes it by half or more.
    std::size_t moved = 0;
    for (std::size_t at = 3; at < before.pixels.size(); at += 4)
        if (std::abs(before.pixels[at] - after.pixels[at]) > 128)
            ++moved;
    EXPECT_GT(moved, 40u);
}

} // namespace
