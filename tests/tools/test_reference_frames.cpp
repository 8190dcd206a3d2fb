// The plug-in's frames against the reference frames kept in
// tests/data/reference_frames: work done faster must draw the same picture.
// Each set of sets.txt renders a short clip on the host clock with fxhost and
// holds the kept frames against the stored ones: every pixel within 1/255,
// or, where the body physics moves the picture, all but 0.1 % of them.
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ReferenceSet {
    std::string name;
    bool exact = true; // else the physics bar
    std::string size;
    std::string frames;
    std::vector<std::string> kept;
    std::string settings; // as a shell takes them
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Fields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (std::getline(stream, field, separator))
        fields.push_back(Trim(field));
    return fields;
}

std::vector<ReferenceSet> ReadSets()
{
    std::vector<ReferenceSet> sets;
    std::ifstream table(FX_REFERENCE_FRAMES "/sets.txt");
    std::string line;
    while (std::getline(table, line)) {
        if (Trim(line).empty() || Trim(line)[0] == '#')
            continue;
        std::vector<std::string> f = Fields(line, '|');
        f.resize(6);
        sets.push_back({ f[0], f[1] != "physics", f[2], f[3], Fields(f[4], ','), f[5] });
    }
    return sets;
}

std::string FrameName(const std::string& number)
{
    std::string digits = number;
    while (digits.size() < 4)
        digits = "0" + digits;
    return "frame_" + digits + ".png";
}

// From compare's line for one picture: "NAME  largest L  mean M  pixels over T: N".
struct Difference {
    double mean = -1.0;
    long over = -1;
};

Difference ReadDifference(const std::string& report)
{
    Difference difference;
    const size_t mean = report.find(" mean ");
    const size_t over = report.find("pixels over ");
    if (mean == std::string::npos || over == std::string::npos)
        return difference;
    difference.mean = std::stod(report.substr(mean + 6));
    difference.over = std::stol(report.substr(report.find(':', over) + 1));
    return difference;
}

class ReferenceFrames : public ::testing::TestWithParam<ReferenceSet> {};

TEST_P(ReferenceFrames, MatchTheKeptFrames)
{
    const ReferenceSet& set = GetParam();
    ASSERT_FALSE(set.kept.empty()) << set.name;
    const std::string out = ::testing::TempDir() + "reference_" + std::to_string(getpid()) + "_" + set.name;
    const fx::test::ToolRun render = fx::test::RunTool(FX_FXHOST,
        "render '" FX_PLUGIN_PATH "' --size " + set.size + " --frames " + set.frames +
            " --format png --quiet --out '" + out + "' " + set.settings);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    for (const std::string& frame : set.kept) {
        const std::string kept = std::string(FX_REFERENCE_FRAMES) + "/" + set.name + "/" + FrameName(frame);
        const fx::test::ToolRun compare =
            fx::test::RunTool(FX_FXHOST, "compare '" + out + "/" + FrameName(frame) + "' '" + kept + "' --tolerance 1");
        const std::string where = set.name + " frame " + frame + "\n" + compare.out + compare.err;
        if (set.exact) {
            EXPECT_EQ(compare.exitCode, 0) << where;
            continue;
        }
        const Difference difference = ReadDifference(compare.out);
        ASSERT_GE(difference.over, 0) << where;
        const std::string size = set.size;
        const long pixels = std::stol(size) * std::stol(size.substr(size.find('x') + 1));
        EXPECT_LE(difference.over, pixels / 1000) << where;
        EXPECT_LT(difference.mean, 0.01) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, ReferenceFrames, ::testing::ValuesIn(ReadSets()),
    [](const auto& param) { return param.param.name; });

} // namespace
