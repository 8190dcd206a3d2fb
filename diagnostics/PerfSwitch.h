// Whether the performance log is on, for the whole process: FX_PERF in the
// environment, or a "perf_on" marker in one of the candidate folders under
// the user's documents. Looked at again every 3 s at most, so a user can
// switch the log on and off while the host runs, and the environment and
// the file system are never asked more often than that.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fx::diag {

// Where the switch looks. The process-wide switch asks the platform; tests
// hand in their own.
struct PerfSources {
    std::function<bool()> variableSet;                   // FX_PERF exists, even empty
    std::function<std::vector<std::string>()> folders;   // candidate folders, each ending in a separator
    std::function<bool(const std::string&)> exists;      // file or folder
};

// The candidate folders: documents + "VyrFX", then each folder the
// environment names + "VyrFX", in that order, duplicates kept, each ending
// in the separator. None of them is created.
std::vector<std::string> PerfCandidateFolders(const std::string& documents,
                                              const std::vector<std::string>& fromEnvironment, char separator);

class PerfSwitch {
public:
    static constexpr double kInterval = 3.0;   // seconds between evaluations
    static constexpr double kClockJump = 10.0; // a next evaluation further ahead than this: the clock jumped

    explicit PerfSwitch(PerfSources sources);

    // Evaluates the switch when it is due (or the clock has jumped back).
    void Refresh(double now);

    bool Enabled() const { return enabled_; }
    // The folder for perf.log: where the marker was found, else the first
    // candidate; empty when there is none.
    const std::string& LogFolder() const { return logFolder_; }

private:
    void Evaluate();

    PerfSources sources_;
    std::vector<std::string> candidates_;
    bool enabled_ = false;
    std::string logFolder_;
    double nextEvaluation_ = 0.0;
};

// The switch all instances share, over the platform's environment, folders
// and files. The documents folder is asked of the system once per process.
PerfSwitch& ProcessPerfSwitch();

} // namespace fx::diag
