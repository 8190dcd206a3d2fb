// The programs FXBase builds at GL initialisation, for effects configured in
// different ways, and what a broken effect text does.
#include "tests/framework/FrameDriver.h"
#include "tests/framework/GlTestContext.h"
#include "tests/framework/TestEffects.h"

#include "effect/TESK_Vexlorimar.h"
#include "ffgl/ProgramCache.h"
#include "framework/EffectFiles.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fx::test {
namespace {

using ffglex::ProgramCache;

class EffectPrograms : public InProcessGlTest {
protected:
    // Compiles caused by one GL initialisation of `effect`, which is then cleaned up.
    size_t CompilesOfInit(FXBase& effect, FFResult expected = FF_SUCCESS)
    {
        ProgramCache& cache = ProgramCache::Instance();
        const size_t entries = cache.EntryCount();
        const size_t compiles = cache.CompileCount();
        const FFGLViewportStruct viewport{ 0, 0, 64, 36 };
        EXPECT_EQ(effect.InitGL(&viewport), expected);
        const size_t made = cache.CompileCount() - compiles;
        effect.DeInitGL();
        EXPECT_EQ(cache.EntryCount(), entries) << "programs left in the cache";
        return made;
    }
};

TEST_F(EffectPrograms, MainPreAndStateProgramsCompileAndLink)
{
    TextEffect effect(kPlainEffect, { true, true, false, 0 });
    // main, mask, blur, motion field, state, pre, flow terms, physics, two stabilisers, inertia pre-filter
    EXPECT_EQ(CompilesOfInit(effect), 11u);
}

TEST_F(EffectPrograms, TheEffectItselfBuildsItsProgramTable)
{
    TESK_Vexlorimar effect;
    // main, mask, blur, motion field, pre, flow terms, physics, two stabilisers, inertia pre-filter
    EXPECT_EQ(CompilesOfInit(effect), 10u);
}

// What the effect hands the framework besides its parameters and its text:
// a pre-pass at half scale within one 1920 x 1080 frame of pixels, no studio
// 3D stage, Auto debris as the Viscous preset, the keyed figure as the body,
// and the framework's own groups, which its text leaves on.
TEST_F(EffectPrograms, TheEffectsConstructorSettings)
{
    TESK_Vexlorimar effect;
    EXPECT_TRUE(effect.PreEnabled());
    EXPECT_EQ(effect.PreScale(), 0.5f);
    EXPECT_EQ(effect.PrePixelBudget(), 2073600.0);
    EXPECT_EQ(effect.GetParam("Studio_3D"), nullptr);
    EXPECT_EQ(effect.AutoMaterial(), 4);
    ASSERT_NE(effect.GetParam("Scope"), nullptr);
    EXPECT_EQ(effect.GetParam("Scope")->GetValue(), 1.0f) << "the figure, not the full frame";
    EXPECT_TRUE(effect.GenericInertia());
    EXPECT_TRUE(effect.MotionControls());
    EXPECT_FALSE(effect.StateEnabled());
    EXPECT_EQ(effect.HistoryCount(), 0);
}

TEST_F(EffectPrograms, InertiaInACommentSwitchesGenericInertiaOff)
{
    TextEffect effect(std::string("// no inertia here\n") + kPlainEffect, {});
    EXPECT_FALSE(effect.GenericInertia());
    // main, mask, blur, motion field, flow terms, physics, two stabilisers: no pre-filter
    EXPECT_EQ(CompilesOfInit(effect), 8u);
}

TEST_F(EffectPrograms, AnEffectWithItsOwnMotionSensGetsNoMotionGroup)
{
    TextEffect effect(kPlainEffect, { false, false, true, 0 });
    EXPECT_FALSE(effect.MotionControls());
    EXPECT_EQ(effect.GetParam("Motion_Mode"), nullptr);
    EXPECT_EQ(effect.GetParam("Motion_Decay"), nullptr);
    EXPECT_FLOAT_EQ(effect.ParamValue("Motion_Sens", -1.0f), 0.25f);
    // main, mask, blur, flow terms, physics, two stabilisers, inertia pre-filter: no motion field
    EXPECT_EQ(CompilesOfInit(effect), 8u);
}

TEST_F(EffectPrograms, Make3DAddsStudio3DAndItsStageCompiles)
{
    TextEffect effect(kPlainEffect, { false, false, false, 0x101 });
    ASSERT_NE(effect.GetParam("Studio_3D"), nullptr);
    EXPECT_GT(CompilesOfInit(effect), 0u);
    TextEffect highByteOnly(kPlainEffect, { false, false, false, 0x100 });
    EXPECT_EQ(highByteOnly.GetParam("Studio_3D"), nullptr);
}

TEST_F(EffectPrograms, ABrokenEffectFailsGlInitialisationWithTheErrorOnDebuggerOutput)
{
    const char* noMain = "vec4 fxPre( vec2 uv ) { return vec4( 0.0 ); }\nvoid notMain() { fragColor = vec4( 1.0 ); }\n";
    const char* commentedMain = "// void main() comes below\nvoid main() { fragColor = vec4( 1.0 ); }\n"
                                "vec4 fxPre( vec2 uv ) { return vec4( 0.0 ); }\n";
    for (const char* source : { noMain, commentedMain }) {
        TextEffect effect(source, { true, false, false, 0 });
        testing::internal::CaptureStderr();
        EXPECT_EQ(CompilesOfInit(effect, FF_FAIL), 0u);
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find("Fragment Shader error: "), std::string::npos) << output;
    }
}

