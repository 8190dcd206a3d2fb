/*
 * Stores parameter descriptions by index and answers the host's capability questions from the
 * input limits.
 */
#include "ffgl/PluginManager.h"

const FFGLParamInfo* CFFGLPluginManager::GetParamInfo(FFUInt32 index) const
{
    // The address is into the vector, so a later AddParamInfo can invalidate it.
    return index < params_.size() ? &params_[index] : nullptr;
}

FFGLParamInfo* CFFGLPluginManager::MutableParamInfo(FFUInt32 index)
{
    return index < params_.size() ? &params_[index] : nullptr;
}

FFUInt32 CFFGLPluginManager::AddParamInfo(FFGLParamInfo info)
{
    params_.push_back(std::move(info));
    // The first description gets index 0, matching the lookups above.
    return static_cast<FFUInt32>(params_.size() - 1);
}

FFUInt32 CFFGLPluginManager::GetPluginCaps(FFUInt32 capability) const
{
    switch (capability) {
    case FF_CAP_MINIMUM_INPUT_FRAMES:
        return minInputs_;
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
        return maxInputs_;
    case FF_CAP_SET_TIME:
        return FF_TRUE;
    default:
        return FF_FALSE;
    }
}
