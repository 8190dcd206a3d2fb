#include "tools/fxhost/media/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fx::fxhost {
namespace {

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

std::vector<char*> ArgumentPointers(const std::vector<std::string>& arguments)
{
    std::vector<char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

bool MakePipe(int ends[2])
{
    return pipe2(ends, O_CLOEXEC) == 0;
}

// Spawns with `wiring` applied in the child; the status of posix_spawnp.
int Spawn(const std::vector<std::string>& arguments, FileActions& wiring, pid_t& process)
{
    std::vector<char*> argv = ArgumentPointers(arguments);
    return posix_spawnp(&process, argv[0], &wiring.actions, nullptr, argv.data(), environ);
}

int WaitFor(pid_t process)
{
    int status = 0;
    while (waitpid(process, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string StartFailure(const std::vector<std::string>& arguments, int code)
{
    return "cannot run " + arguments.front() + ": " + std::strerror(code);
}

void ReadBoth(int first, std::string& intoFirst, int second, std::string& intoSecond)
{
    pollfd ends[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
    std::string* into[2] = {&intoFirst, &intoSecond};
    char buffer[65536];
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        if (poll(ends, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int end = 0; end < 2; ++end) {
            if (ends[end].fd < 0 || !(ends[end].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = read(ends[end].fd, buffer, sizeof buffer);
            if (got > 0)
                into[end]->append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                ends[end].fd = -1;
        }
    }
}

} // namespace

std::string OwnProgramPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("fxhost");
}

bool CanRunHelperPrograms() { return true; }

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& arguments, Pipe pipe, bool quiet,
    std::string& error)
{
    // A dying child must show up as a failed write, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (arguments.empty() || !MakePipe(ends)) {
        error = "cannot make a pipe: " + std::string(std::strerror(errno));
        return nullptr;
    }
    const int childEnd = pipe == Pipe::ToChild ? ends[0] : ends[1];
    const int ourEnd = pipe == Pipe::ToChild ? ends[1] : ends[0];
    FileActions wiring;
    posix_spawn_file_actions_adddup2(&wiring.actions, childEnd, pipe == Pipe::ToChild ? STDIN_FILENO : STDOUT_FILENO);
    if (pipe == Pipe::FromChild)
        posix_spawn_file_actions_addopen(&wiring.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&wiring.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t process = 0;
    const int spawned = Spawn(arguments, wiring, process);
    close(childEnd);
    if (spawned != 0) {
        close(ourEnd);
        error = StartFailure(arguments, spawned);
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(process, ourEnd));
}

ChildProcess::~ChildProcess()
{
    if (process_ <= 0)
        return;
    kill(static_cast<pid_t>(process_), SIGTERM);
    Wait();
}

bool ChildProcess::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0 && pipe_ >= 0) {
        const ssize_t written = write(pipe_, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return size == 0;
}

std::size_t ChildProcess::Read(void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    std::size_t total = 0;
    while (total < size && pipe_ >= 0) {
        const ssize_t got = read(pipe_, bytes + total, size - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

int ChildProcess::Wait()
{
    if (pipe_ >= 0)
        close(std::exchange(pipe_, -1));
    if (process_ <= 0)
        return -1;
    return WaitFor(static_cast<pid_t>(std::exchange(process_, 0)));
}

int RunCollecting(const std::vector<std::string>& arguments, std::string& output, std::string& errors)
{
    int out[2];
    int err[2];
    if (arguments.empty() || !MakePipe(out)) {
        errors = "cannot make a pipe: " + std::string(std::strerror(errno));
        return -1;
    }
    if (!MakePipe(err)) {
        errors = "cannot make a pipe: " + std::string(std::strerror(errno));
        close(out[0]);
        close(out[1]);
        return -1;
    }
    FileActions wiring;
    posix_spawn_file_actions_addopen(&wiring.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&wiring.actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&wiring.actions, err[1], STDERR_FILENO);
    pid_t process = 0;
    const int spawned = Spawn(arguments, wiring, process);
    close(out[1]);
    close(err[1]);
    if (spawned == 0) {
        // Both at once: a child that fills one pipe while we wait on the
        // other would stall for ever.
        ReadBoth(out[0], output, err[0], errors);
    }
    close(out[0]);
    close(err[0]);
    if (spawned != 0) {
        errors = StartFailure(arguments, spawned);
        return -1;
    }
    return WaitFor(process);
}

} // namespace fx::fxhost
