// The example plug-ins as a host sees them: every one under examples/ loaded
// through plugMain, with its identity, its GL life repeated fifty times, the
// GL state it hands back and hostile values; and the look each framework
// facility gives the example built on it.
#include "host/GlContext.h"
#include "host/GlObjectCensus.h"
#include "host/GlStateSnapshot.h"
#include "host/GlTestKit.h"
#include "host/HostPlugin.h"
#include "host/PluginLibrary.h"

#include "ExamplePlugins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace fx::test {
namespace {

// The examples whose looks are tested below, by target name; an example
// missing from the build fails those tests instead of dropping out of them.
Example Named(const char* target)
{
    for (const Example& example : kExamples)
        if (std::string(example.target) == target)
            return example;
    return { target, "", "", "" };
}

// Each library is loaded once per process and stays loaded, as a host keeps it.
const host::HostPlugin& Host(const Example& example)
{
    static std::map<std::string, std::pair<std::unique_ptr<host::PluginLibrary>, std::unique_ptr<host::HostPlugin>>> loaded;
    auto& entry = loaded[example.path];
    if (!entry.first) {
        std::string error;
        entry.first = host::PluginLibrary::Load(example.path, error);
        if (!entry.first) {
            ADD_FAILURE() << "cannot load " << example.path << ": " << error;
            std::abort();
        }
        entry.second = std::make_unique<host::HostPlugin>(*entry.first);
    }
    return *entry.second;
}

std::optional<FFUInt32> ParameterIndex(const host::HostPlugin& plugin, const std::string& name)
{
    for (FFUInt32 i = 0; i < plugin.GetParameterCount() && i < 64; ++i)
        if (plugin.GetParameterName(i) == name)
            return i;
    return std::nullopt;
}

class ExamplePlugin : public ::testing::TestWithParam<Example> {
protected:
    static void SetUpTestSuite()
    {
        if (Context())
            return;
        std::string error;
        Context() = host::CreateHeadlessGlContext(error);
        ASSERT_TRUE(Context()) << "no GL context: " << error;
    }
    void SetUp() override
    {
        ASSERT_TRUE(Context() && Context()->MakeCurrent());
    }
    static std::unique_ptr<host::GlContext>& Context()
    {
        static std::unique_ptr<host::GlContext> context;
        return context;
    }
    const host::HostPlugin& Plugin() const { return Host(GetParam()); }
    void Set(FFInstanceID instance, const std::string& name, float value) const
    {
        const auto index = ParameterIndex(Plugin(), name);
        ASSERT_TRUE(index) << "no parameter " << name;
        ASSERT_EQ(Plugin().SetParameter(instance, *index, value), FF_SUCCESS) << name;
    }
};

TEST_P(ExamplePlugin, HasItsOwnIdentity)
{
    const auto info = Plugin().GetInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->uniqueId, GetParam().id);
    EXPECT_EQ(info->name, GetParam().pluginName);
    EXPECT_EQ(info->raw.PluginType, FF_EFFECT);
    // Built on the framework: its parameters follow the effect's own.
    EXPECT_TRUE(ParameterIndex(Plugin(), "Render_Scale"));
}

TEST_P(ExamplePlugin, FiftyInstancesComeAndGoWithoutLeavingGlObjects)
{
    auto input = host::GlTexture::CreateRgba8(32, 18, host::SolidPixels(32, 18, { 200, 100, 50, 255 }));
    auto output = host::GlFramebuffer::Create(32, 18);
    ASSERT_TRUE(input.Valid() && output.Valid());
    const host::GlObjectCensus before = host::TakeGlObjectCensus();
    for (int cycle = 0; cycle < 50; ++cycle) {
        FFInstanceID instance = Plugin().InstantiateGl({ 0, 0, 32, 18 });
        ASSERT_NE(instance, nullptr) << "cycle " << cycle;
        // One frame makes the effect's memory (history slots, state pair) and uses it.
        Plugin().SetTime(instance, 1.0);
        output.Bind();
        ASSERT_EQ(Plugin().ProcessOpenGl(instance, input.Describe(), output.Fbo()), FF_SUCCESS) << "cycle " << cycle;
        ASSERT_EQ(Plugin().DeinstantiateGl(instance), FF_SUCCESS) << "cycle " << cycle;
    }
    const host::GlObjectCensus after = host::TakeGlObjectCensus();
    EXPECT_EQ(after, before) << "before: " << before.ToString() << "\nafter:  " << after.ToString();
}

