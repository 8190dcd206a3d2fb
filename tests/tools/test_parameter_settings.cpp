// Naming parameters on the command line and turning --set values into what
// a host sends, without GL or a plug-in: a survey made up by hand with the
// names careless plug-ins declare.
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/parameters/ParameterNames.h"
#include "tools/fxhost/parameters/ParameterSettings.h"

#include <gtest/gtest.h>

namespace {

using namespace fx::fxhost;

PluginSurvey OddSurvey()
{
    PluginSurvey survey;
    const std::pair<const char*, FFUInt32> declared[] = {{"Size", FF_TYPE_STANDARD}, {"Size", FF_TYPE_STANDARD},
        {"", FF_TYPE_BOOLEAN}, {"  ", FF_TYPE_STANDARD}, {"a=b", FF_TYPE_STANDARD}, {"Motion_Mode", kTypeInteger},
        {"Fire", FF_TYPE_EVENT}};
    for (const auto& [name, type] : declared) {
        ParameterDescription parameter;
        parameter.index = static_cast<FFUInt32>(survey.parameters.size());
        parameter.name = name;
        parameter.type = type;
        parameter.range = RangeStruct{0, 10};
        survey.parameters.push_back(parameter);
    }
    survey.parameters[5].displayName = "Motion Style";
    return survey;
}

TEST(ParameterNamesTest, ANameOrAnIndexFindsOneParameterOrSaysWhyNot)
{
    const PluginSurvey survey = OddSurvey();
    struct Case {
        std::string reference;
        std::optional<FFUInt32> index;
        std::string error; // part of it
    };
    const Case cases[] = {
        {"#1", 1, ""},
        {"#2", 2, ""}, // an empty name, reached by index
        {"#4", 4, ""},
        {"motion mode", 5, ""},  // the declared name, folded
        {"Motion Style", 5, ""}, // the display name
        {"  ", 3, ""},           // typed exactly, a blank name still matches
        {"Size", std::nullopt, "'Size' names 2 parameters, #0 and #1; give the one you mean by its index, as #0"},
        {"#7", std::nullopt, "#7: the plug-in's parameters are #0 .. #6"},
        {"#01x", std::nullopt, "unknown parameter '#01x'"},
        {"Bogus", std::nullopt, "valid names: #0, #1, #2, #3, #4, Motion_Mode, Fire; or any by index, #0 .. #6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        std::string error;
        EXPECT_EQ(ResolveParameterReference(survey, c.reference, error), c.index);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ParameterNamesTest, LabelsAndWarningsTellSharedAndBlankNamesApart)
{
    const PluginSurvey survey = OddSurvey();
    const std::vector<std::string> labels = {"Size #0", "Size #1", "#2", "#3", "a=b", "Motion_Mode", "Fire"};
    for (FFUInt32 index = 0; index < labels.size(); ++index)
        EXPECT_EQ(ParameterLabel(survey, index), labels[index]);
    const std::vector<std::string> warnings = ParameterNameWarnings(survey);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].rfind("parameters #0 and #1 share the name 'Size'", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("parameter #2 has an empty name", 0), 0u) << warnings[1];
    EXPECT_EQ(warnings[2].rfind("parameter #3's name \"  \" is only spaces", 0), 0u) << warnings[2];
}

TEST(ParameterSettingsTest, ASettingByIndexIsSentToThatParameterUnderItsLabel)
{
    const PluginSurvey survey = OddSurvey();
    std::string error;
    std::string warning;
    const auto second = ResolveSetting(survey, {"#1", "0.7"}, error, warning);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->index, 1u);
    EXPECT_EQ(second->name, "Size #1");
    EXPECT_FLOAT_EQ(second->value, 0.7f);
    EXPECT_FALSE(ResolveSetting(survey, {"Size", "0.7"}, error, warning));
    EXPECT_NE(error.find("#0 and #1"), std::string::npos) << error;
}

} // namespace
