#include "host/LogCounter.h"

#include <atomic>
#include <cstring>

namespace fx::host {
namespace {

std::atomic<std::size_t> callCount{0};
// Plug-ins call the log on the host thread; the text is kept for a test
// that wants to show what arrived, so it needs no lock of its own.
std::string lastMessage;

} // namespace

void FF_CALL CountingLogCallback(const char* message)
{
    callCount.fetch_add(1);
    lastMessage = message ? std::string(message, strnlen(message, 4096)) : std::string("(null message)");
}

bool InstallCountingLogCallback(FFSetLogCallbackFunc setLogCallback)
{
    if (!setLogCallback)
        return false;
    setLogCallback(&CountingLogCallback);
    return true;
}

std::size_t LogCallCount() { return callCount.load(); }

std::string LastLogMessage()
{
    return lastMessage;
}

void ResetLogCalls()
{
    callCount.store(0);
    lastMessage.clear();
}

} // namespace fx::host
