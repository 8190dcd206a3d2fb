// How an effect's text becomes the fragment texts of its main, pre-pass and
// state programs: the pieces, their order, and the renames inside the effect.
#include "FrameworkShaders.h"
#include "ShaderTestTexts.h"
#include "framework/ShaderAssembly.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Opens with a line break because the last #define before it is joined without one. The main
// program's effect reads fxUV in place of i_uv, so the variable has to be declared ahead of the
// effect.
const std::string kFrameworkPrelude =
    "\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\nuniform sampler2D inertiaField;\nuniform float "
    "fxInertiaPre;\n";
// The pass programs begin with their own define and leave out inertiaField and fxInertiaPre, which
// only the main program declares.
const std::string kPrePrelude = "#define FX_PRE 1\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n";
const std::string kStatePrelude = "#define FX_STATE 1\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n";
const std::string kPreMain =
    "\nvoid main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) ); }\n";
// Unlike the pre-pass, the state program clamps at 0 from below: a result of -2.0 is written as
// 0.0 here but stays -2.0 there.
const std::string kStateMain =
    "\nvoid main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) ); }\n";

// A text shorter than the prefix is no special case: compare takes what there is and finds it
// unequal.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The length is tested first because the subtraction is unsigned. For a text shorter than the
// suffix it would wrap to a huge position and compare would throw.
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// ---- generic inertia ----

struct InertiaCase
{
    const char* source;
    bool generic;
};

class NeedsGenericInertiaTest : public testing::TestWithParam<InertiaCase>
{
};

TEST_P(NeedsGenericInertiaTest, OnlyWhenTheEffectIgnoresBodyMotion)
{
    EXPECT_EQ(fx::NeedsGenericInertia(GetParam().source), GetParam().generic) << GetParam().source;
}

// The comment row expects false, so words in comments count as much as code. An effect that merely
// mentions inertia in lower case loses the generic version.
INSTANTIATE_TEST_SUITE_P(Cases, NeedsGenericInertiaTest,
                         testing::Values(InertiaCase{"", true}, InertiaCase{"vec2 v = bodyVel( uv );", false},
                                         InertiaCase{"vec2 v = bodyVelP( uv );", false},
                                         InertiaCase{"vec2 d = inertiaD( uv );", false},
                                         InertiaCase{"// no inertia here", false},
                                         // Case-sensitive: the Inertia uniform alone does not count.
                                         InertiaCase{"float k = Inertia;", true},
                                         InertiaCase{"vec2 v = BodyVel( uv );", true}));

// ---- main program ----

struct DefinesCase
{
    fx::MainDefines defines;
    // The define block without its final line break, which kFrameworkPrelude supplies.
    const char* expected;
};

class MainDefinesTest : public testing::TestWithParam<DefinesCase>
{
};

TEST_P(MainDefinesTest, OpenTheMainFragmentFollowedByThePrelude)
{
    const std::string text = fx::AssembleMainFragment(fxtest::kTinyEffect, GetParam().defines);
    // Shows only the opening of the text on failure, since the whole library follows it.
    EXPECT_TRUE(StartsWith(text, GetParam().expected + kFrameworkPrelude)) << text.substr(0, 300);
}

// The first and last rows are opposites, and neighbouring switches differ in both, so exchanging
// two neighbours in the output is caught.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainDefinesTest,
    testing::Values(
        DefinesCase{{true, false, true, false},
                    "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n#define FX_BRAND 0"},
        DefinesCase{{false, false, false, false},
                    "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n#define FX_BRAND 0"},
        DefinesCase{{true, true, true, true},
                    "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n#define FX_BRAND 1"},
        DefinesCase{{false, true, false, true},
                    "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n#define FX_BRAND 1"}));

