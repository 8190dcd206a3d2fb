// The clock of the diagnostics: monotonic seconds. Tests put a clock of
// their own in its place, so that windows of seconds pass without waiting.
#pragma once

namespace fx::diag {

using ClockFunction = double (*)();

double MonotonicSeconds();

// Replaces the clock for the whole process; null puts the real one back.
void SetMonotonicClock(ClockFunction clock);

} // namespace fx::diag
