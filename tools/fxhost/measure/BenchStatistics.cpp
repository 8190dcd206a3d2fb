#include "tools/fxhost/measure/BenchStatistics.h"

#include <algorithm>
#include <cmath>

namespace fx::fxhost {
namespace {

// `sorted` is not empty.
double Percentile(const std::vector<double>& sorted, double fraction)
{
    const double position = fraction * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double weight = position - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * weight;
}

} // namespace

Spread Summarise(std::vector<double> samples)
{
    Spread spread;
    if (samples.empty())
        return spread;
    std::sort(samples.begin(), samples.end());
    spread.median = Percentile(samples, 0.5);
    spread.lowerQuartile = Percentile(samples, 0.25);
    spread.upperQuartile = Percentile(samples, 0.75);
    spread.minimum = samples.front();
    spread.maximum = samples.back();
    return spread;
}

} // namespace fx::fxhost
