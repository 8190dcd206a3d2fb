// The library's only two exported symbols.
#include "ffgl/Dispatcher.h"

// Hosts find this function by its unmangled name; exceptions have already become FF_FAIL inside
// Dispatch.
FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID)
{
    return ffgl::Dispatch(functionCode, inputValue, instanceID);
}

FF_EXPORT void FF_CALL SetLogCallback(FFLogCallback callback)
{
    ffgl::StoreLogCallback(callback);
}
