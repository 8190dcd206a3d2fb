#include "tools/fxhost/measure/PassTimes.h"

#include <cstdlib>
#include <algorithm>
#include <sstream>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define FX_DUP _dup
#define FX_DUP2 _dup2
#define FX_CLOSE _close
#define FX_FILENO _fileno
#else
#include <unistd.h>
#define FX_DUP dup
#define FX_DUP2 dup2
#define FX_CLOSE close
#define FX_FILENO fileno
#endif

namespace fx::fxhost {

namespace {

const std::string kPassLinePrefix = "passes ms:";

} // namespace

const std::array<const char*, kPassGroups> kPassGroupNames{ "stab", "fields", "hist", "pre",
                                                            "state", "main", "blit", "debris" };

void SwitchOnPassTiming()
{
#ifdef _WIN32
    _putenv_s("FX_PASS_TIMES", "1");
#else
    setenv("FX_PASS_TIMES", "1", 1);
#endif
}

std::optional<PassBreakdown> AveragePassLines(const std::string& text, int count)
{
    std::vector<std::array<double, kPassGroups>> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, kPassLinePrefix.size(), kPassLinePrefix) != 0)
            continue;
        std::istringstream fields(line.substr(kPassLinePrefix.size()));
        std::array<double, kPassGroups> ms{};
        bool complete = true;
        for (int group = 0; group < kPassGroups && complete; ++group) {
            std::string name;
            complete = static_cast<bool>(fields >> name >> ms[static_cast<std::size_t>(group)]) &&
                name == kPassGroupNames[static_cast<std::size_t>(group)];
        }
        if (complete)
            found.push_back(ms);
    }
    PassBreakdown sum;
    for (std::size_t at = found.size() - std::min(found.size(), static_cast<std::size_t>(std::max(0, count)));
         at < found.size(); ++at) {
        for (std::size_t group = 0; group < kPassGroups; ++group)
            sum.ms[group] += found[at][group];
        ++sum.lines;
    }
    if (sum.lines == 0)
        return std::nullopt;
    for (double& ms : sum.ms)
        ms /= sum.lines;
    return sum;
}

std::string OtherThanPassLines(const std::string& text)
{
    std::string others;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, kPassLinePrefix.size(), kPassLinePrefix) != 0)
            others += line + '\n';
    return others;
}

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (!file_)
        return;
    saved_ = FX_DUP(2);
    if (saved_ < 0 || FX_DUP2(FX_FILENO(file_), 2) < 0) {
        if (saved_ >= 0)
            FX_CLOSE(saved_);
        saved_ = -1;
    }
}

StderrCapture::~StderrCapture()
{
    Finish();
    if (file_)
        std::fclose(file_);
}

std::string StderrCapture::Finish()
{
    if (saved_ < 0)
        return {};
    std::fflush(stderr);
    FX_DUP2(saved_, 2);
    FX_CLOSE(saved_);
    saved_ = -1;
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
        text.append(buffer, read);
    return text;
}

} // namespace fx::fxhost
