// The guard around every verb that drives a plug-in: a plug-in that crashes
// or hangs in a request ends the verb with exit code 1 and a message that
// names the request (and the signal), never with a signal of the tool's own,
// and whatever the verb had published (info's report so far) is still shown.
//
// POSIX: the verb runs in a child process while the parent watches the
// request record they share; the child's life is the normal path, unchanged.
// Windows: the verb runs in this process, with an unhandled-exception filter
// and a guard thread for the time limit.
#pragma once

#include "tools/fxhost/cli/Verb.h"
#include "tools/fxhost/session/RequestWatch.h"

#include <string>
#include <vector>

namespace fx::fxhost {

int RunGuarded(const Verb& verb, const std::vector<std::string>& arguments);

// After the plug-in's library has loaded: notes a shared GL loader it brought
// along (POSIX: a shared GLEW), so a crash through one of its entry points
// that was never loaded can be told apart from other crashes.
void NoteSharedGlLoader();

// How guarded work ended, as the platform saw it. A request past its time
// limit is TimedOut when its process sat idle (hung), TooSlow when it kept
// computing past kSlowLimitFactor times the limit (session/HangJudge.h).
struct WorkEnd {
    enum class Kind { Exited, Crashed, TimedOut, TooSlow };
    Kind kind = Kind::Exited;
    int exitCode = 0;  // Exited
    std::string crash; // Crashed: "signal 11 (SIGSEGV)", "exception 0xC0000005 (access violation)"
    bool exitCodeKnown = true; // Exited: false where the platform hides it (an exit() seen from inside)
};

// Empty when the work ended by itself with no request under way, so its
// exit code stands; otherwise the message, after which the tool exits with 1.
std::string DescribeWorkEnd(const WatchRecord& record, const WorkEnd& end);

// Writes what the work had published, then the message, and answers kExitFailure.
int ReportWorkEnd(const Verb& verb, const WatchRecord& record, const std::string& message);

} // namespace fx::fxhost
