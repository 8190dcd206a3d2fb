// The simpler guard of the Windows tool: the verb runs in this process. An
// unhandled-exception filter reports a crash, a guard thread a request that
// outlasts the time limit; either ends the process with exit code 1. A
// plug-in that ends the process itself, or corrupts it beyond running the
// filter, is not caught.
#include "tools/fxhost/session/PluginGuard.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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
        while (!stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::uint32_t limit = record.limitMs.load();
            if (record.depth.load(std::memory_order_acquire) > 0 && limit > 0 &&
                SteadyMilliseconds() - record.startedMs.load() > limit)
                EndWith({WorkEnd::Kind::TimedOut, 0, {}});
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
    const TimeLimitGuard guard;
    return verb.run(arguments);
}

// GLEW is compiled into each module on Windows: nothing is shared.
void NoteSharedGlLoader() {}

} // namespace fx::fxhost
