// When the frame history captures and what the state passes take as their
// time step: plain functions of the host clock, so they can be checked
// without GL.
#pragma once

namespace fx {

enum class HistoryCapture {
    None, // keep every slot
    One,  // write the slot at the cursor, then advance it
    All,  // write every slot with this frame, cursor back to 0
};

// A gap the history cannot bridge: longer than this, or backwards, and the
// old frames no longer belong to the picture.
constexpr double kHistoryRestartSeconds = 1.5;
// The shortest interval a Delay parameter can ask for.
constexpr float kMinimumDelay = 0.02f;

// `lastCapture` below 0 means never. A NaN anywhere counts as a break in the
// clock, so a bad host time cannot freeze the history.
HistoryCapture DueHistoryCapture(double now, double lastCapture, bool slotsRecreated, double interval);

// The interval between captures: the effect's Delay parameter when it has
// one (at least 0.02 s), otherwise the configured interval.
double HistoryInterval(bool hasDelay, float delay, float configured);

// The slot bound as echoTex<k> (k = 0 newest ... 3): with fewer than four
// slots the oldest repeats.
int EchoSlot(int k, int cursor, int count);

// The age of a capture, never negative.
float EchoAge(double now, double captured);

struct StateStep {
    float dt;   // stateDt for this frame's state passes
    bool reset; // clear the pair first
};

constexpr double kStateRestartSeconds = 1.0;

// `lastRun` below 0 means never; the first run, a step backwards or over a
// second, or a new pair restart at 1/60 s with a cleared pair.
StateStep NextStateStep(double now, double lastRun, bool pairRecreated);

} // namespace fx
