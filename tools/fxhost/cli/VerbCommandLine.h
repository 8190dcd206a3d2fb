// A verb's command line read with CLI11, the same way for every verb:
// options take their value as the next argument or after '=' (--frames 3,
// --frames=3), a repeated option keeps its last value (--set and --ramp
// keep all), and every complaint is one sentence. Values are checked by the
// verb's own readers, which give the complaint its words.
#pragma once

#include "tools/fxhost/cli/CommandLine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace fx::fxhost {

// Where --timeout goes: the plug-in guard's request watch, which lies above
// the command line, so main hands it over before a verb runs.
using TimeLimitHandler = void (*)(double seconds);
void SetTimeLimitHandler(TimeLimitHandler handler);

class VerbCommandLine {
public:
    VerbCommandLine();
    ~VerbCommandLine();
    VerbCommandLine(const VerbCommandLine&) = delete;
    VerbCommandLine& operator=(const VerbCommandLine&) = delete;

    // A reader stores the value and answers true, or sets the complaint.
    using Reader = std::function<bool(const std::string& value, std::string& error)>;

    // The plug-in library: one, and required. With it come the options of
    // the plug-in guard: --timeout SECONDS and --in-process.
    void Plugin(std::string& path);
    // `count` positional paths (compare's two pictures).
    void Paths(std::vector<std::string>& paths, std::size_t count, const std::string& missing);
    void Value(const std::string& option, Reader read);
    void Repeatable(const std::string& option, Reader read); // every occurrence, in order
    void Flag(const std::string& option, bool& set);

    // False with the complaint in `error`.
    bool Parse(const std::vector<std::string>& arguments, std::string& error);

private:
    std::unique_ptr<CLI::App> app_;
    std::string missingPaths_ = "no plug-in given";
    std::string pathNoun_ = "plug-in";
    std::string* plugin_ = nullptr;
    bool inProcess_ = false; // main has read it already
};

// Readers for the values several verbs take.
VerbCommandLine::Reader WholeNumberReader(const std::string& option, int minimum, int maximum, int& number);
VerbCommandLine::Reader FrameCountReader(const std::string& option, int minimum, int maximum, int& frames);
VerbCommandLine::Reader SeedReader(const std::string& option, std::uint32_t& seed);
// Any text but an empty one; `what` names it in the complaint ("a file name").
VerbCommandLine::Reader NonEmptyReader(const std::string& option, const std::string& what, std::string& text);
// Host time in seconds, 0 .. 1000000, into a double or an optional one.
bool ReadSeconds(const std::string& option, const std::string& value, double& seconds, std::string& error);
template <typename Seconds>
VerbCommandLine::Reader SecondsReader(const std::string& option, Seconds& seconds)
{
    return [option, &seconds](const std::string& value, std::string& error) {
        double read = 0;
        if (!ReadSeconds(option, value, read, error))
            return false;
        seconds = read;
        return true;
    };
}
VerbCommandLine::Reader AssignmentReader(const std::string& option, std::vector<ParameterAssignment>& assignments);
// "WIDTHxHEIGHT", each side 1 .. maxSide.
VerbCommandLine::Reader SizeReader(const std::string& option, int maxSide, const std::string& what, FrameSize& size);

} // namespace fx::fxhost
