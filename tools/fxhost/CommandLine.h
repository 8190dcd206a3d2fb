// The shape every verb's command line has, and readers for the values in
// it. A verb names the options it knows; scanning sorts the words into the
// plug-in path, options with a value (--frames 3 or --frames=3) and flags,
// and checks only that shape. What the values mean is for the verb.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fx::fxhost {

struct FrameSize {
    int width = 0;
    int height = 0;
};

// One --set NAME=VALUE, still as text.
struct ParameterAssignment {
    std::string name;
    std::string value;
};

struct CommandLineShape {
    std::vector<std::string> valued; // "--frames", ...
    std::vector<std::string> flags;  // "--quiet", ...
};

struct CommandLine {
    std::string pluginPath;
    std::vector<std::pair<std::string, std::string>> values; // option and value, in command-line order
    std::vector<std::string> flags;                          // as given

    bool Has(const std::string& flag) const;
};

// Empty with the complaint in `error` for an unknown option, a flag with a
// value, an option without one, a second plug-in or none at all.
std::optional<CommandLine> ScanCommandLine(const std::vector<std::string>& arguments, const CommandLineShape& shape,
    std::string& error);

// The whole text or nothing: "12abc" is not 12.
std::optional<long long> WholeNumber(const std::string& text);
std::optional<double> RealNumber(const std::string& text); // finite only
// "WIDTHxHEIGHT", each side 1 .. kMaxSide.
std::optional<FrameSize> ParseFrameSize(const std::string& text);
std::optional<ParameterAssignment> ParseAssignment(const std::string& text);

constexpr int kMaxSide = 16384;

// Sets `error` to "OPTION wants EXPECTED, not 'VALUE'" and answers false, the
// way every verb turns down a value.
bool Complain(const std::string& option, const std::string& value, const std::string& expected, std::string& error);

// Readers for the options several verbs take: each stores the value and
// answers true, or complains.
bool ReadFrameCount(const std::string& option, const std::string& value, int minimum, int maximum, int& frames,
    std::string& error);
bool ReadSeed(const std::string& option, const std::string& value, std::uint32_t& seed, std::string& error);
bool ReadAssignment(const std::string& option, const std::string& value,
    std::vector<ParameterAssignment>& assignments, std::string& error);

std::string SizeText(FrameSize size); // "640x360"

} // namespace fx::fxhost