// Defines and prelude, the guarded maths untouched, then library, effect and
// wrapper main rewritten as one text.
TEST(AssembleMainFragment, JoinsThePiecesInOrder)
{
    const std::string text = fx::AssembleMainFragment(fxtest::kTinyEffect, {true, false, true, false});
    // safe_math is joined outside SafeMathRewrite. Run through it, a call such as pow( in that
    // text would itself turn into fxPow(.
    const std::string head =
        "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n#define FX_BRAND 0" +
        kFrameworkPrelude + glsl::safe_math;
    const std::string expected = head + fx::SafeMathRewrite(fx::CommonLibraryText()) +
                                 "#line 100001 1\nvoid fxMainVyr() { fragColor = vec4( fxPow( fxUV.x, 2.0 ) ); }\n#line 200001 2\n" +
                                 fx::SafeMathRewrite(glsl::wrapper_main);
    EXPECT_EQ(text, expected);
}

TEST(AssembleMainFragment, RenamesOnlyTheFirstMainEvenInAComment)
{
    const std::string effect = "// void main() was here\nvoid main() { fragColor = vec4( 1.0 ); }\n";
    const std::string text = fx::AssembleMainFragment(effect, {true, false, true, false});
    // The rename takes the first match in the text without regard to comments, so the real main
    // keeps its name.
    EXPECT_NE(text.find("// void fxMainVyr() was here\nvoid main() { fragColor = vec4( 1.0 ); }\n"), std::string::npos);
    // The effect's main and the wrapper's: this program cannot link.
    EXPECT_EQ(Count(text, "void main()"), 2u);
}

TEST(AssembleMainFragment, WithoutAnEffectMainOnlyTheWrapperHasOne)
{
    const std::string text = fx::AssembleMainFragment("vec4 f() { return vec4( 0.0 ); }\n", {true, false, true, false});
    EXPECT_EQ(Count(text, "void main()"), 1u);
    // The wrapper calls a function that nothing defines, so this text would not compile; the test
    // is about the text alone.
    EXPECT_EQ(Count(text, "fxMainVyr()"), 1u); // the wrapper's call only
}

TEST(AssembleMainFragment, ReplacesEveryIuvOfTheEffectButNotOfTheWrapper)
{
    const std::string effect = "vec2 my_i_uv2 = i_uv;\nvoid main() { fragColor = vec4( i_uv, i_uvx.y, 1.0 ); }\n";
    const std::string text = fx::AssembleMainFragment(effect, {true, false, true, false});
    // The replacement is a plain text one without word boundaries: my_i_uv2 becomes my_fxUV2 and
    // i_uvx becomes fxUVx. SafeMathRewrite, by contrast, leaves longer names alone.
    EXPECT_NE(text.find("vec2 my_fxUV2 = fxUV;\nvoid fxMainVyr() { fragColor = vec4( fxUV, fxUVx.y, 1.0 ); }\n"),
              std::string::npos);
    EXPECT_TRUE(EndsWith(text, fx::SafeMathRewrite(glsl::wrapper_main)));
    // Proves that the wrapper does contain i_uv; without that, the check above could not show that
    // it was spared.
    EXPECT_NE(std::string(glsl::wrapper_main).find("i_uv / maxUV"), std::string::npos);
}

// ---- pre-pass and state programs ----

TEST(AssemblePreText, KeepsTheEffectMainAsAnUnusedFunction)
{
    const std::string text = fx::AssemblePreText(fxtest::kTinyEffect);
    // The effect's main is renamed because kPreMain brings the program's own, and two would clash.
    // Its i_uv stays as written, since only the main program redirects the coordinate to fxUV,
    // while pow is guarded here too.
    const std::string expected = kPrePrelude + glsl::safe_math + fx::SafeMathRewrite(fx::CommonLibraryText()) +
                                 "#line 100001 1\nvoid fxUnusedMainVyr() { fragColor = vec4( fxPow( i_uv.x, 2.0 ) ); }\n#line 200001 2\n" + kPreMain;
    EXPECT_EQ(text, expected);
}

TEST(AssembleStateText, KeepsTheEffectMainAsAnUnusedFunction)
{
    const std::string text = fx::AssembleStateText(fxtest::kTinyEffect);
    // Differs from the pre-pass text only in the prelude and the closing main.
    const std::string expected = kStatePrelude + glsl::safe_math + fx::SafeMathRewrite(fx::CommonLibraryText()) +
                                 "#line 100001 1\nvoid fxUnusedMainVyr() { fragColor = vec4( fxPow( i_uv.x, 2.0 ) ); }\n#line 200001 2\n" + kStateMain;
    EXPECT_EQ(text, expected);
}

