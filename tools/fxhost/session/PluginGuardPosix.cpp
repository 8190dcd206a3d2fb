#include "tools/fxhost/session/PluginGuard.h"

#include "tools/fxhost/cli/ProgressReport.h"
#include "tools/fxhost/session/HangJudge.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fx::fxhost {
namespace {

// How often the parent looks at the clock while a request runs; the child's
// end wakes it at once through the lifeline.
constexpr int kTickMs = 50;
// Once the lifeline is gone but the child is not (a plug-in closed it), the
// parent can only poll for the child's end.
constexpr int kOrphanTickMs = 5;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

WatchRecord* crashRecord = nullptr;
// One of a shared GLEW's entry point variables, when the plug-in brought one.
void* const volatile* sharedGlewEntryPoint = nullptr;

// Only stores, then the signal again: the process is in an unknown state.
void RecordCrash(int signal, siginfo_t* info, void*)
{
    if (crashRecord) {
        const bool addressed = signal == SIGSEGV || signal == SIGBUS;
        crashRecord->faultAddress.store(addressed && info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
        if (sharedGlewEntryPoint && *sharedGlewEntryPoint == nullptr)
            crashRecord->glLoaderNeverLoaded.store(1);
        crashRecord->signal.store(signal);
    }
    // SA_RESETHAND put the default action back: the signal ends the process
    // as it would have without us, and the parent sees which one it was.
    raise(signal);
}

void InstallCrashRecorder(WatchRecord& record)
{
    crashRecord = &record;
    // A plug-in that overflows its stack still gets its crash recorded.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = RecordCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kCrashSignals)
        sigaction(signal, &action, nullptr);
    // The crash is reported in words; a core file per crashing plug-in would
    // litter the folder (--in-process keeps the system's setting).
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

std::string SignalText(int signal)
{
    const char* abbreviation = sigabbrev_np(signal);
    const char* description = strsignal(signal);
    return "signal " + std::to_string(signal) + " (" + (abbreviation ? std::string("SIG") + abbreviation : "?") +
        (description ? std::string(", ") + description : std::string()) + ")";
}

// The child's processor time so far, user and system, all its threads;
// 0 when it cannot be read (a hung request is then told by time alone).
std::uint64_t ChildCpuMilliseconds(pid_t child)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(child));
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The command name in parentheses may hold spaces: the fields follow its last ')'.
    const char* fields = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long user = 0, system = 0;
    if (!fields || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                       &system) != 2)
        return 0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    return ticksPerSecond > 0 ? (user + system) * 1000 / static_cast<unsigned long long>(ticksPerSecond) : 0;
}

WorkEnd EndFromStatus(int status)
{
    WorkEnd end;
    if (WIFSIGNALED(status)) {
        end.kind = WorkEnd::Kind::Crashed;
        end.crash = SignalText(WTERMSIG(status));
    } else {
        end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : kExitFailure;
    }
    return end;
}

// Waits for the child's end, stopping it when a request outlasts the limit
// idle, or computing past its longer limit (HangJudge).
WorkEnd Supervise(const Verb& verb, pid_t child, int lifeline, const WatchRecord& record)
{
    HangJudge judge;
    for (;;) {
        pollfd watch{lifeline, POLLIN, 0};
        if (poll(&watch, 1, lifeline >= 0 ? kTickMs : kOrphanTickMs) > 0 && (watch.revents & (POLLIN | POLLHUP)))
            lifeline = -1;
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (ended == child)
            return EndFromStatus(status);
        if (ended < 0)
            return {WorkEnd::Kind::Crashed, 0, std::string("a lost child process (") + std::strerror(errno) + ")"};
        const HangJudge::Verdict verdict = judge.Look(record, SteadyMilliseconds(), ChildCpuMilliseconds(child));
        if (judge.FirstSlowLook())
            std::cerr << (StderrIsTerminal() ? "\n" : "") << SlowRequestNote(verb.name, record) << std::endl;
        if (verdict == HangJudge::Verdict::Hung || verdict == HangJudge::Verdict::TooSlow) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return {verdict == HangJudge::Verdict::Hung ? WorkEnd::Kind::TimedOut : WorkEnd::Kind::TooSlow, 0, {}};
        }
    }
}

} // namespace

int RunGuarded(const Verb& verb, const std::vector<std::string>& arguments)
{
    void* shared = mmap(nullptr, sizeof(WatchRecord), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return Failure(verb, std::string("cannot share memory with a child process: ") + std::strerror(errno));
    WatchRecord* record = new (shared) WatchRecord();
    RequestWatch::Instance().UseRecord(*record);
    int lifeline[2];
    if (pipe2(lifeline, O_CLOEXEC) != 0)
        return Failure(verb, std::string("cannot make a pipe: ") + std::strerror(errno));

    // Nothing buffered may be written twice, once by each process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
        return Failure(verb, std::string("cannot start a child process: ") + std::strerror(errno));
    if (child == 0) {
        // The child holds the write end until it ends, however it ends.
        close(lifeline[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(kExitFailure);
        InstallCrashRecorder(*record);
        return verb.run(arguments);
    }
    close(lifeline[1]);
    const WorkEnd end = Supervise(verb, child, lifeline[0], *record);
    close(lifeline[0]);
    const std::string message = DescribeWorkEnd(*record, end);
    const int result = message.empty() ? end.exitCode : ReportWorkEnd(verb, *record, message);
    record->~WatchRecord();
    munmap(shared, sizeof(WatchRecord));
    return result;
}

void NoteSharedGlLoader()
{
    std::string path;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libGLEW.so"))
                return 0;
            *static_cast<std::string*>(found) = info->dlpi_name;
            return 1;
        },
        &path);
    if (path.empty())
        return;
    // The handle is kept, so the variable stays mapped after the plug-in is unloaded.
    void* glew = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!glew)
        return;
    sharedGlewEntryPoint = static_cast<void* const volatile*>(dlsym(glew, "__glewGenFramebuffers"));
    WatchRecord& record = RequestWatch::Instance().Record();
    const std::string name = path.substr(path.rfind('/') + 1);
    std::snprintf(record.glLoaderName, sizeof record.glLoaderName, "GLEW library (%s)", name.c_str());
}

} // namespace fx::fxhost
