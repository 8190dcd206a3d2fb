#include "tools/fxhost/session/PluginGuard.h"

#include "tools/fxhost/session/HangJudge.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace fx::fxhost {
namespace {

std::string CrashDetail(const WatchRecord& record)
{
    // Only a segmentation fault has an address that says something.
    if (record.signal.load() != SIGSEGV || record.faultAddress.load() != 0)
        return {};
    std::string detail = " at address 0, a null pointer";
    if (record.glLoaderNeverLoaded.load())
        detail += std::string(".\nThe plug-in calls GL through the shared ") + record.glLoaderName +
            ", whose entry points it never loaded: they are still null. A host loads only its own; load them "
            "in the plug-in (glewInit) with the host's context current, during INSTANTIATE_GL";
    return detail;
}

} // namespace

std::string DescribeWorkEnd(const WatchRecord& record, const WorkEnd& end)
{
    const bool underWay = record.depth.load(std::memory_order_acquire) > 0;
    const std::string current = record.current;
    switch (end.kind) {
    case WorkEnd::Kind::TimedOut:
        return current + " did not finish within " + SecondsText(record.limitMs.load()) +
            ": the plug-in hangs there, idle (its process used next to no processor time in the last " +
            SecondsText(std::min<std::uint64_t>(record.limitMs.load(), kLongestIdleWindowMs)) +
            "), and was stopped (--timeout SECONDS sets the limit, 0 none)";
    case WorkEnd::Kind::TooSlow:
        return current + " was still computing after " + SecondsText(std::uint64_t{record.limitMs.load()} * kSlowLimitFactor) + ", " +
            std::to_string(kSlowLimitFactor) + " times the limit of " + SecondsText(record.limitMs.load()) +
            ": the plug-in is too slow there or loops without end, and was stopped (--timeout SECONDS raises the "
            "limit, 0 none)";
    case WorkEnd::Kind::Crashed:
        if (underWay)
            return "the plug-in crashed in " + current + ": " + end.crash + CrashDetail(record);
        return "the process died of " + end.crash + " outside any request to the plug-in (" +
            (current.empty() ? std::string("before the first one") : "after " + current) + ")";
    case WorkEnd::Kind::Exited:
        if (underWay)
            return "the plug-in ended the process in " + current +
                (end.exitCodeKnown ? " (exit code " + std::to_string(end.exitCode) + ")" : " (it called exit)");
        return {};
    }
    return {};
}

int ReportWorkEnd(const Verb& verb, const WatchRecord& record, const std::string& message)
{
    const std::uint32_t partial = record.partialLength.load(std::memory_order_acquire);
    if (partial > 0) {
        std::cout.write(record.partial, static_cast<std::streamsize>(partial));
        std::cout.flush();
    }
    return Failure(verb, message);
}

} // namespace fx::fxhost
