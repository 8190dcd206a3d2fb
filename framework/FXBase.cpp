/*
 * Records an effect's choice of optional passes and their settings; the Enable calls only store
 * values.
 */
#include "framework/FXBase.h"

#include "FrameworkShaders.h"

FXBase::FXBase()
    : copyFragmentSource_(glsl::copy_fs)
{
}

// Only memory is released here; GL objects went with the clean-up hook.
FXBase::~FXBase() = default;

void FXBase::EnablePre(float scale, double pixelBudget)
{
    preEnabled_ = true;
    preScale_ = scale;
    prePixelBudget_ = pixelBudget;
}

void FXBase::EnableState(float scale, int iterationsPerFrame)
{
    stateEnabled_ = true;
    stateScale_ = scale;
    stateIterations_ = iterationsPerFrame;
}

void FXBase::EnableHistory(int count, float scale, float intervalSeconds)
{
    // Keeps the count within 0 to 4: -2 becomes 0 and 7 becomes 4.
    historyCount_ = count < 0 ? 0 : (count > 4 ? 4 : count);
    historyScale_ = scale;
    historyInterval_ = intervalSeconds;
}

float FXBase::ParamValue(const char* name, float fallback) const
{
    const auto param = GetParam(name);
    // The fallback covers effects without this parameter; GetParam searches by name on each call.
    return param ? param->GetValue() : fallback;
}
