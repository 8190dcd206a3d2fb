// Tells a request that hangs from one that is only slow. The time limit
// (--timeout) is how long a request may run; past it, what decides is
// whether the plug-in's process still uses the processor. One that used
// (next to) none over the last stretch of the limit is waiting for
// something that will not come: hung, stopped. One that keeps a core busy
// is computing (a frame of many particles on a software renderer, a long
// shader compile) and gets up to kSlowLimitFactor times the limit, with a
// note, before it is stopped as too slow or looping without end.
#pragma once

#include "tools/fxhost/session/RequestWatch.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace fx::fxhost {

constexpr std::uint32_t kSlowLimitFactor = 10;
// The stretch the processor use is judged over: the limit, at most this.
constexpr std::uint64_t kLongestIdleWindowMs = 10000;
// Busy means at least a tenth of one core over that stretch.
constexpr std::uint64_t kBusyShare = 10;

class HangJudge {
public:
    enum class Verdict { Running, Slow, Hung, TooSlow };

    // Called every few tens of milliseconds with the record and the
    // process's processor time so far (user and system, every thread).
    Verdict Look(const WatchRecord& record, std::uint64_t nowMs, std::uint64_t cpuMs);

    // True once per request, the first time it is found slow: the moment
    // to say so.
    bool FirstSlowLook() const { return firstSlowLook_; }

private:
    std::deque<std::pair<std::uint64_t, std::uint64_t>> samples_; // (now, cpu), oldest first
    std::uint64_t slowRequestStart_ = 0; // startedMs of the request last found slow
    bool firstSlowLook_ = false;
};

// "2 s", "1.5 s": a limit in messages.
std::string SecondsText(std::uint64_t milliseconds);

// "fxhost sheet: request 17 (PROCESS_OPENGL) has run past its limit of 120 s
// but keeps the processor busy: slow, not hung; it may take up to 1200 s".
std::string SlowRequestNote(const std::string& verb, const WatchRecord& record);

} // namespace fx::fxhost