// Texts the build registers as files, as a plug-in's generated sources do.
const char kMissingSemicolon[] = "// line 1\nvoid main()\n{\n\tvec4 c = srcPM( i_uv / maxUV )\n\tfragColor = c;\n}\n";
const char kUnknownName[] = "// line 1\n\nvoid main()\n{\n\tfragColor = vec4( Tnit );\n}\n";
const char kLiveEmbedded[] = "void main() { fragColor = vec4( 0.25 ); }\n";
const fx::EffectFileRegistration kMissingSemicolonFile({ kMissingSemicolon, "semicolon.glsl", nullptr });
const fx::EffectFileRegistration kUnknownNameFile({ kUnknownName, "unknown.glsl", nullptr });
std::optional<std::string> ReadLiveText()
{
    return std::string("void main() { fragColor = vec4( 0.75 ); }\n");
}
const fx::EffectFileRegistration kLiveFile({ kLiveEmbedded, "live.glsl", ReadLiveText });

// The GL compiler's message names the author's file and the line of the
// mistake (a missing ';' shows on the line after it), not the line of the
// assembled program.
TEST_F(EffectPrograms, ACompileErrorNamesTheEffectsFileAndLine)
{
    struct Case {
        const char* source;
        const char* location;
    };
    for (const Case& c : { Case{ kMissingSemicolon, "semicolon.glsl:5" }, Case{ kUnknownName, "unknown.glsl:5" },
                           Case{ "void main() { fragColor = vec4( Tnit ); }\n", "effect GLSL:1" } }) {
        SCOPED_TRACE(c.location);
        TextEffect effect(c.source, {});
        testing::internal::CaptureStderr();
        CompilesOfInit(effect, FF_FAIL);
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find(c.location), std::string::npos) << output;
    }
}

// A development build's registration reads the file at construction; the
// embedded text only names it. Released registrations have no reader.
TEST_F(EffectPrograms, ADevelopmentRegistrationReadsTheFileInsteadOfTheEmbeddedText)
{
    TextEffect live(kLiveEmbedded, {});
    EXPECT_NE(live.GetFragmentShaderCode().find("vec4( 0.75 )"), std::string::npos);
    EXPECT_EQ(live.GetFragmentShaderCode().find("vec4( 0.25 )"), std::string::npos);
    EXPECT_EQ(live.GetFragmentSourceNames().at(1), "live.glsl");
    TextEffect released(kMissingSemicolon, {});
    EXPECT_NE(released.GetFragmentShaderCode().find("srcPM( fxUV / maxUV )\n"), std::string::npos);
}

TEST_F(EffectPrograms, ASecondGlInitialisationRebuildsEverythingAndTheBarCounterGoesOn)
{
    HostFrame host = HostFrame::Make(32, 18);
    TextEffect effect(kPlainEffect, { true, false, false, 0 });
    ASSERT_EQ(InitAt(effect, 32, 18), FF_SUCCESS);
    const float phases[] = { 0.9f, 0.1f, 0.95f, 0.05f }; // two bar lines
    for (float phase : phases) {
        effect.SetBeatInfo(120.0f, phase);
        ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    }
    EXPECT_EQ(effect.BarCounter(), 2.0f);
    effect.DeInitGL();
    EXPECT_EQ(effect.GetMainProgram(), 0u);
    EXPECT_EQ(effect.PreSize(), (Size{ 0, 0 }));

    EXPECT_EQ(CompilesOfInit(effect), 10u) << "every program of the table is built again";
    ASSERT_EQ(InitAt(effect, 32, 18), FF_SUCCESS);
    effect.SetBeatInfo(120.0f, 0.8f);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_EQ(effect.BarCounter(), 2.0f);
    EXPECT_GT(effect.PreSize().width, 0);
    effect.SetBeatInfo(120.0f, 0.1f);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_EQ(effect.BarCounter(), 3.0f);
    effect.DeInitGL();
}

} // namespace
} // namespace fx::test
