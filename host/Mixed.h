// Packing values into the 8-byte FFMixed slot the way a careful host does:
// all 8 bytes zeroed first, floats as their bit pattern in UIntValue,
// pointers in PointerValue.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <cstdint>
#include <cstring>

namespace fx::host {

inline FFMixed MixedFromUInt(FFUInt32 value)
{
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

inline FFMixed MixedFromFloat(float value)
{
    static_assert(sizeof(float) == sizeof(FFUInt32), "float travels as 32 bits");
    FFUInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return MixedFromUInt(bits);
}

inline FFMixed MixedFromPointer(const void* pointer)
{
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer); // the ABI has no const; the plug-in only reads
    return mixed;
}

inline float FloatFromBits(FFUInt32 bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline float FloatFromMixed(FFMixed mixed) { return FloatFromBits(mixed.UIntValue); }

// Pointer-returning requests fail either with null or with FF_FAIL widened
// to a pointer (0x00000000FFFFFFFF); a host treats both as "no answer".
inline bool IsFailurePointer(const void* pointer)
{
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    return address == 0 || address == std::uintptr_t{FF_FAIL};
}

} // namespace fx::host