TEST_P(ExamplePlugin, HandsBackTheGlStateAtFullAndHalfScaleAndWithBadValues)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    auto input = host::GlTexture::CreateRgba8(48, 27, host::SolidPixels(48, 27, { 180, 90, 40, 255 }), 64, 32);
    auto output = host::GlFramebuffer::Create(96, 54);
    ASSERT_TRUE(input.Valid() && output.Valid());
    const FFGLViewportStruct viewport{ 16, 9, 64, 36 };
    FFInstanceID instance = Plugin().InstantiateGl(viewport);
    ASSERT_NE(instance, nullptr);
    output.Bind();
    glViewport(16, 9, 64, 36);

    // Render_Scale: Full, then 50 %; then every parameter at hostile values,
    // on a host clock that jumps, runs backwards and turns into NaN.
    struct Round {
        float value; // for every parameter when not 0 / 3 of Render_Scale
        double time;
    };
    const Round rounds[] = { { 1.0f, 1.0 }, { 3.0f, 1.05 }, { kNaN, 1.1 }, { kInf, 5.0 }, { -kInf, 2.0 },
                             { 1e30f, kNaN }, { -1e30f, 1e300 }, { 0.0f, -3.0 } };
    for (std::size_t r = 0; r < std::size(rounds); ++r) {
        if (r < 2) {
            Set(instance, "Render_Scale", rounds[r].value);
        } else {
            for (FFUInt32 i = 0; i < Plugin().GetParameterCount() && i < 64; ++i)
                Plugin().SetParameter(instance, i, rounds[r].value);
        }
        Plugin().SetTime(instance, rounds[r].time);
        const host::GlStateSnapshot before = host::CaptureGlState();
        ASSERT_EQ(Plugin().ProcessOpenGl(instance, input.Describe(), output.Fbo()), FF_SUCCESS) << "round " << r;
        const host::GlStateSnapshot after = host::CaptureGlState();
        for (const std::string& change : host::DescribeGlStateChanges(before, after))
            if (change.rfind("GL_COLOR_CLEAR_VALUE", 0) != 0)
                ADD_FAILURE() << "round " << r << ": " << change;
    }
    EXPECT_EQ(Plugin().DeinstantiateGl(instance), FF_SUCCESS);
}

// In a float framebuffer nothing hides a bad value: each parameter in turn
// at NaN, at infinity and far out of range must still give finite, valid
// premultiplied colour.
TEST_P(ExamplePlugin, DrawsValidPremultipliedColourWhateverAParameterHolds)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    auto input = host::GlTexture::CreateRgba8(32, 18, host::SolidPixels(32, 18, { 180, 90, 40, 255 }));
    auto output = host::GlFramebuffer::Create(32, 18, GL_RGBA16F);
    ASSERT_TRUE(input.Valid() && output.Valid());
    FFInstanceID instance = Plugin().InstantiateGl({ 0, 0, 32, 18 });
    ASSERT_NE(instance, nullptr);
    for (FFUInt32 i = 0; i < Plugin().GetParameterCount() && i < 64; ++i) {
        const std::optional<float> before = Plugin().GetParameter(instance, i);
        if (!before)
            continue;
        for (const float value : { kNaN, kInf, -1e30f }) {
            Plugin().SetParameter(instance, i, value);
            Plugin().SetTime(instance, 1.0 + 0.04 * i);
            output.Bind();
            glViewport(0, 0, 32, 18);
            ASSERT_EQ(Plugin().ProcessOpenGl(instance, input.Describe(), output.Fbo()), FF_SUCCESS);
            const std::vector<float> pixels = output.ReadRgbaFloat();
            for (std::size_t p = 0; p < pixels.size(); p += 4) {
                const float a = pixels[p + 3];
                bool valid = std::isfinite(a) && a >= 0.0f && a <= 1.0f;
                for (int c = 0; c < 3; ++c)
                    valid = valid && std::isfinite(pixels[p + c]) && pixels[p + c] >= 0.0f && pixels[p + c] <= a + 1e-3f;
                ASSERT_TRUE(valid) << Plugin().GetParameterName(i).value_or("?") << " = " << value << ": pixel " << p / 4 << " is ("
                                   << pixels[p] << ", " << pixels[p + 1] << ", " << pixels[p + 2] << ", " << a << ")";
            }
        }
        Plugin().SetParameter(instance, i, *before);
    }
    EXPECT_EQ(Plugin().DeinstantiateGl(instance), FF_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePlugin, ::testing::ValuesIn(kExamples),
                         [](const auto& testInfo) { return std::string(testInfo.param.target); });

