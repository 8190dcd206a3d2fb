// Readers for the values on the verbs' command lines (VerbCommandLine
// sorts the words; these say what a value means and complain in words).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
std::string NumberText(double value);  // "0.25", "90", "1e+06": as short as %g makes it

} // namespace fx::fxhost
