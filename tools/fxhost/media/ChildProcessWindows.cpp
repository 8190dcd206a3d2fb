// The Windows tool runs no helper programs: reading video files and writing
// clips go through ffmpeg, which only the Linux tool drives.
#include "tools/fxhost/media/ChildProcess.h"

namespace fx::fxhost {

bool CanRunHelperPrograms() { return false; }

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& arguments, Pipe, bool,
    std::string& error)
{
    error = "cannot run " + (arguments.empty() ? std::string("a program") : arguments.front()) +
        ": running ffmpeg is Linux-only";
    return nullptr;
}

ChildProcess::~ChildProcess() = default;
bool ChildProcess::Write(const void*, std::size_t) { return false; }
std::size_t ChildProcess::Read(void*, std::size_t) { return 0; }
int ChildProcess::Wait() { return -1; }

int RunCollecting(const std::vector<std::string>& arguments, std::string&, std::string& errors)
{
    errors = "cannot run " + (arguments.empty() ? std::string("a program") : arguments.front()) +
        ": running ffmpeg is Linux-only";
    return -1;
}

} // namespace fx::fxhost
