// Whole frames of an effect built on FXBase: the analysis passes at their
// places in the frame, with their warm-ups, restarts and frame step, and the
// inertia ride of the wrapper main. A probe effect draws what the analysis
// left in its textures, so the host's output shows it.
#include "framework/FXBase.h"
#include "tests/passes/PassTestKit.h"
#include "tests/passes/Reference.h"

#include <algorithm>
#include <cmath>

namespace fx::test {
namespace {

// Probe 0: (frame input alpha, mask r, mask luma, raw motion); 1: the physics
// field; 2: how far the inertia ride moved the effect's coordinate, in uv;
// 3: a flat colour.
const char kProbeSource[] = R"(
void main()
{
	int probe = int( Probe + 0.5 );
	vec2 p = fxUV0 / maxUV;
	if( probe == 0 )
		fragColor = vec4( texture( inputTexture, fxUV0 ).a, texture( maskField, p ).r, texture( maskField, p ).a,
		                  texture( motionField, p ).g );
	else if( probe == 1 )
		fragColor = texture( physField, p );
	else if( probe == 2 )
		fragColor = vec4( ( fxUV0 - i_uv ) / maxUV, 0.0, 1.0 );
	else
		fragColor = vec4( 0.2, 0.4, 0.6, 1.0 );
}
)";

enum Probe { kAnalysis = 0, kPhysics = 1, kRide = 2, kFlat = 3 };

class ProbeEffect : public FXBase {
public:
    ProbeEffect()
    {
        AddParam(ffglqs::ParamRange::Create("Probe", 0.0f, { 0.0f, 3.0f }));
        setup(kProbeSource, 0, 0, 0);
    }
};

// One effect instance as a host drives it: its own output framebuffer and
// clock, fed one picture per frame.
class Host {
public:
    Host(int width, int height, Probe probe) : width_(width), height_(height)
    {
        const FFGLViewportStruct viewport{ 0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height) };
        EXPECT_EQ(effect_.InitGL(&viewport), FF_SUCCESS);
        Set("Probe", static_cast<float>(probe));
        Set("Render_Scale", 1.0f); // "Full": the main pass draws straight into the output
        output_ = host::GlFramebuffer::Create(width, height, GL_RGBA32F);
        EXPECT_TRUE(output_.Valid());
    }
    ~Host() { effect_.DeInitGL(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void Set(const char* name, float value)
    {
        const auto& params = effect_.GetParams();
        for (std::size_t i = 0; i < params.size(); ++i)
            if (params[i]->GetName() == name) {
                effect_.SetFloatParameter(static_cast<FFUInt32>(i), value);
                return;
            }
        ADD_FAILURE() << "no parameter " << name;
    }

    // The host's output becomes this size; the plug-in hears of it too.
    void Resize(int width, int height)
    {
        width_ = width;
        height_ = height;
        const FFGLViewportStruct viewport{ 0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height) };
        effect_.Resize(&viewport);
        output_ = host::GlFramebuffer::Create(width, height, GL_RGBA32F);
    }
    // A host output of another size than the plug-in viewport.
    void SetOutputSize(int width, int height)
    {
        width_ = width;
        height_ = height;
        output_ = host::GlFramebuffer::Create(width, height, GL_RGBA32F);
    }

    void Frame(const FloatImage& picture, double dt)
    {
        host::GlTexture input = MakeInput(picture);
        ASSERT_TRUE(input.Valid());
        time_ += dt;
        effect_.SetTime(time_);
        FFGLTextureStruct description = input.Describe();
        FFGLTextureStruct* inputs[] = { &description };
        ProcessOpenGLStruct frame{ 1, inputs, output_.Fbo() };
        output_.Bind();
        ASSERT_EQ(effect_.ProcessOpenGL(&frame), FF_SUCCESS);
    }

    Rgba Centre() const { return ReadFramebuffer(output_.Fbo(), width_ / 2, height_ / 2, 1, 1).At(0, 0); }
    FloatImage Row(int y) const { return ReadFramebuffer(output_.Fbo(), 0, y, width_, 1); }
    FloatImage Output() const { return ReadFramebuffer(output_.Fbo(), 0, 0, width_, height_); }

private:
    ProbeEffect effect_;
    host::GlFramebuffer output_;
    int width_, height_;
    double time_ = 10.0;
};

class AnalysisFramesGLTest : public InProcessGlTest {};

constexpr double k60 = 1.0 / 60.0;
constexpr double k30 = 1.0 / 30.0;
constexpr float kByte = 1.0f / 255.0f;

// A uniform picture: grey level and alpha in whole bytes.
FloatImage Uniform(int width, int height, int grey, int alpha)
{
    const float a = static_cast<float>(alpha) * kByte;
    const float g = static_cast<float>(grey) * kByte * a;
    return FloatImage(width, height, { g, g, g, a });
}

// The alpha stabiliser on one uniform pixel, for a flicker below 0.1.
float Stabilised(float remembered, float input, double amin)
{
    return std::round(ref::Mix(remembered, input, static_cast<float>(amin)) * 255.0f) * kByte;
}

double Amin(double dt)
{
    return 1.0 - ref::PerFrame(0.72, dt); // Edge_Smooth at its default 0.8
}

TEST_F(AnalysisFramesGLTest, TheFirstTwoFramesPassTheInputThroughThenSmoothingStarts)
{
    Host host(480, 16, kAnalysis);
    // Alpha flickers by 22/255, the colour jumps between bright and dark.
    const int alphas[] = { 128, 150, 128, 150 };
    const int greys[] = { 220, 40, 220, 40 };
    Rgba previous{};
    for (int frame = 0; frame < 4; ++frame) {
        host.Frame(Uniform(480, 16, greys[frame], alphas[frame]), k60);
        const Rgba out = host.Centre();
        const float input = static_cast<float>(alphas[frame]) * kByte;
        if (frame < 2) {
            EXPECT_NEAR(out[0], input, 0.5f * kByte) << "stabiliser warming up, frame " << frame;
            EXPECT_NEAR(out[1], out[0], 1e-3f) << "mask field warming up, frame " << frame;
            EXPECT_EQ(out[3], 0.0f) << "motion warming up, frame " << frame;
        } else {
            EXPECT_NEAR(out[0], Stabilised(previous[0], input, Amin(k60)), 1.01f * kByte) << "frame " << frame;
            const float change = out[0] - previous[1];
            const float k = ref::Clamp01(static_cast<float>(Amin(k60)) + ref::Smoothstep(0.06f, 0.35f, std::fabs(change)));
            EXPECT_NEAR(out[1], previous[1] + change * k, 1e-3f) << "mask field smoothed, frame " << frame;
            EXPECT_NEAR(out[3], 1.0f, 1e-3f) << "the colour jump is motion, frame " << frame;
        }
        previous = out;
    }
}

TEST_F(AnalysisFramesGLTest, AFrameWithoutStabilisationRestartsItsWarmUp)
{
    Host host(480, 16, kAnalysis);
    for (int frame = 0; frame < 4; ++frame)
        host.Frame(Uniform(480, 16, 200, frame % 2 ? 150 : 128), k60);

    host.Set("Edge_Smooth", 0.0f);
    host.Frame(Uniform(480, 16, 200, 128), k60);
    EXPECT_NEAR(host.Centre()[0], 128.0f * kByte, 0.5f * kByte) << "the host's input, unsmoothed";

    host.Set("Edge_Smooth", 0.8f);
    host.Frame(Uniform(480, 16, 200, 150), k60);
    EXPECT_NEAR(host.Centre()[0], 150.0f * kByte, 0.5f * kByte) << "first frame after the restart";
    host.Frame(Uniform(480, 16, 200, 128), k60);
    const float second = host.Centre()[0];
    EXPECT_NEAR(second, 128.0f * kByte, 0.5f * kByte) << "second frame after the restart";
    host.Frame(Uniform(480, 16, 200, 150), k60);
    EXPECT_NEAR(host.Centre()[0], Stabilised(second, 150.0f * kByte, Amin(k60)), 1.01f * kByte) << "smoothing again";
}

TEST_F(AnalysisFramesGLTest, ASizeChangeRecreatesTheFieldSetOnceAndRestartsTheFrameStep)
{
    // The host runs at 30 frames per second throughout.
    Host host(480, 16, kAnalysis);
    int frame = 0;
    auto alpha = [&] { return frame % 2 ? 150 : 128; };
    Rgba previous{};
    for (; frame < 4; ++frame) {
        host.Frame(Uniform(480, 16, 200, alpha()), k30);
        previous = host.Centre();
    }

    // Field 480 x 16 becomes 480 x 32; the input keeps its size, so the
    // stabilised input is not remade.
    host.Resize(480, 32);
    // Step taken by the stabiliser in each frame after the resize: the
    // previous frame's, which is 1/60 right after the field set was remade.
    const double stabiliserSteps[] = { k30, 1.0 / 60.0, k30, k30 };
    for (int after = 0; after < 4; ++after, ++frame) {
        host.Frame(Uniform(480, 16, 200, alpha()), k30);
        const Rgba out = host.Centre();
        const float input = static_cast<float>(alpha()) * kByte;
        EXPECT_NEAR(out[0], Stabilised(previous[0], input, Amin(stabiliserSteps[after])), 1.01f * kByte)
            << "stabiliser, frame " << after << " after the resize";
        if (after < 2) {
            EXPECT_NEAR(out[1], out[0], 1e-3f) << "the new mask field passes through, frame " << after;
        } else {
            const float change = out[0] - previous[1];
            const float k = ref::Clamp01(static_cast<float>(Amin(k30)) + ref::Smoothstep(0.06f, 0.35f, std::fabs(change)));
            EXPECT_NEAR(out[1], previous[1] + change * k, 1e-3f) << "smoothed again, frame " << after;
        }
        previous = out;
    }
}

// A keyed figure: an opaque grey disc on transparency.
FloatImage Disc(int width, int height, float centreX, float centreY, float radius)
{
    FloatImage picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::hypot(static_cast<float>(x) + 0.5f - centreX, static_cast<float>(y) + 0.5f - centreY) < radius)
                picture.At(x, y) = { 0.6f, 0.6f, 0.6f, 1.0f };
    return picture;
}

