// A helper program (ffmpeg, ffprobe) run from an argument vector, never
// through a shell, so no file name or option a user typed can become part
// of a command. One pipe connects it to us: its standard input (we feed
// it) or its standard output (we read it).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace fx::fxhost {

// False on builds where helper programs cannot be run (the Windows tool).
bool CanRunHelperPrograms();

class ChildProcess {
public:
    enum class Pipe { ToChild, FromChild };

    // `program` is looked up in PATH when it has no slash. Null with a
    // sentence in `error` when it cannot be started. With `quiet`, the
    // child's stderr is discarded rather than shown.
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments, Pipe pipe, bool quiet,
        std::string& error);

    // Stops a child that was not waited for (SIGTERM) and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // To the child's stdin; false once it has stopped taking input.
    bool Write(const void* data, std::size_t size);
    // From the child's stdout until `size` bytes or the end; the count read.
    std::size_t Read(void* data, std::size_t size);
    // Closes our end of the pipe and waits: the exit status, or -1 when
    // the child was killed by a signal.
    int Wait();

private:
    ChildProcess(long process, int pipe) : process_(process), pipe_(pipe) {}

    long process_;
    int pipe_;
};

// The path of this program's own executable, to start it again.
std::string OwnProgramPath();

// Runs a program to its end and collects its stdout, and its stderr
// separately. The exit status, or -1 when it could not run (`errors` says why).
int RunCollecting(const std::vector<std::string>& arguments, std::string& output, std::string& errors);

} // namespace fx::fxhost
