// Naming parameters on the command line and turning --set values into what
// a host sends, without GL or a plug-in: a survey made up by hand with the
// names careless plug-ins declare.
#include "tools/fxhost/parameters/ParameterKinds.h"
#include "tools/fxhost/parameters/ParameterNames.h"
#include "tools/fxhost/parameters/ParameterRamps.h"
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

TEST(ParameterSettingsTest, NumbersGoOutAsAHostSendsThemForTheKind)
{
    const PluginSurvey survey = OddSurvey();
    struct Case {
        std::string reference;
        std::string value;
        float sent;
        bool momentary;
        std::string warning; // part of it; empty: none
    };
    const Case cases[] = {
        {"Motion_Mode", "7.6", 8.0f, false, "Motion_Mode=7.6 is an integer parameter: sent as 8"},
        {"Motion_Mode", "-2.5", -3.0f, false, "sent as -3; that is outside its range 0 .. 10"},
        {"Motion_Mode", "4", 4.0f, false, ""},
        {"#2", "0.7", 1.0f, false, "#2=0.7 is a switch, 0 or 1: sent as 1"},
        {"#2", "5", 1.0f, false, "sent as 1"},
        {"Fire", "1", 1.0f, true, ""},
        {"Fire", "0", 0.0f, false, ""},
        {"#4", "0.7", 0.7f, false, ""}, // a standard parameter's number is sent as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference + "=" + c.value);
        std::string error;
        std::string warning;
        const auto setting = ResolveSetting(survey, {c.reference, c.value}, error, warning);
        ASSERT_TRUE(setting) << error;
        EXPECT_FLOAT_EQ(setting->value, c.sent);
        EXPECT_EQ(setting->momentary, c.momentary);
        if (c.warning.empty())
            EXPECT_EQ(warning, "");
        else
            EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
    }
}

TEST(ParameterSettingsTest, AnIntegerRampMovesInWholeStepsAndAnEventCannotRamp)
{
    const PluginSurvey survey = OddSurvey();
    std::string error;
    std::string warning;
    const auto ramp = ResolveRamp(survey, {"Motion_Mode", 0.0f, 3.0f}, error, warning);
    ASSERT_TRUE(ramp) << error;
    const float expected[] = {0, 1, 2, 2, 3}; // 0, 0.75, 1.5, 2.25, 3 rounded
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FLOAT_EQ(RampValue(*ramp, frame, 5), expected[frame]) << frame;
    EXPECT_FALSE(ResolveRamp(survey, {"Fire", 0.0f, 1.0f}, error, warning));
    EXPECT_NE(error.find("Fire is an event, raised for one frame"), std::string::npos) << error;
}

} // namespace
