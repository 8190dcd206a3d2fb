#include "diagnostics/MonotonicClock.h"

#include <chrono>
#include <cstdint>

namespace fx::diag {
namespace {

double SteadySeconds()
{
    const std::int64_t nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return static_cast<double>(nanoseconds) / 1e9;
}

ClockFunction& Current()
{
    static ClockFunction clock = SteadySeconds;
    return clock;
}

} // namespace

double MonotonicSeconds()
{
    return Current()();
}

void SetMonotonicClock(ClockFunction clock)
{
    Current() = clock ? clock : SteadySeconds;
}

} // namespace fx::diag
