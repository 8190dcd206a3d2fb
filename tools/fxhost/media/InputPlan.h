// How many pictures a plug-in is handed each frame, from what it declares
// (the minimum and maximum input capabilities, and its type where it
// declares neither): an effect one, a mixer two, a source none. The user's
// own pictures fill the first inputs; the synthetic ones the rest.
#pragma once

#include "tools/fxhost/media/InputFrames.h"

#include "host/HostPlugin.h"

#include <memory>
#include <string>
#include <vector>

namespace fx::fxhost {

// More inputs than a host tool can make sense of; a plug-in that asks for
// more gets this many, and says so if it fails.
constexpr int kMaxInputs = 4;

struct InputPlan {
    int minimum = 1;
    int maximum = 1;
    int count = 1; // handed each frame
    // What the plug-in declares, FF_FAIL for no answer; may contradict itself.
    FFUInt32 declaredMinimum = FF_FAIL;
    FFUInt32 declaredMaximum = FF_FAIL;
};

// Asks the plug-in (two global requests) and settles the count.
InputPlan PlanInputs(const host::HostPlugin& plugin, const host::PluginInfo& info);

// Empty, or what is wrong with the input counts a plug-in declares: a
// minimum above its maximum, which no host can meet ("the plug-in declares
// at least 2 inputs (capability 10) but at most 1 (capability 11)").
std::string DeclaredInputsProblem(FFUInt32 minimumAnswer, FFUInt32 maximumAnswer);
// The same of a plan, as a failure the verbs report before any frame.
bool DeclaredInputsAgree(const InputPlan& plan, std::string& error);

// The user gave `given` inputs: false with a sentence when the plug-in
// takes fewer; else the count covers them.
bool FitGivenInputs(InputPlan& plan, int given, std::string& error);

// Input `slot` (from 0) when the user gave none there: the synthetic
// performer first, then the synthetic backdrop.
std::unique_ptr<InputFrames> MakeSyntheticInputFor(int slot, FrameSize size, std::uint32_t seed);

// The plan's inputs, the user's first, then synthetic ones.
std::vector<std::unique_ptr<InputFrames>> CompleteInputs(const InputPlan& plan,
    std::vector<std::unique_ptr<InputFrames>> given, FrameSize size, std::uint32_t seed);

// For the verbs' headers: "from the synthetic performer (seed 1)", "from
// input 1 the synthetic performer (seed 1) and input 2 the synthetic
// backdrop (seed 1)", or "with no input (the plug-in takes none)".
std::string DescribeInputs(const std::vector<std::unique_ptr<InputFrames>>& inputs);

// One frame of every input, in order. False with a sentence in `error`.
bool InputPictures(const std::vector<std::unique_ptr<InputFrames>>& inputs, int index, double seconds,
    std::vector<imageio::RgbaImage>& pictures, std::string& error);

} // namespace fx::fxhost
