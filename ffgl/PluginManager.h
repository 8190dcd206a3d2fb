// What a host can ask of a plug-in without rendering: the parameter
// descriptions (name, display name, type, default, range, option elements,
// visibility) and the input count limits.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <optional>
#include <string>
#include <vector>

struct FFGLParamElement {
    std::string name;
    float value = 0.0f;
};

struct FFGLParamInfo {
    std::string name;
    std::string displayName;
    FFUInt32 type = FF_TYPE_STANDARD;
    float defaultValue = 0.0f;
    std::string defaultText;
    RangeStruct range{ 0.0f, 1.0f };
    std::vector<FFGLParamElement> elements;
    bool visible = true;
};

class CFFGLPluginManager {
public:
    CFFGLPluginManager() = default;
    virtual ~CFFGLPluginManager() = default;
    CFFGLPluginManager(const CFFGLPluginManager&) = delete;
    CFFGLPluginManager& operator=(const CFFGLPluginManager&) = delete;

    FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(params_.size()); }
    // Null for an index out of range.
    const FFGLParamInfo* GetParamInfo(FFUInt32 index) const;

    FFUInt32 GetMinInputs() const { return minInputs_; }
    FFUInt32 GetMaxInputs() const { return maxInputs_; }

    // Capability answer for code 10; capabilities outside the table answer 0.
    FFUInt32 GetPluginCaps(FFUInt32 capability) const;

protected:
    // Appends a description; the new parameter takes the next index.
    FFUInt32 AddParamInfo(FFGLParamInfo info);
    FFGLParamInfo* MutableParamInfo(FFUInt32 index);
    void SetMinInputs(FFUInt32 count) { minInputs_ = count; }
    void SetMaxInputs(FFUInt32 count) { maxInputs_ = count; }

private:
    std::vector<FFGLParamInfo> params_;
    FFUInt32 minInputs_ = 0;
    FFUInt32 maxInputs_ = 0;
};
