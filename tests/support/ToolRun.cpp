#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fx::test {
namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string CaptureStem()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::to_string(getpid());
    if (test)
        name += std::string("_") + test->test_suite_name() + "." + test->name();
    for (char& c : name)
        if (c == '/')
            c = '_'; // parameterised names contain slashes
    return ::testing::TempDir() + "toolrun_" + name;
}

} // namespace

ToolRun RunTool(const std::string& executable, const std::string& arguments)
{
    const std::string stem = CaptureStem();
    const std::string outPath = stem + ".out";
    const std::string errPath = stem + ".err";
    const std::string command = "'" + executable + "' " + arguments + " >'" + outPath + "' 2>'" + errPath + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string FrameFile(const std::string& folder, int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%04d.png", frame);
    return folder + name;
}

} // namespace fx::test
