// What setup() adds to an effect: the framework's parameters after the
// effect's own, the framework switches, and the assembled program texts.
#include "framework/FXBase.h"

#include "framework/EffectFiles.h"
#include "framework/ShaderAssembly.h"
#include "platform/Platform.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

// Turns an effect's source and three numbers into the complete parameter list and shader texts.
// setup() picks the source, settles the inertia flag from it, appends parameters and then
// assembles the texts, and that order matters because the assembly reads flags set in the earlier
// steps. The effect must have added its own parameters and called EnablePre or EnableState
// beforehand: the first are searched for Motion_Sens, and the second decide which extra texts are
// made.
const std::vector<std::string> kMaterialLabels = { "None",  "Auto",   "Fragment", "Solid", "Leaf Paper", "Water",
                                                   "Viscous", "Gas Fire", "Light",  "Sparks", "Sand Dust", "Digital" };

// Works on its own copy, so Motion_Mode is shown as "Motion Mode" while lookups still use the
// underscore.
std::string DisplayNameOf(std::string name)
{
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

} // namespace

void FXBase::setup(const std::string& effectSource, int make3D, int autoMaterial, int defaultMask)
{
    // A development build reads the author's file as it is now; when it
    // cannot, the text it was built with stands in.
    std::string source = effectSource;
    if (const fx::EffectFile* file = fx::FindEffectFile(effectSource)) {
        effectFileName_ = file->name;
        if (file->readNow) {
            if (std::optional<std::string> now = file->readNow())
                source = std::move(*now);
            else
                fx::platform::DebugOutput(std::string("cannot read ") + file->name + "; the text built in stands in");
        }
    }
    // The values 0 to 9 are as many as the labels that follow None and Auto in the Material list.
    autoMaterial_ = std::clamp(autoMaterial, 0, 9);
    genericInertia_ = fx::NeedsGenericInertia(source);
    AppendFrameworkParams(make3D, defaultMask);
    AssembleShaderTexts(source, make3D);
}

std::vector<std::string> FXBase::FragmentSourceNames(const char* afterEffect) const
{
    // Index order must follow the source strings handed to the compiler, hence the named
    // positions.
    std::vector<std::string> names(3);
    names[fx::kFrameworkSourceString] = "framework";
    names[fx::kEffectSourceString] = effectFileName_;
    names[fx::kAfterEffectSourceString] = afterEffect;
    return names;
}

void FXBase::AppendFrameworkParams(int make3D, int defaultMask)
{
    // An effect with its own motion sensitivity runs its own motion logic.
    if (!GetParam("Motion_Sens")) {
        AddParam(ParamOption::Create("Motion_Mode", { "No Motion", "Motion" }, 0));
        AddParam(ParamRange::Create("Motion", 1.0f, { 0.0f, 1.0f }));
        AddParam(ParamRange::Create("Motion_Sens", 0.6f, { 0.0f, 1.0f }));
        AddParam(ParamRange::Create("Motion_Decay", 0.92f, { 0.0f, 0.99f }));
        motionControls_ = true;
        motionReveal_ = true;
    }
    // Just the low byte counts: 0x100 adds no parameter, 0x101 does. AssembleShaderTexts repeats
    // the test so that the define and the parameter agree.
    if ((make3D & 0xFF) != 0)
        AddParam(ParamRange::Create("Studio_3D", 0.0f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Debris", 0.35f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Collide", 1.0f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Ground", 1.0f, { 0.0f, 1.0f }));
    AddParam(ParamOption::Create("Material", kMaterialLabels, 0));
    AddParam(ParamRange::Create("Edge_Smooth", 0.8f, { 0.0f, 1.0f }));
    AddParam(ParamRange::Create("Inertia", 1.0f, { 0.0f, 2.0f }));
    // A defaultMask of 2 starts at Full Frame with Alpha, 1 at Person with Luma Key, and 0 at
    // Person with Alpha.
    AddParam(ParamOption::Create("Scope", { "Full Frame", "Person" }, defaultMask == 2 ? 0 : 1));
    AddParam(ParamOption::Create("Mask_Source", { "Alpha (VyrAlpha)", "Luma Key" }, defaultMask == 1 ? 1 : 0));
    AddParam(ParamRange::Create("Luma_Key", 0.12f, { 0.0f, 1.0f }));
    AddParam(ParamOption::Create("Render_Scale", { "Auto", "Full", "75%", "50%" }, 0));

    // Runs last so that the effect's own parameters are renamed too.
    for (FFUInt32 i = 0; i < GetNumParams(); ++i)
        SetParamDisplayName(i, DisplayNameOf(GetParamInfo(i)->name));
}

void FXBase::AssembleShaderTexts(const std::string& effectSource, int make3D)
{
    const fx::MainDefines defines{ genericInertia_, (make3D & 0xFF) != 0, motionReveal_, brand_ };
    SetFragmentShader(fx::AssembleMainFragment(effectSource, defines));
    SetFragmentSourceNames(FragmentSourceNames("wrapper_main.glsl"));
    // The text stays empty when the pass is off; Init then skips its program.
    if (preEnabled_)
        preProgramText_ = fx::AssemblePreText(effectSource);
    if (stateEnabled_)
        stateProgramText_ = fx::AssembleStateText(effectSource);
}
