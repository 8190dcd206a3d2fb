// Programs are shared between instances of one GL context, never between
// contexts, and deleted with their last user.
#include "tests/framework/FrameDriver.h"
#include "tests/framework/GlTestContext.h"

#include "effect/TESK_Vexlorimar.h"
#include "ffgl/ProgramCache.h"
#include "ffgl/Shader.h"
#include "FrameworkShaders.h"

#include <cmath>
#include <memory>
#include <string>

namespace fx::test {
namespace {

using ffglex::ProgramCache;

class ProgramCacheTest : public InProcessGlTest {};

std::unique_ptr<TESK_Vexlorimar> MakeInitialised()
{
    auto effect = std::make_unique<TESK_Vexlorimar>();
    const FFGLViewportStruct viewport{ 0, 0, 64, 36 };
    EXPECT_EQ(effect->InitGL(&viewport), FF_SUCCESS);
    return effect;
}

TEST_F(ProgramCacheTest, InstancesOfOneContextShareProgramsUntilTheLastUserGoes)
{
    ProgramCache& cache = ProgramCache::Instance();
    const auto context = platform::CurrentGlContext();
    const size_t entriesBefore = cache.EntryCount();
    const size_t compilesBefore = cache.CompileCount();

    auto first = MakeInitialised();
    const size_t compilesForOne = cache.CompileCount() - compilesBefore;
    // Main, pre, mask, blur, motion field, flow terms, physics, two stabilisers, inertia pre-filter.
    EXPECT_EQ(compilesForOne, 10u);
    const GLuint mainProgram = first->GetMainProgram();
    ASSERT_NE(mainProgram, 0u);

    auto second = MakeInitialised();
    EXPECT_EQ(cache.CompileCount() - compilesBefore, compilesForOne) << "the second instance compiled again";
    EXPECT_EQ(second->GetMainProgram(), mainProgram);
    EXPECT_EQ(cache.UseCount(context, mainProgram), 2);

    first->DeInitGL();
    first.reset();
    EXPECT_TRUE(glIsProgram(mainProgram));
    EXPECT_EQ(cache.UseCount(context, mainProgram), 1);
    EXPECT_EQ(cache.EntryCount() - entriesBefore, compilesForOne);

    second->DeInitGL();
    second.reset();
    EXPECT_FALSE(glIsProgram(mainProgram));
    EXPECT_EQ(cache.EntryCount(), entriesBefore);
}

TEST_F(ProgramCacheTest, TwoContextsNeverShareAProgram)
{
    ProgramCache& cache = ProgramCache::Instance();
    const size_t compilesBefore = cache.CompileCount();
    auto here = MakeInitialised();
    const size_t compilesForOne = cache.CompileCount() - compilesBefore;

    std::string error;
    auto other = host::CreateHeadlessGlContext(error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->MakeCurrent());
    auto there = MakeInitialised();
    EXPECT_EQ(cache.CompileCount() - compilesBefore, 2 * compilesForOne);
    EXPECT_EQ(cache.UseCount(platform::CurrentGlContext(), there->GetMainProgram()), 1);
    there->DeInitGL();

    ASSERT_TRUE(Context().MakeCurrent());
    EXPECT_EQ(cache.UseCount(platform::CurrentGlContext(), here->GetMainProgram()), 1);
    here->DeInitGL();
}

// The main program follows the frame's switches; a set of switches met again
// takes its program back from the cache, and clean-up leaves nothing behind.
TEST_F(ProgramCacheTest, MainProgramOfEachSetOfSwitchesIsCompiledOnceAndReleasedWithTheEffect)
{
    ProgramCache& cache = ProgramCache::Instance();
    const size_t entriesBefore = cache.EntryCount();
    auto effect = MakeInitialised();
    const HostFrame frame = HostFrame::Make(64, 36);

    ASSERT_EQ(frame.Process(*effect), FF_SUCCESS);
    const GLuint volumeOff = effect->GetMainProgram();
    SetParam(*effect, "Volume_3D", 0.6f);
    ASSERT_EQ(frame.Process(*effect), FF_SUCCESS);
    const GLuint volumeOn = effect->GetMainProgram();
    EXPECT_NE(volumeOn, volumeOff);

    const size_t compiles = cache.CompileCount();
    SetParam(*effect, "Volume_3D", 0.0f);
    ASSERT_EQ(frame.Process(*effect), FF_SUCCESS);
    EXPECT_EQ(effect->GetMainProgram(), volumeOff);
    SetParam(*effect, "Volume_3D", 0.6f);
    ASSERT_EQ(frame.Process(*effect), FF_SUCCESS);
    EXPECT_EQ(effect->GetMainProgram(), volumeOn);
    EXPECT_EQ(cache.CompileCount(), compiles) << "a set of switches met before was compiled again";

    effect->DeInitGL();
    EXPECT_FALSE(glIsProgram(volumeOff));
    EXPECT_FALSE(glIsProgram(volumeOn));
    EXPECT_EQ(cache.EntryCount(), entriesBefore);
}

// A program remembers its uniforms' values, and only values that change are
// set again: the record of what was set belongs to the program, which every
// holder shares, or one holder would skip a value the other overwrote.
TEST_F(ProgramCacheTest, HoldersOfOneProgramSeeEachOthersUniformValues)
{
    const std::string fragment = "uniform float level;\nout vec4 fragColor;\nvoid main() { fragColor = vec4( level ); }\n";
    const std::string vertex = glsl::passthrough_vs;
    ffglex::FFGLShader first, second;
    ASSERT_TRUE(first.Compile(vertex, "#version 410 core\n" + fragment));
    ASSERT_TRUE(second.Compile(vertex, "#version 410 core\n" + fragment));
    ASSERT_EQ(first.GetGLID(), second.GetGLID());
    const GLint location = first.FindUniform("level");
    ASSERT_GE(location, 0);
    auto held = [&] {
        GLfloat value = -1.0f;
        glGetUniformfv(first.GetGLID(), location, &value);
        return value;
    };

    first.Set("level", 0.25f);
    second.Set("level", 0.5f);
    first.Set("level", 0.25f);
    EXPECT_EQ(held(), 0.25f);
    second.Set("level", 0.5f);
    EXPECT_EQ(held(), 0.5f);
    // A negative zero is another value than zero.
    first.Set("level", 0.0f);
    first.Set("level", -0.0f);
    EXPECT_TRUE(std::signbit(held()));

    first.FreeGLResources();
    second.FreeGLResources();
}

} // namespace
} // namespace fx::test
