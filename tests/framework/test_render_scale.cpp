// The main pass at a reduced render size: pooled scaled target, blit, and the
// fall-backs to full size.
#include "tests/framework/FrameDriver.h"
#include "tests/framework/GlTestContext.h"
#include "tests/framework/TestEffects.h"

#include "ffgl/ProgramCache.h"
#include "targets/TargetPool.h"

namespace fx::test {
namespace {


// Whole frames are drawn at a chosen Render_Scale, then the size used, the pool's entries and the
// host's pixels are checked. A reduced frame goes into a target borrowed from the pool and is
// copied to the host's output by a separate copy program; a full-size frame goes straight to the
// host and reports a scaled size of 0 x 0. The pool is shared between effects, so the tests
// compare its entry count with one read beforehand. DeInitGL must run before the final count, as
// it gives the target back.
class RenderScaleTest : public InProcessGlTest {
protected:
    // The parameter is found by name, so the tests do not depend on its index. The value is an
    // option number, not a factor: 0 is Auto, 1 full size and 3 half size.
    static void SetScale(TextEffect& effect, float option)
    {
        const auto& params = effect.GetParams();
        for (FFUInt32 i = 0; i < params.size(); ++i) {
            if (params[i]->GetName() == "Render_Scale") {
                ASSERT_EQ(effect.SetFloatParameter(i, option), FF_SUCCESS);
            }
        }
    }
};

TEST_F(RenderScaleTest, HalfScaleDrawsIntoAPooledTargetAndFullDrawsStraight)
{
    HostFrame host = HostFrame::Make(1920, 1080);
    TextEffect effect(kPlainEffect, {});
    ASSERT_EQ(InitAt(effect, 1920, 1080), FF_SUCCESS);
    // Read after InitAt, so that the one extra entry below can only come from the first scaled
    // frame.
    const size_t poolBefore = pool::EntryCount();

    SetScale(effect, 3.0f); // "50%"
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_EQ(effect.ScaledSize(), (Size{ 960, 540 }));
    ASSERT_NE(effect.ScaledTarget(), nullptr);
    EXPECT_EQ(effect.ScaledTarget()->Width(), 960);
    EXPECT_EQ(pool::EntryCount(), poolBefore + 1);
    // The blit covered the host's output with the effect's picture (input x Amount).
    const auto pixels = host.output.ReadRgba8();
    // Opposite corners are read because a copy still using the 960 x 540 viewport would fill the
    // lower left and miss this far corner.
    EXPECT_NEAR(host::PixelAt(pixels, 1920, 1919, 1079)[0], 100, 2);
    EXPECT_NEAR(host::PixelAt(pixels, 1920, 0, 0)[3], 128, 2);

    SetScale(effect, 1.0f); // "Full"
    // Without this clear, the half-size frame's picture would still be there and the pixel check
    // below would pass even if nothing was drawn.
    host.output.Clear(0, 0, 0, 0);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_EQ(effect.ScaledSize(), (Size{ 0, 0 }));
    EXPECT_NE(effect.ScaledTarget(), nullptr) << "the slot keeps its entry until a scale needs another size";
    EXPECT_NEAR(host::PixelAt(host.output.ReadRgba8(), 1920, 960, 540)[0], 100, 2);

    SetScale(effect, 0.0f); // Auto at 1920 x 1080 is full size
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_EQ(effect.ScaledSize(), (Size{ 0, 0 }));

    effect.DeInitGL();
    EXPECT_EQ(pool::EntryCount(), poolBefore);
}

TEST_F(RenderScaleTest, TwoInstancesAtOneSizeShareOnePoolEntry)
{
    HostFrame host = HostFrame::Make(320, 180);
    TextEffect first(kPlainEffect, {});
    TextEffect second(kPlainEffect, {});
    ASSERT_EQ(InitAt(first, 320, 180), FF_SUCCESS);
    ASSERT_EQ(InitAt(second, 320, 180), FF_SUCCESS);
    SetScale(first, 3.0f);
    SetScale(second, 3.0f);
    const size_t poolBefore = pool::EntryCount();
    ASSERT_EQ(host.Process(first), FF_SUCCESS);
    ASSERT_EQ(host.Process(second), FF_SUCCESS);
    ASSERT_NE(first.ScaledTarget(), nullptr);
    EXPECT_EQ(first.ScaledTarget(), second.ScaledTarget());
    EXPECT_EQ(pool::ReferenceCount(first.ScaledTarget()), 2);
    EXPECT_EQ(pool::EntryCount(), poolBefore + 1);

    // This pointer stays valid after the first clean-up only because the second effect still holds
    // a reference. It must not be used once that one is cleaned up too, so the last check reads
    // just the entry count.
    const RenderTarget* shared = second.ScaledTarget();
    first.DeInitGL();
    EXPECT_EQ(pool::ReferenceCount(shared), 1);
    EXPECT_TRUE(shared->Exists());
    ASSERT_EQ(host.Process(second), FF_SUCCESS);
    second.DeInitGL();
    EXPECT_EQ(pool::EntryCount(), poolBefore);
}

class BrokenCopyEffect : public TextEffect {
public:
    BrokenCopyEffect()
        : TextEffect(kPlainEffect, {})
    {
        // Set in the constructor, so the broken source is in place before InitGL. InitGL still
        // succeeds, since the copy program is first built when a scaled frame needs it.
        SetCopyFragmentSource("#version 410 core\nthis does not compile\n");
    }
};

TEST_F(RenderScaleTest, ACopyProgramThatWillNotBuildFallsBackToFullSizeUntilTheCleanUp)
{
    HostFrame host = HostFrame::Make(64, 36);
    BrokenCopyEffect effect;
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    SetScale(effect, 3.0f);

    // Capturing starts after InitAt, so the errors counted come from the two frames alone.
    testing::internal::CaptureStderr();
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(effect.ScaledSize(), (Size{ 0, 0 }));
    // The effect must not hold on to a pooled target that it has no program to copy from.
    EXPECT_EQ(effect.ScaledTarget(), nullptr);
    // Tried once, not again on the second frame.
    size_t count = 0;
    for (size_t at = errors.find("Fragment Shader error: "); at != std::string::npos;
         at = errors.find("Fragment Shader error: ", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << errors;
    // Full size, straight into the host's framebuffer.
    EXPECT_NEAR(host::PixelAt(host.output.ReadRgba8(), 64, 10, 10)[0], 100, 2);

    effect.DeInitGL();
    // Render_Scale is not set again: the test relies on the 50% surviving the clean-up, since Auto
    // at 64 x 36 is full size and would never build the copy program.
    ASSERT_EQ(InitAt(effect, 64, 36), FF_SUCCESS);
    testing::internal::CaptureStderr();
    ASSERT_EQ(host.Process(effect), FF_SUCCESS);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Fragment Shader error: "), std::string::npos)
        << "the clean-up gives the copy program another try";
    effect.DeInitGL();
}

} // namespace
} // namespace fx::test
