// The debris on the moving synthetic performer, through plugMain.
#include "tests/effect/LookFixture.h"

#include "tools/imageio/SyntheticPerformer.h"

namespace fx::test {
namespace {

std::vector<std::vector<std::uint8_t>> PerformerFrames(int width, int height, int count)
{
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(imageio::SyntheticPerformer(width, height, 2.0 + i / 30.0, 7));
    return frames;
}

TEST_F(LookTest, AutoMaterialIsViscousInThisEffect)
{
    const auto frames = PerformerFrames(kWidth, kHeight, 20);
    FFInstanceID viscous = Host().InstantiateGl(Viewport(kWidth, kHeight));
    ASSERT_NE(viscous, nullptr);
    ASSERT_EQ(Host().SetParameter(instance, ParameterIndex("Material"), 1.0f), FF_SUCCESS); // "Auto"
    ASSERT_EQ(Host().SetParameter(viscous, ParameterIndex("Material"), 6.0f), FF_SUCCESS);  // "Viscous"
    for (FFInstanceID target : { instance, viscous })
        ASSERT_EQ(Host().SetParameter(target, ParameterIndex("Debris"), 1.0f), FF_SUCCESS);

    const Picture autoPicture = RenderSequence(instance, frames, 2.0);
    const Picture viscousPicture = RenderSequence(viscous, frames, 2.0);
    EXPECT_EQ(Host().DeinstantiateGl(viscous), FF_SUCCESS);
    EXPECT_EQ(autoPicture.rgba, viscousPicture.rgba);
}

} // namespace
} // namespace fx::test