float LargestComponent(const FloatImage& image, int first, int last)
{
    float largest = 0.0f;
    for (const Rgba& texel : image.Texels())
        for (int c = first; c <= last; ++c)
            largest = std::max(largest, std::fabs(texel[c]));
    return largest;
}

// The disc runs right for a while, then stops dead: the spring overshoots.
float DiscX(int frame)
{
    return 120.0f + 3.0f * static_cast<float>(std::min(frame, 14));
}

TEST_F(AnalysisFramesGLTest, InertiaZeroLeavesTheEffectsCoordinatesAlone)
{
    Host ride(480, 120, kRide);
    Host physics(480, 120, kPhysics); // the same frames, showing the physics field
    float largestRide = 0.0f;
    for (int frame = 0; frame < 18; ++frame) {
        for (Host* host : { &ride, &physics })
            host->Frame(Disc(480, 120, DiscX(frame), 60.0f, 30.0f), k60);
        largestRide = std::max(largestRide, LargestComponent(ride.Output(), 0, 1));
    }
    EXPECT_GT(largestRide, 0.002f) << "with Inertia at 1 the effect rides the body";

    for (Host* host : { &ride, &physics }) {
        host->Set("Inertia", 0.0f);
        host->Frame(Disc(480, 120, DiscX(18), 60.0f, 30.0f), k60);
    }
    EXPECT_GT(LargestComponent(physics.Output(), 2, 3), 0.005f) << "the spring still rings";
    EXPECT_EQ(LargestComponent(ride.Output(), 0, 1), 0.0f) << "fxUV must equal i_uv";
}

