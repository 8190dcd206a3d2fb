// The instance factory every plug-in library registers: one function per
// effect class, made from this template so that no library writes its own.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <new>

class CFFGLPlugin;

namespace ffgl {

// Makes a new instance of Effect; the failure code when there is nowhere to
// put it or no memory for it.
template <class Effect>
FFResult CreateInstance(CFFGLPlugin** instance)
{
    if (!instance)
        return FF_FAIL;
    *instance = new (std::nothrow) Effect();
    return *instance ? FF_SUCCESS : FF_FAIL;
}

} // namespace ffgl
