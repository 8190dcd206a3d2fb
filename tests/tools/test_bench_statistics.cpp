// The summary the bench prints per size: median, quartiles and extremes.
#include "tools/fxhost/measure/BenchStatistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fx::fxhost::Spread;
using fx::fxhost::Summarise;

TEST(BenchStatisticsTest, MedianQuartilesAndExtremesOfUnsortedSamples)
{
    struct Case {
        std::vector<double> samples;
        Spread expected;
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0, 0}},
        {{7}, {7, 7, 7, 7, 7}},
        {{4, 1, 3, 2}, {2.5, 1.75, 3.25, 1, 4}},
        {{5, 1, 4, 2, 3}, {3, 2, 4, 1, 5}},
        // One slow frame moves the maximum, not the median.
        {{10, 10, 11, 10, 90, 11, 10, 11, 10, 10}, {10, 10, 11, 10, 90}},
    };
    for (const Case& c : cases) {
        const Spread spread = Summarise(c.samples);
        EXPECT_DOUBLE_EQ(spread.median, c.expected.median);
        EXPECT_DOUBLE_EQ(spread.lowerQuartile, c.expected.lowerQuartile);
        EXPECT_DOUBLE_EQ(spread.upperQuartile, c.expected.upperQuartile);
        EXPECT_DOUBLE_EQ(spread.minimum, c.expected.minimum);
        EXPECT_DOUBLE_EQ(spread.maximum, c.expected.maximum);
    }
}

} // namespace
