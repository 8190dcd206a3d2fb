// The parts of video input and ramps that need neither GL nor ffmpeg: what
// an ffprobe report means, which frames --from and --duration pick, and the
// value a ramp has at a frame.
#include "tools/fxhost/media/VideoFileInput.h"
#include "tools/fxhost/media/VideoProbe.h"
#include "tools/fxhost/parameters/ParameterRamps.h"

#include <gtest/gtest.h>

namespace {

using namespace fx::fxhost;

constexpr const char* kProres = "codec_name=prores\ncodec_type=video\nwidth=64\nheight=36\npix_fmt=yuva444p12le\n"
                                "r_frame_rate=25/1\navg_frame_rate=25/1\nnb_read_frames=7\n";

TEST(VideoProbeTest, ReadsSizeRateFramesAndAlphaFromTheReport)
{
    std::string error;
    const auto prores = ParseProbeReport("a.mov", kProres, error);
    ASSERT_TRUE(prores) << error;
    EXPECT_EQ(prores->size.width, 64);
    EXPECT_EQ(prores->size.height, 36);
    EXPECT_DOUBLE_EQ(prores->fps, 25);
    EXPECT_EQ(prores->frameCount, 7);
    EXPECT_TRUE(prores->hasAlpha);
    EXPECT_FALSE(prores->alphaNeedsLibvpx);

    // VP9 keeps alpha beside a plain yuv420p stream; the rate may be a fraction.
    const auto vp9 = ParseProbeReport("a.webm",
        "codec_name=vp9\ncodec_type=video\nwidth=33\nheight=19\npix_fmt=yuv420p\navg_frame_rate=30000/1001\n"
        "nb_read_frames=3\nTAG:alpha_mode=1\n",
        error);
    ASSERT_TRUE(vp9) << error;
    EXPECT_TRUE(vp9->hasAlpha);
    EXPECT_TRUE(vp9->alphaNeedsLibvpx);
    EXPECT_NEAR(vp9->fps, 29.97, 0.001);

    const auto h264 = ParseProbeReport("a.mp4",
        "codec_name=h264\ncodec_type=video\nwidth=8\nheight=8\npix_fmt=yuv420p\navg_frame_rate=0/0\n"
        "r_frame_rate=24/1\nnb_read_frames=1\n",
        error);
    ASSERT_TRUE(h264) << error;
    EXPECT_FALSE(h264->hasAlpha);
    EXPECT_DOUBLE_EQ(h264->fps, 24); // the average is unknown, the base rate stands in
}

TEST(VideoProbeTest, RefusesReportsItCannotRender)
{
    const std::string base = kProres;
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string report = base;
        report.replace(report.find(from), from.size(), to);
        return report;
    };
    const std::pair<std::string, std::string> cases[] = {
        {"", "holds no video stream"},
        {replaced("codec_type=video", "codec_type=audio"), "holds no video stream"},
        {replaced("nb_read_frames=7", "nb_read_frames=0"), "holds no video frames"},
        {replaced("width=64", "width=16385"), "is 16385x36, larger than the 16384 pixels"},
        {replaced("height=36", "height=N/A"), "gives no picture size"},
        {"codec_type=video\nwidth=8\nheight=8\navg_frame_rate=0/0\nr_frame_rate=0/0\nnb_read_frames=2\n",
            "gives no usable frame rate"},
    };
    for (const auto& [report, message] : cases) {
        SCOPED_TRACE(report);
        std::string error;
        EXPECT_FALSE(ParseProbeReport("clip.mov", report, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(VideoSectionTest, FromAndDurationRoundToFramesAndStopAtTheEnd)
{
    VideoStream stream;
    stream.fps = 24;
    stream.frameCount = 48;
    struct Case {
        std::optional<double> from;
        std::optional<double> duration;
        int first;
        int count;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, 48},
        {1.0, std::nullopt, 24, 24},
        {0.5, 0.25, 12, 6},
        {1.9, 5.0, 46, 2}, // a duration past the end stops there
    };
    for (const Case& c : cases) {
        std::string error;
        const auto section = PickSection(stream, c.from, c.duration, error);
        ASSERT_TRUE(section) << error;
        EXPECT_EQ(section->first, c.first);
        EXPECT_EQ(section->count, c.count);
    }
    std::string error;
    EXPECT_FALSE(PickSection(stream, 2.0, std::nullopt, error));
    EXPECT_NE(error.find("starts past the end"), std::string::npos) << error;
    EXPECT_FALSE(PickSection(stream, 0.0, 0.01, error));
    EXPECT_NE(error.find("holds no frame"), std::string::npos) << error;
}

TEST(ParameterRampTest, RunsFromTheFirstValueAtTheFirstFrameToTheLastAtTheLast)
{
    const ParameterRamp ramp{0, "Dissolve", 0.2f, 1.0f};
    EXPECT_FLOAT_EQ(RampValue(ramp, 0, 5), 0.2f);
    EXPECT_FLOAT_EQ(RampValue(ramp, 2, 5), 0.6f);
    EXPECT_FLOAT_EQ(RampValue(ramp, 4, 5), 1.0f);
    EXPECT_FLOAT_EQ(RampValue(ramp, 0, 1), 0.2f);
    const ParameterRamp down{0, "Direction", 360.0f, 0.0f};
    EXPECT_FLOAT_EQ(RampValue(down, 1, 3), 180.0f);
}

} // namespace
