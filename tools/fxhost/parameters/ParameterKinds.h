// The parameter types and event flags of the FFGL 2 ABI that
// ffgl/FFGLTypes.h leaves out, and what the tool does with each kind: which
// hold text rather than a number, which a number within a range, which are
// sent as whole numbers.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <algorithm>
#include <cmath>

namespace fx::fxhost {

constexpr FFUInt32 kTypeRed = 2;
constexpr FFUInt32 kTypeGreen = 3;
constexpr FFUInt32 kTypeBlue = 4;
constexpr FFUInt32 kTypeXPosition = 5;
constexpr FFUInt32 kTypeYPosition = 6;
constexpr FFUInt32 kTypeBuffer = 12;
constexpr FFUInt32 kTypeInteger = 13;
constexpr FFUInt32 kTypeFile = 14;
constexpr FFUInt32 kTypeHue = 200;
constexpr FFUInt32 kTypeSaturation = 201;
constexpr FFUInt32 kTypeBrightness = 202;
constexpr FFUInt32 kTypeAlpha = 203;

// What a parameter event says changed (GET_PARAMETER_EVENTS): the host asks again.
constexpr FFUInt64 kEventVisibility = 0x01;
constexpr FFUInt64 kEventDisplayName = 0x02;
constexpr FFUInt64 kEventValue = 0x04;
constexpr FFUInt64 kEventElements = 0x08;

// Switches and events hold 0 or 1.
inline bool HoldsOnOff(FFUInt32 type) { return type == FF_TYPE_BOOLEAN || type == FF_TYPE_EVENT; }

// What a host sends for a number the user gave: a whole number for an
// integer parameter, 0 or 1 for a switch or an event (the nearer of the
// two), any other number as it is.
inline float HostValue(FFUInt32 type, float value)
{
    if (type == kTypeInteger)
        return std::round(value);
    if (HoldsOnOff(type))
        return std::round(std::clamp(value, 0.0f, 1.0f));
    return value;
}

// Text and file parameters: their default and value travel as text.
inline bool HoldsText(FFUInt32 type) { return type == FF_TYPE_TEXT || type == kTypeFile; }

// A number anywhere in a range, 0 .. 1 unless the plug-in says otherwise:
// the kinds a contact sheet sweeps from one end to the other.
inline bool HoldsRangedNumber(FFUInt32 type)
{
    switch (type) {
    case FF_TYPE_STANDARD:
    case kTypeRed:
    case kTypeGreen:
    case kTypeBlue:
    case kTypeXPosition:
    case kTypeYPosition:
    case kTypeInteger:
    case kTypeHue:
    case kTypeSaturation:
    case kTypeBrightness:
    case kTypeAlpha: return true;
    default: return false;
    }
}

} // namespace fx::fxhost
