// The perf.log line, column by column.
#include "diagnostics/PerfLine.h"

#include <gtest/gtest.h>

namespace fx::diag {
namespace {

// The figures are picked so that rounding shows: 59.94 comes out as 59.9, 3.456 as 3.46, and a
// render scale of 1.0 as 100%.
PerfLineValues Typical()
{
    PerfLineValues v;
    v.localTime = "2026-12-13 18:04:05";
    v.name = "Vyr Vexlorimar";
    v.width = 1920;
    v.height = 1080;
    v.renderScale = 1.0f;
    v.framesPerSecond = 59.94;
    v.gpuAverageMs = 3.456;
    v.gpuMaxMs = 7.0;
    v.cpuAverageMs = 0.5;
    v.cpuMaxMs = 12.25;
    return v;
}

TEST(PerfLine, TypicalWindow)
{
    // Spaces count here: the 14-character name is padded to 16, the width is right-aligned before
    // the x and the height left-aligned after it, so a change of padding alone fails the
    // comparison.
    EXPECT_EQ(FormatPerfLine(Typical()),
              "2026-12-13 18:04:05  Vyr Vexlorimar     1920x1080  scale 100%   59.9 fps  gpu   3.46 ms (max   7.00)  "
              "cpu  0.50 ms (max 12.25)\n");
}

TEST(PerfLine, ColumnsOfTheUnusualCases)
{
    struct Case {
        const char* what;
        void (*change)(PerfLineValues&);
        const char* expectedPart;
    };
    const Case cases[] = {
        { "three-quarter scale, right-aligned", [](PerfLineValues& v) { v.renderScale = 0.75f; }, "scale  75%" },
        { "half scale", [](PerfLineValues& v) { v.renderScale = 0.5f; }, "scale  50%" },
        { "no GPU time in the window",
          [](PerfLineValues& v) {
              // The negative average is printed as a plain number, so a window without GPU time
              // keeps the same columns as the others.
              v.gpuAverageMs = -1.0;
              v.gpuMaxMs = 0.0;
          },
          "gpu  -1.00 ms (max   0.00)" },
        { "small output", [](PerfLineValues& v) { v.width = 320, v.height = 180; }, "   320x180   scale" },
        { "16-character name fills its column",
          [](PerfLineValues& v) { v.name = "ABCDEFGHIJKLMNOP"; }, ":05  ABCDEFGHIJKLMNOP   1920" },
    };
    for (const Case& c : cases) {
        // Fresh values for each case keep one change from leaking into the next.
        PerfLineValues v = Typical();
        c.change(v);
        EXPECT_NE(FormatPerfLine(v).find(c.expectedPart), std::string::npos)
            << c.what << ": " << FormatPerfLine(v);
    }
}

} // namespace
} // namespace fx::diag
