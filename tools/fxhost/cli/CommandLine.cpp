#include "tools/fxhost/cli/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace fx::fxhost {

std::optional<long long> WholeNumber(const std::string& text)
{
    if (text.empty() || text.front() == ' ')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<double> RealNumber(const std::string& text)
{
    if (text.empty() || text.front() == ' ')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<FrameSize> ParseFrameSize(const std::string& text)
{
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return std::nullopt;
    const auto width = WholeNumber(text.substr(0, cross));
    const auto height = WholeNumber(text.substr(cross + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide)
        return std::nullopt;
    return FrameSize{static_cast<int>(*width), static_cast<int>(*height)};
}

std::optional<ParameterAssignment> ParseAssignment(const std::string& text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return std::nullopt;
    return ParameterAssignment{text.substr(0, equals), text.substr(equals + 1)};
}

bool Complain(const std::string& option, const std::string& value, const std::string& expected, std::string& error)
{
    error = option + " wants " + expected + ", not '" + value + "'";
    return false;
}

bool ReadFrameCount(const std::string& option, const std::string& value, int minimum, int maximum, int& frames,
    std::string& error)
{
    const auto count = WholeNumber(value);
    if (!count || *count < minimum || *count > maximum)
        return Complain(option, value,
            "a frame count from " + std::to_string(minimum) + " to " + std::to_string(maximum), error);
    frames = static_cast<int>(*count);
    return true;
}

bool ReadSeed(const std::string& option, const std::string& value, std::uint32_t& seed, std::string& error)
{
    const auto number = WholeNumber(value);
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max())
        return Complain(option, value, "a whole number from 0 to 4294967295", error);
    seed = static_cast<std::uint32_t>(*number);
    return true;
}

bool ReadAssignment(const std::string& option, const std::string& value,
    std::vector<ParameterAssignment>& assignments, std::string& error)
{
    const auto assignment = ParseAssignment(value);
    if (!assignment)
        return Complain(option, value, "NAME=VALUE", error);
    assignments.push_back(*assignment);
    return true;
}

std::string SizeText(FrameSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string NumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace fx::fxhost
