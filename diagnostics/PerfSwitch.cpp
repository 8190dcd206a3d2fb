#include "diagnostics/PerfSwitch.h"

#include "platform/Platform.h"

#include <utility>

namespace fx::diag {
namespace {

const char* const kFolderName = "VyrFX";
const char* const kMarker = "perf_on";

const std::string& DocumentsOnce()
{
    static const std::string documents = platform::DocumentsFolder();
    return documents;
}

PerfSources PlatformSources()
{
    return {
        [] { return platform::GetEnv("FX_PERF").has_value(); },
        [] {
            return PerfCandidateFolders(DocumentsOnce(), platform::DocumentsFoldersFromEnvironment(),
                                        platform::PathSeparator());
        },
        [](const std::string& path) { return platform::PathExists(path); },
    };
}

} // namespace

std::vector<std::string> PerfCandidateFolders(const std::string& documents,
                                              const std::vector<std::string>& fromEnvironment, char separator)
{
    std::vector<std::string> folders;
    const auto add = [&](const std::string& root) { folders.push_back(root + separator + kFolderName + separator); };
    if (!documents.empty())
        add(documents);
    for (const std::string& root : fromEnvironment)
        add(root);
    return folders;
}

PerfSwitch::PerfSwitch(PerfSources sources)
    : sources_(std::move(sources))
{
}

void PerfSwitch::Refresh(double now)
{
    if (now < nextEvaluation_ && nextEvaluation_ <= now + kClockJump)
        return;
    nextEvaluation_ = now + kInterval;
    Evaluate();
}

void PerfSwitch::Evaluate()
{
    enabled_ = sources_.variableSet && sources_.variableSet();
    logFolder_.clear();
    // An empty list is built again next time: the environment may have
    // gained a variable since.
    if (candidates_.empty() && sources_.folders)
        candidates_ = sources_.folders();
    for (const std::string& folder : candidates_) {
        if (sources_.exists && sources_.exists(folder + kMarker)) {
            enabled_ = true;
            logFolder_ = folder;
            return;
        }
    }
    if (enabled_ && !candidates_.empty())
        logFolder_ = candidates_.front();
}

PerfSwitch& ProcessPerfSwitch()
{
    static PerfSwitch shared(PlatformSources());
    return shared;
}

} // namespace fx::diag