TEST_F(AnalysisFramesGLTest, PreFilteredAndInPlaceRidesAgreeUpToTheFiltering)
{
    // Both instances have a 480 x 120 plug-in viewport, so the same field;
    // the second draws into a 4096 x 1024 output, above 4 000 000 pixels.
    Host inPlace(480, 120, kRide);
    Host preFiltered(480, 120, kRide);
    preFiltered.SetOutputSize(4096, 1024);
    float largest = 0.0f, largestDifference = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        for (Host* host : { &inPlace, &preFiltered })
            host->Frame(Disc(480, 120, DiscX(frame), 60.0f, 30.0f), k60);
        for (int y = 10; y < 120; y += 20) {
            const FloatImage small = inPlace.Row(y);
            const int bigY = static_cast<int>(std::lround((y + 0.5) * 1024.0 / 120.0 - 0.5));
            const FloatImage big = preFiltered.Row(bigY);
            for (int x = 0; x < 480; ++x) {
                const int bigX = static_cast<int>(std::lround((x + 0.5) * 4096.0 / 480.0 - 0.5));
                for (int c = 0; c < 2; ++c) {
                    largest = std::max(largest, std::fabs(small.At(x, 0)[c]));
                    largestDifference = std::max(largestDifference, std::fabs(small.At(x, 0)[c] - big.At(bigX, 0)[c]));
                }
            }
        }
    }
    EXPECT_GT(largest, 0.002f) << "the body moved the effect";
    EXPECT_LT(largestDifference, 0.15f * largest);
}

TEST_F(AnalysisFramesGLTest, MotionRevealShowsTheEffectOnlyWhereThePictureMoved)
{
    Host host(96, 32, kFlat);
    host.Set("Motion_Mode", 1.0f);
    host.Set("Motion", 1.0f);
    host.Set("Edge_Smooth", 0.0f); // the reveal needs the stabilised input even so
    auto picture = [](int blockX) {
        FloatImage p(96, 32, { 0.5f, 0.5f, 0.5f, 1.0f });
        for (int y = 8; y < 24; ++y)
            for (int x = blockX; x < blockX + 16; ++x)
                p.At(x, y) = { 0.1f, 0.1f, 0.1f, 1.0f };
        return p;
    };
    const Rgba effect{ 0.2f, 0.4f, 0.6f, 1.0f };
    for (int frame = 0; frame < 4; ++frame) {
        host.Frame(picture(20), k60);
        const FloatImage out = host.Output();
        for (const Rgba& texel : out.Texels())
            ASSERT_NEAR(texel[0], texel[1], 1e-3f) << "a still picture shows only the input, frame " << frame;
    }
    host.Frame(picture(50), k60);
    FloatImage out = host.Output();
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(out.At(57, 16)[c], effect[c], 0.02f) << "where the block arrived";
        EXPECT_NEAR(out.At(27, 16)[c], effect[c], 0.02f) << "where it left";
        EXPECT_NEAR(out.At(85, 16)[c], c < 3 ? 0.5f : 1.0f, 0.01f) << "where nothing moved";
    }
    host.Frame(picture(50), k60);
    out = host.Output();
    EXPECT_LT(out.At(57, 16)[0], 0.45f) << "the trail fades, not at once";
    EXPECT_NEAR(out.At(85, 16)[0], 0.5f, 0.01f);
}

} // namespace
} // namespace fx::test
