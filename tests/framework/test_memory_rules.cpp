// The frame history's and the state passes' rules on the host clock and their
// size rule, against the numbers they must give.
#include "framework/MemoryRules.h"
#include "targets/SizeRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fx {
namespace {

// Plain numbers go straight into the size, capture, echo and state-step rules, with no GL context,
// and the results are compared with fixed answers. Each table row is one case, and its inputs or
// its label appear in the failure message. The rules keep no state between calls: the current
// time, the last time and the recreated flag are all passed in, so the rows can stand in any
// order. This NaN stands for a broken host clock in the time-based tests.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MemoryRules, SizeFollowsTheScaleWithinTheBudget)
{
    struct Case {
        int64_t w, h;
        float scale;
        Size size;
    };
    // Two roundings meet here. Scaling rounds to nearest, while fitting to the budget truncates:
    // 8192 x 4320 has about 17.07 times the budget's pixels, so each side is divided by about
    // 4.13, and 1982.97 x 1045.7 becomes 1982 x 1045. Empty or NaN input ends at the 8-pixel
    // minimum.
    const Case cases[] = {
        { 320, 180, 0.5f, { 160, 90 } },       { 1920, 1080, 0.5f, { 960, 540 } },
        { 1920, 1080, 1.0f, { 1920, 1080 } },  // exactly the budget
        { 7680, 4320, 0.5f, { 1920, 1080 } },  // 8K: a quarter of 3840 x 2160
        { 7680, 4320, 1.0f, { 1920, 1080 } },  { 8192, 4320, 1.0f, { 1982, 1045 } },
        { 10, 10, 0.5f, { 8, 8 } },            { 0, 0, 1.0f, { 8, 8 } },
        { 321, 181, 0.5f, { 161, 91 } },       // 160.5 and 90.5 round away from zero
        { 1920, 1080, std::nanf(""), { 8, 8 } },
    };
    for (const Case& c : cases) {
        const Size s = MemorySize(c.w, c.h, c.scale);
        EXPECT_EQ(s, c.size) << c.w << " x " << c.h << " at " << c.scale;
        if (c.w * c.h > 0) {
            EXPECT_LE(static_cast<double>(s.width) * s.height, kMemoryPixelBudget);
        }
    }
}

TEST(MemoryRules, HistoryCaptureOnTheHostClock)
{
    struct Case {
        const char* what;
        double now, last;
        bool recreated;
        HistoryCapture capture;
    };
    // A last time of -1 means no capture yet. The recreated row has a gap of 0.5 s, which alone
    // would give One, so the flag must win over the clock. 11.5 - 10.0 is exact in binary, so that
    // row really tests that the 1.5 s limit is inclusive. NaN compares false with every number,
    // yet must refill all slots instead of waiting forever.
    const Case cases[] = {
        { "never captured", 10.0, -1.0, false, HistoryCapture::All },
        { "slots made this frame", 10.5, 10.0, true, HistoryCapture::All },
        { "backwards", 9.9, 10.0, false, HistoryCapture::All },
        { "over 1.5 s", 11.51, 10.0, false, HistoryCapture::All },
        { "exactly 1.5 s", 11.5, 10.0, false, HistoryCapture::One },
        { "over one interval", 10.15, 10.0, false, HistoryCapture::One },
        { "within the interval", 10.09, 10.0, false, HistoryCapture::None },
        { "same time", 10.0, 10.0, false, HistoryCapture::None },
        { "last capture NaN", 10.0, kNaN, false, HistoryCapture::All },
        { "now NaN", kNaN, 10.0, false, HistoryCapture::All },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DueHistoryCapture(c.now, c.last, c.recreated, 0.1), c.capture) << c.what;
}

TEST(MemoryRules, DelayReplacesTheIntervalAndHasAFloor)
{
    // The expected values are float literals because the interval is a float widened to double:
    // 0.1f differs from 0.1 by far more than EXPECT_DOUBLE_EQ tolerates.
    EXPECT_DOUBLE_EQ(HistoryInterval(false, 0.5f, 0.1f), 0.1f);
    EXPECT_DOUBLE_EQ(HistoryInterval(true, 0.5f, 0.1f), 0.5f);
    EXPECT_DOUBLE_EQ(HistoryInterval(true, 0.0f, 0.1f), 0.02f);
    EXPECT_DOUBLE_EQ(HistoryInterval(true, -3.0f, 0.1f), 0.02f);
    EXPECT_DOUBLE_EQ(HistoryInterval(true, std::nanf(""), 0.1f), 0.02f);
    // Delay 0: 0.01 s after a capture is too early, 0.02 s is due.
    EXPECT_EQ(DueHistoryCapture(10.01, 10.0, false, HistoryInterval(true, 0.0f, 0.1f)), HistoryCapture::None);
    // 0.025 s lies clearly past the floor, so the result does not hang on how 10.02 rounds.
    EXPECT_EQ(DueHistoryCapture(10.025, 10.0, false, HistoryInterval(true, 0.0f, 0.1f)), HistoryCapture::One);
}

TEST(MemoryRules, EchoSlotsNewestFirstAndTheOldestRepeats)
{
    struct Case {
        int count, cursor;
        int slots[4];
    };
    // The cursor is the slot written next, so the newest is the one before it, wrapping at count.
    // With count 3 and cursor 2, k = 0 gives slot 1, k = 1 slot 0 and k = 2 wraps to slot 2; k = 3
    // has no older frame and stays on 2.
    const Case cases[] = {
        { 4, 0, { 3, 2, 1, 0 } }, { 4, 1, { 0, 3, 2, 1 } }, { 4, 3, { 2, 1, 0, 3 } },
        { 2, 1, { 0, 1, 1, 1 } }, { 2, 0, { 1, 0, 0, 0 } }, { 1, 0, { 0, 0, 0, 0 } },
        { 3, 2, { 1, 0, 2, 2 } },
    };
    for (const Case& c : cases)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(EchoSlot(k, c.cursor, c.count), c.slots[k]) << "count " << c.count << ", cursor " << c.cursor << ", k " << k;
    EXPECT_EQ(EchoAge(11.0, 10.5), 0.5f);
    EXPECT_EQ(EchoAge(11.0, 11.0), 0.0f);
    // A clock that ran backwards or is NaN gives age 0, never a negative or NaN age for the
    // shader.
    EXPECT_EQ(EchoAge(10.0, 11.0), 0.0f);
    EXPECT_EQ(EchoAge(kNaN, 11.0), 0.0f);
}

TEST(MemoryRules, StateStepClampsAndRestarts)
{
    struct Case {
        const char* what;
        double now, last;
        bool recreated;
        float dt;
        bool reset;
    };
    // A restart always hands out 1/60 s, whatever the gap. Otherwise the gap is clamped to 1/240
    // ... 1/15 s: a repeated time still steps by 1/240 s, and a gap of exactly 1 s steps by 1/15 s
    // without a reset.
    const Case cases[] = {
        { "first run", 10.0, -1.0, false, 1.0f / 60.0f, true },
        { "new pair", 10.02, 10.0, true, 1.0f / 60.0f, true },
        { "backwards", 9.0, 10.0, false, 1.0f / 60.0f, true },
        { "over a second", 11.01, 10.0, false, 1.0f / 60.0f, true },
        { "a whole second", 11.0, 10.0, false, 0.06666667f, false },
        { "a frame at 50 Hz", 10.02, 10.0, false, static_cast<float>(10.02 - 10.0), false },
        { "tiny step", 10.001, 10.0, false, 0.004166667f, false },
        { "same time", 10.0, 10.0, false, 0.004166667f, false },
        { "NaN", kNaN, 10.0, false, 1.0f / 60.0f, true },
    };
    for (const Case& c : cases) {
        const StateStep step = NextStateStep(c.now, c.last, c.recreated);
        EXPECT_FLOAT_EQ(step.dt, c.dt) << c.what;
        EXPECT_EQ(step.reset, c.reset) << c.what;
    }
}

} // namespace
} // namespace fx
