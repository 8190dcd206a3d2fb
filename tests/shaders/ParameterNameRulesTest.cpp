// Parameter names an effect program cannot hold as uniform floats, each
// refused with the parameter and the rule, against the main program the
// framework assembles.
#include "ShaderTestTexts.h"
#include "framework/ParameterNameRules.h"
#include "framework/ShaderAssembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Program()
{
    const char effect[] = "const vec3 kTintColour = vec3( 1.0 );\nvoid main() { fragColor = srcPM( i_uv ); }\n";
    // Two lines of the quickstart header stand for it.
    return "\n\tuniform vec2 resolution;\n\tuniform float time;\n" +
           fx::AssembleMainFragment(effect, { true, false, true, false });
}

TEST(ParameterNameRules, RefusesEachBrokenRuleNamingTheParameterAndTheRule)
{
    struct Case {
        const char* name;
        const char* rule; // a piece of the sentence; null: accepted
    };
    const Case cases[] = {
        { "Tint", nullptr },
        { "Volume_3D", nullptr },
        { "_soft", nullptr },
        { "My Tint", "not a GLSL identifier" },
        { "3D_Volume", "not a GLSL identifier" },
        { "Tint=", "not a GLSL identifier" },
        { "", "not a GLSL identifier" },
        { "gl_Tint", "'gl_'" },
        { "Tint__2", "'__'" },
        { "float", "reserved word" },
        { "sample", "reserved word" },
        { "fxUV", "the framework's" },
        { "time", "already declares 'time'" },        // the header's uniform
        { "maxUV", "already declares 'maxUV'" },      // the library's uniform
        { "PI", "already declares 'PI'" },            // the library's constant
        { "luma", "already declares 'luma'" },        // the library's function
        { "kTintColour", "already declares" },        // the effect's own constant
        { "FX_BRAND", "the framework's" },
    };
    const std::string program = Program();
    for (const Case& c : cases) {
        const std::vector<std::string> problems = fx::ParameterNameProblems({ "Amount", c.name }, program);
        if (!c.rule) {
            EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems[0]);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_NE(problems[0].find(std::string("parameter '") + c.name + "' (#1)"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.rule), std::string::npos) << problems[0];
    }
}

// The effect declares Inertia; the framework adds its own after it.
TEST(ParameterNameRules, RefusesTheSecondOfTwoParametersOfOneName)
{
    const std::vector<std::string> problems = fx::ParameterNameProblems({ "Inertia", "Debris", "Inertia" }, Program());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("parameter 'Inertia' (#2): another parameter has this name"), std::string::npos)
        << problems[0];
}

} // namespace
