#include "tools/fxhost/cli/ProgressReport.h"

#include <cstdio>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#define FX_ISATTY(stream) _isatty(_fileno(stream))
#else
#include <unistd.h>
#define FX_ISATTY(stream) isatty(fileno(stream))
#endif

namespace fx::fxhost {

bool StderrIsTerminal() { return FX_ISATTY(stderr); }

ProgressReport::Style ProgressReport::StyleFor(bool quiet)
{
    if (quiet)
        return Style::Silent;
    return StderrIsTerminal() ? Style::LiveLine : Style::Milestones;
}

ProgressReport::ProgressReport(std::ostream& out, Style style, int totalFrames)
    : out_(out), style_(style), total_(totalFrames > 0 ? totalFrames : 1)
{
}

std::string ProgressReport::Text() const
{
    char text[128];
    std::snprintf(text, sizeof text, "frame %d/%d (%d%%)  %.1f ms/frame, plug-in %.1f ms", done_, total_,
        done_ * 100 / total_, AverageFrameMs(), AveragePluginMs());
    return text;
}

void ProgressReport::FrameDone(double frameMs, double pluginMs)
{
    ++done_;
    frameMsTotal_ += frameMs;
    pluginMsTotal_ += pluginMs;
    if (style_ == Style::LiveLine) {
        DrawLiveLine();
    } else if (style_ == Style::Milestones) {
        const int tenth = done_ * 10 / total_;
        if (tenth > lastTenth_) {
            lastTenth_ = tenth;
            out_ << Text() << '\n' << std::flush;
        }
    }
}

void ProgressReport::DrawLiveLine()
{
    std::string line = Text();
    const std::size_t length = line.size();
    if (length < lineLength_)
        line.append(lineLength_ - length, ' '); // wipe what the longer line left
    lineLength_ = length;
    out_ << '\r' << line << std::flush;
}

void ProgressReport::Note(const std::string& line)
{
    if (style_ != Style::Silent)
        Warn(line);
}

void ProgressReport::Warn(const std::string& line)
{
    if (style_ == Style::LiveLine && lineLength_ > 0) {
        std::string shown = line;
        if (shown.size() < lineLength_)
            shown.append(lineLength_ - shown.size(), ' ');
        out_ << '\r' << shown << '\n';
        DrawLiveLine();
        return;
    }
    out_ << line << '\n' << std::flush;
}

void ProgressReport::Finish()
{
    if (style_ == Style::LiveLine && lineLength_ > 0)
        out_ << '\n' << std::flush;
    lineLength_ = 0;
}

} // namespace fx::fxhost
