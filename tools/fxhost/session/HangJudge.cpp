#include "tools/fxhost/session/HangJudge.h"

#include <algorithm>
#include <cstdio>

namespace fx::fxhost {

std::string SecondsText(std::uint64_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(milliseconds) / 1000.0);
    return text;
}

HangJudge::Verdict HangJudge::Look(const WatchRecord& record, std::uint64_t nowMs, std::uint64_t cpuMs)
{
    firstSlowLook_ = false;
    samples_.emplace_back(nowMs, cpuMs);
    const std::uint32_t limit = record.limitMs.load();
    const std::uint64_t window = std::min<std::uint64_t>(limit, kLongestIdleWindowMs);
    // Keep one sample at or before the window's start, and none older.
    while (samples_.size() > 2 && samples_[1].first + window <= nowMs)
        samples_.pop_front();

    if (limit == 0 || record.depth.load(std::memory_order_acquire) == 0)
        return Verdict::Running;
    const std::uint64_t started = record.startedMs.load();
    const std::uint64_t elapsed = nowMs > started ? nowMs - started : 0;
    if (elapsed <= limit)
        return Verdict::Running;

    const auto& [since, cpuSince] = samples_.front();
    const std::uint64_t span = nowMs - since;
    if (span * 2 < window)
        return Verdict::Running; // too little seen yet to judge
    const bool busy = (cpuMs - cpuSince) * kBusyShare >= span;
    if (!busy)
        return Verdict::Hung;
    if (elapsed > std::uint64_t{limit} * kSlowLimitFactor)
        return Verdict::TooSlow;
    firstSlowLook_ = slowRequestStart_ != started;
    slowRequestStart_ = started;
    return Verdict::Slow;
}

std::string SlowRequestNote(const std::string& verb, const WatchRecord& record)
{
    const std::uint64_t limit = record.limitMs.load();
    return "fxhost " + verb + ": " + record.current + " has run past its limit of " + SecondsText(limit) +
        " but keeps the processor busy: slow, not hung; it may take up to " + SecondsText(limit * kSlowLimitFactor);
}

} // namespace fx::fxhost
