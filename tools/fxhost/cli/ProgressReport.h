// Render progress on stderr. On a terminal one line rewritten in place; in
// a log (stderr not a terminal) a line at every tenth of the clip, so logs
// stay short; nothing when asked to be quiet.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace fx::fxhost {

// Whether stderr is a terminal, where a live line may be on screen.
bool StderrIsTerminal();

class ProgressReport {
public:
    enum class Style { Silent, LiveLine, Milestones };

    // Silent when quiet, else LiveLine on a terminal and Milestones otherwise.
    static Style StyleFor(bool quiet);

    ProgressReport(std::ostream& out, Style style, int totalFrames);

    // After each frame: its full time and the plug-in's share of it.
    void FrameDone(double frameMs, double pluginMs);
    // A line of news between frames, on a line of its own; the live line is
    // drawn again below it. Nothing when silent.
    void Note(const std::string& line);
    // The same for a warning, which even a silent report prints.
    void Warn(const std::string& line);
    // Ends the live line, so what follows starts on a fresh line.
    void Finish();

    double AverageFrameMs() const { return done_ ? frameMsTotal_ / done_ : 0; }
    double AveragePluginMs() const { return done_ ? pluginMsTotal_ / done_ : 0; }

private:
    std::string Text() const;
    void DrawLiveLine();

    std::ostream& out_;
    Style style_;
    int total_;
    int done_ = 0;
    int lastTenth_ = 0;
    double frameMsTotal_ = 0;
    double pluginMsTotal_ = 0;
    std::size_t lineLength_ = 0; // of the live line now on screen
};

} // namespace fx::fxhost