// The looks: a figure in the left half for one frame, then an empty input.
class ExampleLook : public ExamplePlugin {
protected:
    static constexpr int kW = 64, kH = 36;

    void SetUp() override
    {
        ExamplePlugin::SetUp();
        ASSERT_NE(*GetParam().path, '\0') << GetParam().target << " is not among the example plug-ins of the build";
        std::vector<std::uint8_t> figure(static_cast<std::size_t>(kW * kH * 4), 0);
        for (int y = 8; y < 28; ++y)
            for (int x = 12; x < 24; ++x)
                for (int c = 0; c < 4; ++c)
                    figure[static_cast<std::size_t>((y * kW + x) * 4 + c)] = c == 0 || c == 3 ? 255 : 40;
        figure_ = host::GlTexture::CreateRgba8(kW, kH, figure);
        empty_ = host::GlTexture::CreateRgba8(kW, kH, host::SolidPixels(kW, kH, { 0, 0, 0, 0 }));
        output_ = host::GlFramebuffer::Create(kW, kH);
        instance_ = Plugin().InstantiateGl({ 0, 0, kW, kH });
        ASSERT_NE(instance_, nullptr);
        Set(instance_, "Edge_Smooth", 0.0f);
    }
    void TearDown() override
    {
        if (instance_)
            Plugin().DeinstantiateGl(instance_);
    }
    std::vector<std::uint8_t> Frame(const host::GlTexture& input, double t)
    {
        Plugin().SetTime(instance_, t);
        output_.Bind();
        output_.Clear(0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(Plugin().ProcessOpenGl(instance_, input.Describe(), output_.Fbo()), FF_SUCCESS);
        return output_.ReadRgba8();
    }
    int Alpha(const std::vector<std::uint8_t>& pixels, int x, int y) const { return host::PixelAt(pixels, kW, x, y)[3]; }

    host::GlTexture figure_, empty_;
    host::GlFramebuffer output_;
    FFInstanceID instance_ = nullptr;
};

TEST_P(ExampleLook, KeepsWhatHasGone)
{
    const std::string name = GetParam().target;
    if (name == "VyrPoster")
        GTEST_SKIP() << "no memory";
    Frame(figure_, 10.0);
    // The figure has left: the echo shows where it was, the trail's smoke lingers.
    const auto later = Frame(empty_, 10.2);
    EXPECT_GT(Alpha(later, 18, 18), 40) << "where the figure was";
    EXPECT_EQ(Alpha(later, 50, 18), 0) << "where it never was";
    if (name == "VyrTrail") {
        const auto fainter = Frame(empty_, 10.4);
        EXPECT_LT(Alpha(fainter, 18, 18), Alpha(later, 18, 18)) << "the smoke fades";
    }
    // Mix 0: the input alone, and the input is empty.
    Set(instance_, "Mix", 0.0f);
    EXPECT_EQ(Alpha(Frame(empty_, 10.3), 18, 18), 0);
}

TEST_P(ExampleLook, StudioThreeDLightsTheBodyAndCastsAShadow)
{
    if (std::string(GetParam().target) != "VyrPoster") {
        EXPECT_FALSE(ParameterIndex(Plugin(), "Studio_3D")) << "only an effect built with make3D has Studio_3D";
        return;
    }
    for (double t : { 10.0, 10.05, 10.1 })
        Frame(figure_, t);
    const auto flat = Frame(figure_, 10.15);
    Set(instance_, "Studio_3D", 1.0f);
    const auto lit = Frame(figure_, 10.2);
    // Below and to the right of the figure (y up) lies its shadow; flat has none.
    EXPECT_EQ(Alpha(flat, 25, 6), 0);
    EXPECT_GT(Alpha(lit, 25, 6), 5);
    EXPECT_NE(host::PixelAt(flat, kW, 18, 18), host::PixelAt(lit, kW, 18, 18)) << "the body is lit";
}

const Example kLookExamples[] = { Named("VyrEcho"), Named("VyrTrail"), Named("VyrPoster") };

INSTANTIATE_TEST_SUITE_P(Examples, ExampleLook, ::testing::ValuesIn(kLookExamples),
                         [](const auto& testInfo) { return std::string(testInfo.param.target); });

} // namespace
} // namespace fx::test
