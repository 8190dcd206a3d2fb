#include "diagnostics/PassTiming.h"

#include "platform/Platform.h"

#include <GL/glew.h>

#include <array>
#include <cstdio>

namespace fx::diag {
namespace {

// Read while the library loads, before any host call.
const bool kOn = platform::GetEnv("FX_PASS_TIMES").has_value();

// Shared by every instance: hosts call all instances from one thread.
struct PassTimes {
    bool made = false;
    platform::GlContextKey context = nullptr; // the queries' context
    std::array<GLuint, kPassSlots> queries{};
    std::array<bool, kPassSlots> pending{};
    std::array<double, kPassSlots> sumsMs{};
    int openSlot = -1;
    long frames = 0;
};

PassTimes& State()
{
    static PassTimes state;
    return state;
}

void EndOpenSlot(PassTimes& state)
{
    if (state.openSlot < 0)
        return;
    glEndQuery(GL_TIME_ELAPSED);
    state.openSlot = -1;
}

} // namespace

bool PassTimingOn()
{
    return kOn;
}

void BeginPassSlot(PassSlot slot)
{
    if (!kOn)
        return;
    PassTimes& state = State();
    // Query names belong to one context: a host that renders in another
    // (or made a new one) needs queries of its own there. The old ones go
    // with their context.
    if (!state.made || state.context != platform::CurrentGlContext()) {
        glGenQueries(kPassSlots, state.queries.data());
        state.made = true;
        state.context = platform::CurrentGlContext();
        state.pending.fill(false);
        state.openSlot = -1;
    }
    EndOpenSlot(state);
    const int k = static_cast<int>(slot);
    glBeginQuery(GL_TIME_ELAPSED, state.queries[static_cast<std::size_t>(k)]);
    state.pending[static_cast<std::size_t>(k)] = true;
    state.openSlot = k;
}

void ReportPassTimes()
{
    if (!kOn)
        return;
    PassTimes& state = State();
    EndOpenSlot(state);
    for (std::size_t k = 0; k < kPassSlots; ++k) {
        if (!state.pending[k])
            continue;
        GLuint64 elapsed = 0;
        glGetQueryObjectui64v(state.queries[k], GL_QUERY_RESULT, &elapsed);
        state.sumsMs[k] += static_cast<double>(elapsed) / 1e6;
        state.pending[k] = false;
    }
    if (++state.frames % kPassReportFrames != 0)
        return;
    const auto& s = state.sumsMs;
    const double n = kPassReportFrames;
    std::fprintf(stderr, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
                 s[0] / n, s[1] / n, s[2] / n, s[3] / n, s[4] / n, s[5] / n, s[6] / n, s[7] / n);
    state.sumsMs.fill(0.0);
}

} // namespace fx::diag
