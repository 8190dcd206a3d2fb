#include "diagnostics/PerfLine.h"

#include <cstdio>
#include <vector>

namespace fx::diag {

std::string FormatPerfLine(const PerfLineValues& v)
{
    const double scale = static_cast<double>(v.renderScale) * 100.0;
    const auto print = [&](char* text, std::size_t size) {
        return std::snprintf(text, size,
                             "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
                             v.localTime.c_str(), v.name.c_str(), v.width, v.height, scale, v.framesPerSecond,
                             v.gpuAverageMs, v.gpuMaxMs, v.cpuAverageMs, v.cpuMaxMs);
    };
    const int length = print(nullptr, 0);
    if (length <= 0)
        return {};
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    print(text.data(), text.size());
    return std::string(text.data(), static_cast<std::size_t>(length));
}

} // namespace fx::diag
