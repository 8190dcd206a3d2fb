// The Windows tool runs no helper programs: reading video files and writing
// clips go through ffmpeg, which only the Linux tool drives. It runs itself
// again, though: validate gives every check a process of its own.
#include "tools/fxhost/media/ChildProcess.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <thread>

namespace fx::fxhost {
namespace {

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// One argument quoted the way CommandLineToArgvW and the C runtime read it
// back: backslashes double only before a quote.
std::wstring QuotedArgument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

void ReadPipe(HANDLE pipe, std::string& into)
{
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
}

} // namespace

std::string OwnProgramPath()
{
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(sizeof path / sizeof path[0]));
    if (length == 0)
        return "fxhost.exe";
    const int size = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), text.data(), size, nullptr, nullptr);
    return text;
}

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

int RunCollecting(const std::vector<std::string>& arguments, std::string& output, std::string& errors)
{
    if (arguments.empty()) {
        errors = "cannot run a program: none given";
        return -1;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        errors = "cannot make a pipe";
        return -1;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    std::wstring commandLine;
    for (const std::string& argument : arguments)
        commandLine += (commandLine.empty() ? L"" : L" ") + QuotedArgument(Wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const std::wstring program = Wide(arguments.front());
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
        nullptr, &startup, &process);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        errors = "cannot run " + arguments.front() + " (error " + std::to_string(GetLastError()) + ")";
        return -1;
    }
    // Both at once: a child that fills one pipe while we wait on the other would stall for ever.
    std::thread errorReader([&] { ReadPipe(errRead, errors); });
    ReadPipe(outRead, output);
    errorReader.join();
    CloseHandle(outRead);
    CloseHandle(errRead);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(code);
}

} // namespace fx::fxhost