TEST(AssemblePassTexts, HaveNoneOfTheMainProgramsPieces)
{
    for (const std::string& text : {fx::AssemblePreText(fxtest::kTinyEffect), fx::AssembleStateText(fxtest::kTinyEffect)})
    {
        // The whole text is searched, library included, so even an #if on one of these switches
        // would fail the test. fxUnusedMainVyr does not trip it, as it does not contain
        // "fxMainVyr".
        for (const char* piece : {"FX_GENERIC_INERTIA", "FX_MAKE_3D", "FX_MOTION_REVEAL", "FX_BRAND", "fxMainVyr",
                                  "inertiaField", "fxInertiaPre"})
            EXPECT_EQ(text.find(piece), std::string::npos) << piece;
        EXPECT_EQ(Count(text, "void main()"), 1u);
    }
}

// ---- the shader library ----

TEST(CommonLibraryText, KeepsItsBlocksInDependencyOrder)
{
    const std::string text = fx::CommonLibraryText();
    // GLSL needs a function declared before it is called, so a block moved ahead of its helpers
    // would break every program. Most landmarks carry the return type, so that they match the
    // definition and not a call.
    const std::vector<std::string> landmarks = {
        "VyrFX common",    "vec4 over(",         "end common",       "vec2 bodyVelP(",
        "vec2 inertiaP(",  "vec4 rimTube3(",     "vec4 make3DPM(",   "void hudOver(",
        "float brandW(",   "vec4 brandScreen(",
    };
    std::size_t previous = 0;
    for (const std::string& landmark : landmarks)
    {
        // Exactly one occurrence makes the position found below certain and rules out npos.
        ASSERT_EQ(Count(text, landmark), 1u) << landmark;
        const std::size_t at = text.find(landmark);
        // Strictly greater, also for the first landmark: it sits inside the opening comment, never
        // at position 0.
        EXPECT_GT(at, previous) << landmark;
        previous = at;
    }
    EXPECT_TRUE(StartsWith(text, "// ")) << "the common banner opens the library";
}

// ---- the effect ----

TEST(EffectSource, AssemblesWithTheSwitchesOfThisEffect)
{
    const std::string effect = fxtest::EffectSource();
    ASSERT_FALSE(effect.empty()) << "effect/vexlorimar.glsl not readable";
    EXPECT_TRUE(fx::NeedsGenericInertia(effect));
    // The rename takes the first match, so one single main in the effect, comments included,
    // guarantees that the right one is renamed.
    EXPECT_EQ(Count(effect, "void main()"), 1u);
    // The main of the pre-pass program calls fxPre with a vec2, so the effect has to define it
    // with this signature.
    EXPECT_EQ(Count(effect, "vec4 fxPre( vec2 uv )"), 1u);

    // Only the first switch is worked out from the effect's text; the other three are fixed here.
    const fx::MainDefines defines{fx::NeedsGenericInertia(effect), false, true, false};
    const std::string text = fx::AssembleMainFragment(effect, defines);
    EXPECT_TRUE(StartsWith(text, "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL "
                                 "1\n#define FX_BRAND 0\n"));
}

TEST(EffectSource, SetupReadsTheRiddenCoordinateOnlyInTheMainProgram)
{
    const std::string effect = fxtest::EffectSource();
    const std::string main = fx::AssembleMainFragment(effect, {true, false, true, false});
    const std::string pre = fx::AssemblePreText(effect);
    // The effect writes i_uv inside a macro, and the replacement reaches it there as well. One
    // SETUP line thus reads fxUV in the main program and the plain i_uv in the pre-pass.
    EXPECT_NE(main.find("#define SETUP vec2 uv = fxUV / maxUV;"), std::string::npos);
    EXPECT_NE(pre.find("#define SETUP vec2 uv = i_uv / maxUV;"), std::string::npos);
}

} // namespace
