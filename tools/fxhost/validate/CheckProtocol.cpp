#include "tools/fxhost/validate/CheckProtocol.h"

#include <sstream>

namespace fx::fxhost {
namespace {

constexpr const char* kPrefix = "fxhost-validate";

std::string Flattened(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

std::string ProtocolLine(const std::string& tag, const std::vector<std::string>& fields)
{
    std::string line = std::string(kPrefix) + '\t' + tag;
    for (const std::string& field : fields)
        line += '\t' + Flattened(field);
    return line + '\n';
}

std::vector<ProtocolRecord> ReadProtocol(const std::string& output)
{
    std::vector<ProtocolRecord> records;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t start = line.find(std::string(kPrefix) + '\t');
        if (start == std::string::npos)
            continue;
        std::vector<std::string> parts;
        std::istringstream fields(line.substr(start));
        std::string part;
        while (std::getline(fields, part, '\t'))
            parts.push_back(part);
        if (parts.size() < 2)
            continue;
        records.push_back({parts[1], std::vector<std::string>(parts.begin() + 2, parts.end())});
    }
    return records;
}

} // namespace fx::fxhost
