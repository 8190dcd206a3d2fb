// "fxhost bench --passes": switches the plug-in's pass timing on before it
// loads, catches the "passes ms:" lines it prints on standard error, and
// averages them into one time per group of passes.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace fx::fxhost {

constexpr int kPassGroups = 8;
constexpr int kPassReportFrames = 30; // the plug-in prints after every 30 frames
extern const std::array<const char*, kPassGroups> kPassGroupNames; // stab, fields, ..., debris

// FX_PASS_TIMES for the plug-in, which reads it once when it loads.
void SwitchOnPassTiming();

// The mean of each group over the last `count` "passes ms:" lines in
// `text`; empty when there is none.
struct PassBreakdown {
    std::array<double, kPassGroups> ms{};
    int lines = 0;
};
std::optional<PassBreakdown> AveragePassLines(const std::string& text, int count);

// Every line of `text` that is no "passes ms:" line: what else the plug-in
// said on standard error while it was caught, to be passed on.
std::string OtherThanPassLines(const std::string& text);

// Sends standard error (the file descriptor, so the plug-in's prints too)
// into a temporary file until Finish, which gives back what was written.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    bool Capturing() const { return saved_ >= 0; }
    std::string Finish();

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

} // namespace fx::fxhost
