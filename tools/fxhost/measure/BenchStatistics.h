// Summaries of a handful of timings: the median and how far the samples
// spread around it. Few samples and occasional outliers (a scheduler hiccup,
// a page fault) are the normal case, so nothing here assumes a distribution.
#pragma once

#include <vector>

namespace fx::fxhost {

struct Spread {
    double median = 0;
    double lowerQuartile = 0; // 25th percentile
    double upperQuartile = 0; // 75th percentile
    double minimum = 0;
    double maximum = 0;
};

// Percentiles interpolate linearly between the sorted samples (the usual
// "type 7" rule), so the median of an even count is the mean of the middle
// two. All zero for no samples.
Spread Summarise(std::vector<double> samples);

} // namespace fx::fxhost
