#include "diagnostics/PassTiming.h"

#include "platform/Platform.h"

#include <GL/glew.h>

#include <array>
#include <cstdio>
#include <map>

namespace fx::diag {
namespace {

// Read while the library loads, before any host call.
const bool kOn = platform::GetEnv("FX_PASS_TIMES").has_value();

// Query names belong to one context: each context a host renders from has
// its own eight, made at its first timed frame.
struct ContextQueries {
    std::array<GLuint, kPassSlots> queries{};
    std::array<bool, kPassSlots> pending{};
    int openSlot = -1;
};

// Shared by every instance: hosts call all instances from one thread.
struct PassTimes {
    std::map<platform::GlContextKey, ContextQueries> contexts;
    std::array<double, kPassSlots> sumsMs{};
    long frames = 0;
};

PassTimes& State()
{
    static PassTimes state;
    return state;
}

ContextQueries& CurrentQueries()
{
    auto [entry, made] = State().contexts.try_emplace(platform::CurrentGlContext());
    if (made)
        glGenQueries(kPassSlots, entry->second.queries.data());
    return entry->second;
}

void EndOpenSlot(ContextQueries& queries)
{
    if (queries.openSlot < 0)
        return;
    glEndQuery(GL_TIME_ELAPSED);
    queries.openSlot = -1;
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
    ContextQueries& queries = CurrentQueries();
    EndOpenSlot(queries);
    const auto k = static_cast<std::size_t>(slot);
    glBeginQuery(GL_TIME_ELAPSED, queries.queries[k]);
    queries.pending[k] = true;
    queries.openSlot = static_cast<int>(k);
}

void ReportPassTimes()
{
    if (!kOn)
        return;
    PassTimes& state = State();
    ContextQueries& queries = CurrentQueries();
    EndOpenSlot(queries);
    for (std::size_t k = 0; k < kPassSlots; ++k) {
        if (!queries.pending[k])
            continue;
        GLuint64 elapsed = 0;
        glGetQueryObjectui64v(queries.queries[k], GL_QUERY_RESULT, &elapsed);
        state.sumsMs[k] += static_cast<double>(elapsed) / 1e6;
        queries.pending[k] = false;
    }
    if (++state.frames % kPassReportFrames != 0)
        return;
    const auto& s = state.sumsMs;
    const double n = kPassReportFrames;
    std::fprintf(stderr, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
                 s[0] / n, s[1] / n, s[2] / n, s[3] / n, s[4] / n, s[5] / n, s[6] / n, s[7] / n);
    state.sumsMs.fill(0.0);
}

void ReleasePassTimingQueries()
{
    if (!kOn)
        return;
    PassTimes& state = State();
    const auto entry = state.contexts.find(platform::CurrentGlContext());
    if (entry == state.contexts.end())
        return;
    glDeleteQueries(kPassSlots, entry->second.queries.data());
    state.contexts.erase(entry);
}

} // namespace fx::diag
