// "fxhost render" on video files and into clips, with tiny clips made here
// by ffmpeg: what reaches the plug-in is what the file holds (Mix 0 passes
// the input through), ramps land on their values, every clip format decodes
// back with its frames and, where it has one, its alpha; and bad input ends
// with a message and no file left behind.
#include "tools/imageio/ImageDifference.h"
#include "tools/imageio/PngFile.h"
#include "tools/imageio/RgbaImage.h"

#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using fx::imageio::RgbaImage;
using fx::test::Contains;
using fx::test::FrameFile;
using fx::test::ToolRun;

ToolRun RunProgram(const std::string& program, const std::string& arguments) { return fx::test::RunTool(program, arguments); }

std::string Render(const std::string& arguments)
{
    return std::string("render '") + FX_PLUGIN_PATH + "' --quiet " + arguments;
}

std::string FreshFolder(const std::string& name)
{
    const std::string folder = ::testing::TempDir() + "fxhost_video_" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A 32x18 test pattern, 24 fps, with alpha rising from left to right when
// the pixel format has it.
constexpr const char* kPattern =
    "testsrc2=s=32x18:r=24,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='min(255,X*8)'";

void MakeClip(const std::string& file, int frames, const std::string& encoder)
{
    const ToolRun made = RunProgram("ffmpeg", "-v error -y -f lavfi -i \"" + std::string(kPattern) + "\" -frames:v " +
            std::to_string(frames) + " " + encoder + " '" + file + "'");
    ASSERT_EQ(made.exitCode, 0) << made.err;
}

// Premultiplied frames as ffmpeg itself decodes the file.
std::vector<RgbaImage> DecodeFrames(const std::string& file, const std::string& folder, bool libvpx)
{
    fs::create_directories(folder);
    const ToolRun decoded = RunProgram("ffmpeg", std::string("-v error -y ") + (libvpx ? "-c:v libvpx-vp9 " : "") + "-i '" +
            file + "' -pix_fmt rgba '" + folder + "/frame_%04d.png'");
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    std::vector<RgbaImage> frames;
    for (int frame = 1; fs::exists(FrameFile(folder, frame)); ++frame) {
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(fx::imageio::ReadPng(FrameFile(folder, frame), image, error)) << error;
        fx::imageio::Premultiply(image.pixels);
        frames.push_back(image);
    }
    return frames;
}

RgbaImage ReadFrame(const std::string& folder, int frame)
{
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(fx::imageio::ReadPng(FrameFile(folder, frame), image, error)) << error;
    fx::imageio::Premultiply(image.pixels);
    return image;
}

int LowestAlpha(const RgbaImage& image)
{
    int lowest = 255;
    for (std::size_t at = 3; at < image.pixels.size(); at += 4)
        lowest = std::min<int>(lowest, image.pixels[at]);
    return lowest;
}

TEST(FxhostVideoTest, EveryContainerReachesThePluginAsTheFileHoldsIt)
{
    struct Case {
        std::string name;
        std::string encoder;
        bool alpha;
        bool libvpx;
    };
    const Case cases[] = {
        {"h264.mp4", "-c:v libx264 -pix_fmt yuv420p", false, false},
        {"prores4444.mov", "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le", true, false},
        {"png.mov", "-c:v png", true, false},
        {"animation.mov", "-c:v qtrle", true, false},
        {"vp9alpha.webm", "-c:v libvpx-vp9 -pix_fmt yuva420p", true, true},
        {"ffv1.mkv", "-c:v ffv1 -pix_fmt yuv444p", false, false},
    };
    const std::string folder = FreshFolder("containers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = folder + "/" + c.name;
        MakeClip(clip, 2, c.encoder);
        const std::vector<RgbaImage> source = DecodeFrames(clip, folder + "/source_" + c.name, c.libvpx);
        ASSERT_EQ(source.size(), 2u);
        EXPECT_EQ(LowestAlpha(source[0]) < 64, c.alpha); // the fixture itself is what the case says
        const std::string out = folder + "/out_" + c.name;
        const ToolRun run = RunProgram(FX_FXHOST, Render("--input '" + clip + "' --set Mix=0 --format png --out '" + out + "'"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(fs::exists(FrameFile(out, 3)));
        for (int frame = 0; frame < 2; ++frame) {
            const RgbaImage rendered = ReadFrame(out, frame + 1);
            ASSERT_EQ(rendered.width, 32);
            ASSERT_EQ(rendered.height, 18);
            const auto difference = fx::imageio::CompareImages(rendered, source[static_cast<std::size_t>(frame)], 2);
            EXPECT_EQ(difference.pixelsOver, 0u) << "frame " << frame + 1 << ": largest " << difference.largest;
        }
    }
}

TEST(FxhostVideoTest, FromAndDurationPickTheFramesOfASection)
{
    const std::string folder = FreshFolder("section");
    const std::string clip = folder + "/clip.mov";
    MakeClip(clip, 6, "-c:v png");
    const std::vector<RgbaImage> source = DecodeFrames(clip, folder + "/source", false);
    ASSERT_EQ(source.size(), 6u);
    const std::string out = folder + "/out";
    // At 24 fps: frames 4 and 5 of 6.
    const ToolRun run =
        RunProgram(FX_FXHOST, Render("--input '" + clip + "' --from 0.125 --duration 0.0834 --set Mix=0 --format png --out '" +
            out + "'"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::exists(FrameFile(out, 3)));
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(fx::imageio::CompareImages(ReadFrame(out, frame + 1), source[3 + frame], 2).pixelsOver, 0u)
            << frame;
}

// Mix cross-fades input and effect, so each frame of a Mix ramp must match
// a render with Mix set to the ramp's value at that frame.
TEST(FxhostVideoTest, ARampHasItsValuesAtTheFirstMiddleAndLastFrame)
{
    const std::string folder = FreshFolder("ramp");
    const std::string common = "--size 48x27 --frames 3 --format png ";
    for (const auto& [name, setting] : {std::pair{"0", "--set Mix=0"}, std::pair{"half", "--set Mix=0.5"},
             std::pair{"1", "--set Mix=1"}, std::pair{"ramp", "--ramp Mix=0:1"}}) {
        const ToolRun run = RunProgram(FX_FXHOST, Render(common + setting + " --out '" + folder + "/" + name + "'"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const auto frame = [&](const char* name, int number) { return ReadFrame(folder + "/" + name, number); };
    const auto differing = [](const RgbaImage& a, const RgbaImage& b) {
        return fx::imageio::CompareImages(a, b, 1).pixelsOver;
    };
    EXPECT_EQ(differing(frame("ramp", 1), frame("0", 1)), 0u);
    EXPECT_EQ(differing(frame("ramp", 2), frame("half", 2)), 0u);
    EXPECT_EQ(differing(frame("ramp", 3), frame("1", 3)), 0u);
    // The three values draw different pictures, or the checks above prove nothing.
    EXPECT_GT(differing(frame("0", 2), frame("half", 2)), 20u);
    EXPECT_GT(differing(frame("half", 2), frame("1", 2)), 20u);
}

TEST(FxhostVideoTest, EveryClipFormatDecodesBackWithItsFramesAndAlpha)
{
    struct Case {
        std::string format;
        bool alpha;
        bool libvpx;
    };
    const Case cases[] = {{"mp4", false, false}, {"mov", true, false}, {"webm", true, true}};
    const std::string folder = FreshFolder("formats");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string out = folder + "/" + c.format;
        const ToolRun run = RunProgram(FX_FXHOST, Render("--size 33x19 --frames 3 --format " + c.format + " --out '" + out + "'"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string clip = out + "/clip." + c.format;
        ASSERT_TRUE(fs::exists(clip));
        const std::vector<RgbaImage> frames = DecodeFrames(clip, out + "/decoded", c.libvpx);
        ASSERT_EQ(frames.size(), 3u);
        // MP4 pads odd sides for 4:2:0; the others keep the viewport.
        EXPECT_EQ(frames[0].width, c.format == "mp4" ? 34 : 33);
        // The dancer stands over transparency, which only the alpha formats keep.
        EXPECT_EQ(LowestAlpha(frames[2]) == 0, c.alpha);
        EXPECT_FALSE(fs::exists(clip + ".partial"));
    }
}

TEST(FxhostVideoTest, BadInputEndsWithAMessageAndLeavesNoClip)
{
    const std::string folder = FreshFolder("bad");
    const std::string notVideo = folder + "/notes.mp4";
    std::ofstream(notVideo) << "not a video\n";
    const std::string whole = folder + "/whole.mp4";
    MakeClip(whole, 12, "-c:v libx264 -pix_fmt yuv420p");
    const std::string truncated = folder + "/truncated.mp4";
    {
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() * 6 / 10);
    }
    const std::string empty = folder + "/empty.mp4";
    ASSERT_EQ(RunProgram("ffmpeg", "-v error -y -f lavfi -i color=s=32x18:d=0.04 -frames:v 0 -c:v libx264 '" + empty + "'")
                  .exitCode,
        0);
    const std::string huge = folder + "/huge.mkv";
    ASSERT_EQ(RunProgram("ffmpeg", "-v error -y -f lavfi -i color=s=16400x2:r=24 -frames:v 1 -c:v ffv1 '" + huge + "'")
                  .exitCode,
        0);
    const std::string out = folder + "/out";
    const std::string tail = " --format webm --out '" + out + "'";
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"--input '" + folder + "/missing.mp4'", 1, "does not exist"},
        {"--input '" + notVideo + "'", 1, "cannot read '" + notVideo + "' as video"},
        {"--input '" + truncated + "'", 1, "cut short"},
        {"--input '" + empty + "'", 1, "holds no video"},
        {"--input '" + huge + "'", 1, "is 16400x2, larger than the 16384 pixels"},
        {"--input '" + whole + "' --from 1", 2, "--from 1 s starts past the end of the clip"},
        {"--input '" + whole + "' --duration 0", 2, "--duration wants seconds above 0"},
        {"--ramp Bogus=0:1", 2, "--ramp Bogus: unknown parameter 'Bogus'"},
        {"--ramp Dissolve=0:x", 2, "--ramp Dissolve=0:x: FROM and TO must be numbers, not 'x'"},
        {"--ramp Dissolve=0", 2, "--ramp wants NAME=FROM:TO"},
        {"--ramp Material=0:3", 2, "Material is an option parameter"},
        {"--no-mp4", 2, "--no-mp4 contradicts --format"},
        {"--from 1", 2, "--from and --duration pick a section of an --input video file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunProgram(FX_FXHOST, Render("--size 16x9 --frames 2 " + c.arguments + tail));
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    EXPECT_FALSE(fs::exists(out + "/clip.webm"));
#ifdef FX_FIXTURE_PLUGIN
    // A plug-in that fails its first frame: ffmpeg has started the clip, and
    // neither it nor its partial file may stay.
    const ToolRun failed = RunProgram(FX_FXHOST, std::string("render '") + FX_FIXTURE_PLUGIN + "' --quiet --size 16x9" + tail);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(Contains(failed.err, "the plug-in failed the frame")) << failed.err;
    EXPECT_FALSE(fs::exists(out + "/clip.webm"));
    EXPECT_FALSE(fs::exists(out + "/clip.webm.partial"));
#endif
}

} // namespace
