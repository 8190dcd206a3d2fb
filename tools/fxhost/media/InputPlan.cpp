#include "tools/fxhost/media/InputPlan.h"

#include <algorithm>

namespace fx::fxhost {
namespace {

int Declared(FFUInt32 answer, int otherwise)
{
    return answer == FF_FAIL ? otherwise : static_cast<int>(std::min<FFUInt32>(answer, kMaxInputs));
}

} // namespace

InputPlan PlanInputs(const host::HostPlugin& plugin, const host::PluginInfo& info)
{
    const FFUInt32 type = info.raw.PluginType;
    const int usual = type == FF_SOURCE ? 0 : type == FF_MIXER ? 2 : 1;
    InputPlan plan;
    plan.declaredMaximum = plugin.GetCapability(FF_CAP_MAXIMUM_INPUT_FRAMES);
    plan.declaredMinimum = plugin.GetCapability(FF_CAP_MINIMUM_INPUT_FRAMES);
    plan.maximum = Declared(plan.declaredMaximum, usual);
    plan.minimum = std::min(Declared(plan.declaredMinimum, usual), plan.maximum);
    // A mixer that can do with one input still gets two: mixing is what it is for.
    plan.count = std::clamp(type == FF_MIXER ? 2 : 1, plan.minimum, plan.maximum);
    return plan;
}

std::string DeclaredInputsProblem(FFUInt32 minimumAnswer, FFUInt32 maximumAnswer)
{
    if (minimumAnswer == FF_FAIL || maximumAnswer == FF_FAIL || minimumAnswer <= maximumAnswer)
        return {};
    return "the plug-in declares at least " + std::to_string(minimumAnswer) + " input" +
        (minimumAnswer == 1 ? "" : "s") + " (capability 10) but at most " + std::to_string(maximumAnswer) +
        " (capability 11)";
}

bool DeclaredInputsAgree(const InputPlan& plan, std::string& error)
{
    const std::string problem = DeclaredInputsProblem(plan.declaredMinimum, plan.declaredMaximum);
    if (problem.empty())
        return true;
    error = problem + ": no host can give it what it asks for, so it is not run";
    return false;
}

bool FitGivenInputs(InputPlan& plan, int given, std::string& error)
{
    if (given > plan.maximum) {
        error = plan.maximum == 0 ? std::string("the plug-in takes no input (it is a source), so --input has no place")
                                  : "--input was given " + std::to_string(given) + " times, but the plug-in takes at most " +
                std::to_string(plan.maximum) + (plan.maximum == 1 ? " input" : " inputs");
        return false;
    }
    plan.count = std::max(plan.count, given);
    return true;
}

std::unique_ptr<InputFrames> MakeSyntheticInputFor(int slot, FrameSize size, std::uint32_t seed)
{
    return slot == 0 ? MakeSyntheticInput(size, seed) : MakeSyntheticBackdropInput(size, seed + static_cast<std::uint32_t>(slot - 1));
}

std::vector<std::unique_ptr<InputFrames>> CompleteInputs(const InputPlan& plan,
    std::vector<std::unique_ptr<InputFrames>> given, FrameSize size, std::uint32_t seed)
{
    given.resize(static_cast<std::size_t>(std::max(plan.count, static_cast<int>(given.size()))));
    for (std::size_t slot = 0; slot < given.size(); ++slot)
        if (!given[slot])
            given[slot] = MakeSyntheticInputFor(static_cast<int>(slot), size, seed);
    return given;
}

std::string DescribeInputs(const std::vector<std::unique_ptr<InputFrames>>& inputs)
{
    if (inputs.empty())
        return "with no input (the plug-in takes none)";
    if (inputs.size() == 1)
        return "from " + inputs.front()->Description();
    std::string text = "from";
    for (std::size_t slot = 0; slot < inputs.size(); ++slot)
        text += std::string(slot == 0 ? "" : slot + 1 == inputs.size() ? " and" : ",") + " input " +
            std::to_string(slot + 1) + " " + inputs[slot]->Description();
    return text;
}

bool InputPictures(const std::vector<std::unique_ptr<InputFrames>>& inputs, int index, double seconds,
    std::vector<imageio::RgbaImage>& pictures, std::string& error)
{
    pictures.resize(inputs.size());
    for (std::size_t slot = 0; slot < inputs.size(); ++slot) {
        if (!inputs[slot]->Frame(index, seconds, pictures[slot], error)) {
            if (inputs.size() > 1)
                error = "input " + std::to_string(slot + 1) + ": " + error;
            return false;
        }
    }
    return true;
}

} // namespace fx::fxhost
