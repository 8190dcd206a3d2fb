// Which rows a contact sheet shows and over which values, for any kind of
// parameter, without GL or a plug-in: surveys made up by hand.
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/parameters/SheetSweep.h"

#include <gtest/gtest.h>

namespace {

using namespace fx::fxhost;
using Values = std::vector<std::string>;

ParameterDescription Described(const std::string& name, FFUInt32 type, std::optional<RangeStruct> range = RangeStruct{0, 1})
{
    ParameterDescription parameter;
    parameter.name = name;
    parameter.type = type;
    parameter.range = range;
    parameter.visibility = 1;
    return parameter;
}

// Surveys list parameters in order, each knowing its index.
void Append(PluginSurvey& survey, ParameterDescription parameter)
{
    parameter.index = static_cast<FFUInt32>(survey.parameters.size());
    survey.parameters.push_back(std::move(parameter));
}

TEST(SheetSweepTest, EachKindSweepsItsOwnValues)
{
    ParameterDescription manyOptions = Described("Many", FF_TYPE_OPTION);
    for (int label = 0; label < 15; ++label)
        manyOptions.options.push_back({"L" + std::to_string(label), static_cast<float>(label)});
    struct Case {
        ParameterDescription parameter;
        Values values;
    };
    const Case cases[] = {
        {Described("Level", FF_TYPE_STANDARD, RangeStruct{0.5f, 8}), {"0.5", "4.25", "8"}},
        {Described("Red", kTypeRed, std::nullopt), {"0", "0.5", "1"}}, // no range answered: 0 .. 1
        {Described("X", kTypeXPosition), {"0", "0.5", "1"}},
        {Described("Hue", kTypeHue), {"0", "0.2", "0.4", "0.6", "0.8"}}, // both ends are red
        {Described("Steps", kTypeInteger, RangeStruct{1, 4}), {"1", "2", "3", "4"}},
        {Described("Count", kTypeInteger, RangeStruct{0, 100}), {"0", "50", "100"}},
        {Described("Count", kTypeInteger, std::nullopt), {}},
        {Described("On", FF_TYPE_BOOLEAN, std::nullopt), {"0", "1"}},
        {manyOptions, {"L0", "L2", "L4", "L6", "L8", "L10", "L12", "L14"}},
        {Described("Label", FF_TYPE_TEXT), {}},
        {Described("Path", kTypeFile), {}},
        {Described("Go", FF_TYPE_EVENT), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.parameter.name + " of type " + std::to_string(c.parameter.type));
        EXPECT_EQ(SweepValues(c.parameter), c.values);
    }
}

std::vector<std::string> RowNames(const std::vector<SweptParameter>& sweep)
{
    std::vector<std::string> names;
    for (const SweptParameter& row : sweep)
        names.push_back(row.label);
    return names;
}

TEST(SheetSweepTest, RowsAreTheVisibleSweepableParametersUpToTheLimit)
{
    PluginSurvey survey;
    for (int at = 0; at < 15; ++at)
        Append(survey, Described("P" + std::to_string(at), FF_TYPE_STANDARD));
    survey.parameters[1].visibility = 0;
    survey.parameters[2].type = FF_TYPE_TEXT; // 13 left to sweep
    std::vector<std::string> leftOut;
    const std::vector<SweptParameter> sweep = DefaultSweep(survey, leftOut);
    ASSERT_EQ(sweep.size(), kMaxSweptRows);
    EXPECT_EQ(sweep.front().label, "P0");
    EXPECT_EQ(sweep[1].label, "P3");
    EXPECT_EQ(sweep[1].index, 3u);
    EXPECT_EQ(leftOut, (std::vector<std::string>{"P14"}));
}

// Each row sweeps its own parameter, whatever the names: two of the same
// name are told apart, one without a name still gets a row.
TEST(SheetSweepTest, SharedAndEmptyNamesGetRowsOfTheirOwn)
{
    PluginSurvey survey;
    for (const char* name : {"Size", "Size", "", "Speed"})
        Append(survey, Described(name, FF_TYPE_STANDARD));
    std::vector<std::string> leftOut;
    const std::vector<SweptParameter> sweep = DefaultSweep(survey, leftOut);
    EXPECT_EQ(RowNames(sweep), (std::vector<std::string>{"Size #0", "Size #1", "#2", "Speed"}));
    for (std::size_t row = 0; row < sweep.size(); ++row)
        EXPECT_EQ(sweep[row].index, row);

    std::vector<SweptParameter> chosen;
    std::string error;
    EXPECT_FALSE(ChosenSweep(survey, {"Size"}, chosen, error));
    EXPECT_NE(error.find("'Size' names 2 parameters, #0 and #1"), std::string::npos) << error;
    ASSERT_TRUE(ChosenSweep(survey, {"#1", "speed"}, chosen, error)) << error;
    EXPECT_EQ(RowNames(chosen), (std::vector<std::string>{"Size #1", "Speed"}));
    EXPECT_EQ(chosen[0].index, 1u);
}

// Our framework appends its own block after the effect's parameters; a
// sheet of such a plug-in shows the effect's and the studio 3D stage.
TEST(SheetSweepTest, OurFrameworksBlockIsLeftOutButItsStudio3dStays)
{
    PluginSurvey survey;
    for (const char* name : {"Amount", "Tint"})
        Append(survey, Described(name, FF_TYPE_STANDARD));
    Append(survey, Described("Motion_Mode", FF_TYPE_OPTION));
    survey.parameters.back().options = {{"No Motion", 0.0f}, {"Motion", 1.0f}};
    for (const char* name : {"Motion", "Studio_3D", "Debris"})
        Append(survey, Described(name, FF_TYPE_STANDARD));
    for (const char* name : {"Material", "Mask_Source", "Render_Scale"}) {
        Append(survey, Described(name, FF_TYPE_OPTION));
        survey.parameters.back().options = {{"A", 0.0f}, {"B", 1.0f}};
    }
    std::vector<std::string> leftOut;
    EXPECT_EQ(RowNames(DefaultSweep(survey, leftOut)), (std::vector<std::string>{"Amount", "Tint", "Studio_3D"}));

    // Without the framework's signature the same names are an author's own.
    survey.parameters.pop_back();
    EXPECT_EQ(DefaultSweep(survey, leftOut).size(), survey.parameters.size());
}

} // namespace
