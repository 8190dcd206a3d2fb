/*
 * Goes through a shader compile log line by line and puts a part's name in place of the string
 * number at the head of a line. SourcePartDirective writes the numbering into the source and
 * NameLocation reads it back from the log, so both must use the same kLinesPerSourcePart.
 */
#include "ffgl/CompileLog.h"

#include <cstddef>

namespace ffglex {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool StartsWith(const std::string& text, std::size_t at, const char* prefix)
{
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The line with its location named, or unchanged.
std::string NameLocation(const std::string& line, const std::vector<std::string>& names)
{
    std::size_t start = 0;
    for (const char* severity : { "ERROR: ", "WARNING: " })
        if (StartsWith(line, 0, severity))
            start = std::char_traits<char>::length(severity);
    std::size_t end = start;
    while (end < line.size() && IsDigit(line[end]))
        ++end;
    // A string number, then ':' or '(' and a line number.
    if (end == start || end - start > 4 || end + 1 >= line.size() || (line[end] != ':' && line[end] != '(') ||
        !IsDigit(line[end + 1]))
        return line;
    std::size_t lineEnd = end + 1;
    while (lineEnd < line.size() && IsDigit(line[lineEnd]))
        ++lineEnd;
    // The limits of four and nine digits keep stoul and stol from overflowing, even where long has
    // 32 bits.
    if (lineEnd - end - 1 > 9)
        return line;
    std::size_t part = std::stoul(line.substr(start, end - start));
    long number = std::stol(line.substr(end + 1, lineEnd - end - 1));
    if (number > kLinesPerSourcePart) {
        part = static_cast<std::size_t>((number - 1) / kLinesPerSourcePart);
        number -= static_cast<long>(part) * kLinesPerSourcePart;
    }
    if (part >= names.size() || names[part].empty())
        return line;
    return line.substr(0, start) + names[part] + line.substr(end, 1) + std::to_string(number) + line.substr(lineEnd);
}

} // namespace

std::string SourcePartDirective(int part)
{
    return "#line " + std::to_string(part * kLinesPerSourcePart + 1) + " " + std::to_string(part) + "\n";
}

std::string NameSourceStrings(const std::string& log, const std::vector<std::string>& names)
{
    std::string named;
    std::size_t from = 0;
    while (from < log.size()) {
        std::size_t end = log.find('\n', from);
        const bool lastLine = end == std::string::npos;
        if (lastLine)
            end = log.size();
        named += NameLocation(log.substr(from, end - from), names);
        if (!lastLine)
            named += '\n';
        // After the last line this passes the end and stops the loop; a log that ends in a line
        // break gains no extra line.
        from = end + 1;
    }
    return named;
}

} // namespace ffglex
