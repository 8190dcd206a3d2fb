// The simpler guard of the Windows tool: the verb runs in this process. An
// unhandled-exception filter reports a crash, a guard thread a request that
// hangs (HangJudge, with this process's processor time), a handler of
// SIGABRT an abort() and an atexit handler an exit() the plug-in makes
// inside a request; each ends the process with exit code 1 and a message.
// A plug-in that ends the process without the C runtime (ExitProcess,
// TerminateProcess), or with a runtime of its own linked in, or corrupts
// the process beyond running the handlers, is not caught.
#include "tools/fxhost/session/PluginGuard.h"

#include "tools/fxhost/cli/ProgressReport.h"
#include "tools/fxhost/session/HangJudge.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace fx::fxhost {
namespace {

WatchRecord record;
const Verb* guardedVerb = nullptr;

std::string ExceptionText(DWORD code)
{
    const char* name = nullptr;
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: name = "access violation"; break;
    case EXCEPTION_STACK_OVERFLOW: name = "stack overflow"; break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO: name = "integer division by zero"; break;
    case EXCEPTION_ILLEGAL_INSTRUCTION: name = "illegal instruction"; break;
    case EXCEPTION_BREAKPOINT: name = "breakpoint"; break;
    default: break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    return name ? std::string(text) + " (" + name + ")" : std::string(text);
}

[[noreturn]] void EndWith(const WorkEnd& end)
{
    ReportWorkEnd(*guardedVerb, record, DescribeWorkEnd(record, end));
    std::cerr.flush();
    TerminateProcess(GetCurrentProcess(), kExitFailure);
    for (;;) {
    }
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception)
{
    EndWith({WorkEnd::Kind::Crashed, 0, ExceptionText(exception->ExceptionRecord->ExceptionCode)});
}

void ReportAbort(int) { EndWith({WorkEnd::Kind::Crashed, 0, "abort() (SIGABRT)"}); }

// Runs at every exit; the verb's own return leaves no request under way.
void ReportExitInRequest()
{
    if (record.depth.load(std::memory_order_acquire) > 0)
        EndWith({WorkEnd::Kind::Exited, 0, {}, false});
}

// User and kernel time of every thread of this process so far.
std::uint64_t ProcessCpuMilliseconds()
{
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) / 10000; // 100 ns ticks
}

class TimeLimitGuard {
public:
    TimeLimitGuard() : thread_([this] { Watch(); }) {}
    ~TimeLimitGuard()
    {
        stop_.store(true);
        thread_.join();
    }
    TimeLimitGuard(const TimeLimitGuard&) = delete;
    TimeLimitGuard& operator=(const TimeLimitGuard&) = delete;

private:
    void Watch()
    {
        HangJudge judge;
        while (!stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const HangJudge::Verdict verdict = judge.Look(record, SteadyMilliseconds(), ProcessCpuMilliseconds());
            if (judge.FirstSlowLook())
                std::cerr << (StderrIsTerminal() ? "\n" : "") << SlowRequestNote(guardedVerb->name, record)
                          << std::endl;
            if (verdict == HangJudge::Verdict::Hung)
                EndWith({WorkEnd::Kind::TimedOut, 0, {}});
            if (verdict == HangJudge::Verdict::TooSlow)
                EndWith({WorkEnd::Kind::TooSlow, 0, {}});
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

int RunGuarded(const Verb& verb, const std::vector<std::string>& arguments)
{
    RequestWatch::Instance().UseRecord(record);
    guardedVerb = &verb;
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    SetUnhandledExceptionFilter(ReportCrash);
    std::signal(SIGABRT, ReportAbort);
    std::atexit(ReportExitInRequest);
    const TimeLimitGuard guard;
    return verb.run(arguments);
}

// GLEW is compiled into each module on Windows: nothing is shared.
void NoteSharedGlLoader() {}

} // namespace fx::fxhost
