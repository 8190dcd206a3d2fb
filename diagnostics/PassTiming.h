// Where a frame's GPU time goes: with FX_PASS_TIMES in the environment when
// the library loads, the frame's passes are bracketed by eight GL
// time-elapsed queries, one per group, and every 30 frames (of all
// instances together) the average milliseconds of each group go to standard
// error as one "passes ms:" line. Reading the results waits for the GPU, so
// this is a developer's tool, off unless asked for.
#pragma once

namespace fx::diag {

// The groups, in the order a frame runs them and the line prints them.
enum class PassSlot { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };
constexpr int kPassSlots = 8;
constexpr int kPassReportFrames = 30;

// Fixed when the library loaded.
bool PassTimingOn();

// Ends the running group and starts `slot`'s; one flag test when off.
void BeginPassSlot(PassSlot slot);

// At the end of a frame that got there: ends the running group, adds the
// results, and every 30th frame prints the averages.
void ReportPassTimes();

// At an instance's GL clean-up, between frames: the current context's
// queries go, so a context that is left leaves none behind. Its next timed
// frame makes them again.
void ReleasePassTimingQueries();

} // namespace fx::diag
