#include "tools/fxhost/session/HostClockSwitch.h"

#include <cstdlib>

namespace fx::fxhost {

void UseHostClock()
{
    if (std::getenv("FX_DEMO_CLOCK"))
        return;
#ifdef _WIN32
    _putenv_s("FX_DEMO_CLOCK", "1");
#else
    setenv("FX_DEMO_CLOCK", "1", 0);
#endif
}

} // namespace fx::fxhost
