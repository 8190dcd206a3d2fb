// Slow or hung: the judge's verdicts over made-up timelines of a request
// (the clock and the processor time of its process), without a plug-in.
#include "tools/fxhost/session/HangJudge.h"

#include <gtest/gtest.h>

namespace {

using namespace fx::fxhost;
using Verdict = HangJudge::Verdict;

// A request that began at 0 under a limit of 2 s, looked at every 50 ms
// until `untilMs`, its process using `cpuPerTick` ms of processor time per
// look while `busy(now)` says so. The last verdict, and how often the judge
// said "slow" for the first time.
struct Outcome {
    Verdict verdict = Verdict::Running;
    std::uint64_t atMs = 0;
    int slowNotes = 0;
};

template <typename Busy>
Outcome Judge(std::uint64_t untilMs, Busy busy, std::uint32_t limitMs = 2000)
{
    WatchRecord record;
    record.limitMs.store(limitMs);
    record.startedMs.store(1000);
    record.depth.store(1);
    HangJudge judge;
    Outcome outcome;
    std::uint64_t cpu = 0;
    for (std::uint64_t now = 1000; now <= 1000 + untilMs; now += 50) {
        cpu += busy(now - 1000) ? 40 : 0;
        outcome.verdict = judge.Look(record, now, cpu);
        outcome.atMs = now - 1000;
        outcome.slowNotes += judge.FirstSlowLook() ? 1 : 0;
        if (outcome.verdict == Verdict::Hung || outcome.verdict == Verdict::TooSlow)
            break;
    }
    return outcome;
}

TEST(HangJudgeTest, IdlePastTheLimitIsHungAndBusyIsSlowUntilTenTimesTheLimit)
{
    const Outcome idle = Judge(60000, [](std::uint64_t) { return false; });
    EXPECT_EQ(idle.verdict, Verdict::Hung);
    EXPECT_EQ(idle.atMs, 2050u) << "stopped at the first look past the limit";

    const Outcome busy = Judge(60000, [](std::uint64_t) { return true; });
    EXPECT_EQ(busy.verdict, Verdict::TooSlow);
    EXPECT_EQ(busy.atMs, 20050u);
    EXPECT_EQ(busy.slowNotes, 1) << "said once per request";

    // Busy for 5 s, then waiting on something that never comes: hung once
    // the last stretch of the limit (2 s) has been all but idle.
    const Outcome stalled = Judge(60000, [](std::uint64_t ms) { return ms < 5000; });
    EXPECT_EQ(stalled.verdict, Verdict::Hung);
    EXPECT_GT(stalled.atMs, 5000u);
    EXPECT_LE(stalled.atMs, 7050u);

    const Outcome finishing = Judge(19000, [](std::uint64_t) { return true; });
    EXPECT_EQ(finishing.verdict, Verdict::Slow) << "still within ten times the limit";

    const Outcome unlimited = Judge(60000, [](std::uint64_t) { return false; }, 0);
    EXPECT_EQ(unlimited.verdict, Verdict::Running) << "--timeout 0: no limit";
}

} // namespace
