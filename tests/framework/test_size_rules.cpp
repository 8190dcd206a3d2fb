// The size rules of a frame, against the numbers they must give.
#include "targets/SizeRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fx {
namespace {

TEST(SizeRules, FieldSize)
{
    struct Case {
        int64_t w, h;
        Size field;
    };
    const Case cases[] = {
        { 1920, 1080, { 480, 270 } }, { 4000, 100, { 480, 16 } }, { 1280, 720, { 480, 270 } },
        { 1080, 1920, { 480, 853 } }, { 0, 0, { 480, 480 } },     { 640, 481, { 480, 361 } }, // 360.75
        { 0xFFFFFFFFll, 1, { 480, 16 } },
        // Strips up to nine times taller than wide keep their aspect; narrower ones get as many
        // rows as the picture (a square field at least), 4320 at most.
        { 270, 480, { 480, 853 } }, { 120, 1080, { 480, 4320 } }, { 1, 64, { 480, 480 } }, { 0, 251, { 480, 480 } },
        { 64, 1080, { 480, 1080 } }, { 119, 8000, { 480, 4320 } }, { 1, 0xFFFFFFFFll, { 480, 4320 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldSize(c.w, c.h), c.field) << c.w << " x " << c.h;
}

TEST(SizeRules, RenderScaleAndRenderSize)
{
    struct Case {
        float option;
        int64_t w, h;
        float scale;
        Size render;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        { 0, 1920, 1080, 1.0f, { 1920, 1080 } },
        { 0, 3840, 2160, 1.0f, { 3840, 2160 } },
        { 0, 4096, 2160, 1.0f, { 4096, 2160 } }, // s = 0.968 is not below 0.92
        { 0, 5120, 2880, 0.75f, { 3840, 2160 } },
        { 0, 7680, 4320, 0.5f, { 3840, 2160 } },
        { 0, 0, 0, 1.0f, { 16, 16 } },
        { 1, 7680, 4320, 1.0f, { 7680, 4320 } },
        { 2, 1366, 768, 0.75f, { 1025, 576 } }, // 1024.5 rounds up
        { 3, 1920, 1080, 0.5f, { 960, 540 } },
        { 3, 16, 9, 0.5f, { 16, 16 } },
        { 2.4f, 100, 100, 0.75f, { 75, 75 } },  // the option rounds to 2
        { 2.5f, 100, 100, 0.5f, { 50, 50 } },   // and half away from zero to 3
        { 5, 1920, 1080, 1.0f, { 1920, 1080 } }, // no such option: Auto
        { nan, 1920, 1080, 1.0f, { 1920, 1080 } },
    };
    for (const Case& c : cases) {
        const float scale = RenderScale(c.option, c.w, c.h);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.option << " at " << c.w << " x " << c.h;
        EXPECT_EQ(RenderSize(c.w, c.h, scale), c.render) << c.option << " at " << c.w << " x " << c.h;
    }
}

TEST(SizeRules, PreSize)
{
    const PreConfig effect{ 0.5f, 2073600.0, {} };
    const PreConfig frameworkDefault{ 0.5f, 1036800.0, {} };
    struct Case {
        Size render;
        const PreConfig* config;
        Size pre;
    };
    const Case cases[] = {
        { { 1920, 1080 }, &effect, { 1280, 720 } },
        { { 1280, 720 }, &effect, { 1280, 720 } },
        { { 640, 360 }, &effect, { 640, 360 } },
        { { 3840, 2160 }, &effect, { 1920, 1080 } },
        { { 4096, 2160 }, &effect, { 1982, 1045 } },
        { { 3840, 2160 }, &frameworkDefault, { 1357, 763 } },
        { { 1280, 721 }, &effect, { 1278, 720 } }, // above 720 rows: the 720-row floor
        { { 16, 16 }, &effect, { 16, 16 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreSize(c.render, c.render.height, *c.config), c.pre) << c.render.width << " x " << c.render.height;

    const PreConfig fixed{ 0.5f, 2073600.0, { 64, 32 } };
    EXPECT_EQ(PreSize({ 1920, 1080 }, 1080, fixed), (Size{ 64, 32 }));
    // The floor looks at the raw render height, before the 16-pixel minimum.
    EXPECT_EQ(PreSize({ 16, 16 }, 8, effect), (Size{ 16, 16 }));
}

TEST(SizeRules, FitToBudgetTruncatesAndKeepsAMinimum)
{
    EXPECT_EQ(FitToBudget({ 2048, 1080 }, 2073600.0, 8), (Size{ 1982, 1045 }));
    EXPECT_EQ(FitToBudget({ 100, 100 }, 10000.0, 8), (Size{ 100, 100 }));
    EXPECT_EQ(FitToBudget({ 100000, 1 }, 4096.0, 8), (Size{ 20238, 8 })); // the 0 row is raised to 8
}

} // namespace
} // namespace fx
