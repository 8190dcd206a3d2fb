// Effects of this family run on their own wall clock unless FX_DEMO_CLOCK
// is set, and then follow the host's set-time requests. A tool renders
// slower or faster than real time, so only the host clock gives pictures
// that belong to the times the tool asks for, the same ones every run.
#pragma once

namespace fx::fxhost {

// Sets FX_DEMO_CLOCK for this process unless it is set already. Call it
// before the plug-in loads: the plug-in reads the switch once.
void UseHostClock();

} // namespace fx::fxhost
