// What the tool is asking of the plug-in at each moment, written where a
// guard can still read it once the plug-in has taken the process down or
// while it hangs: memory shared with the supervising parent process (POSIX),
// or read by a guard thread of the same process (Windows). Every request
// goes through it, so it stays a few stores per request.
#pragma once

#include "host/HostPlugin.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fx::fxhost {

// Plain data with lock-free atomics, so it works in memory that two
// processes map. Text is written before `depth` announces it.
struct WatchRecord {
    static constexpr std::size_t kTextSize = 200;
    static constexpr std::size_t kPartialSize = 256 * 1024;

    std::atomic<std::uint32_t> depth{0};      // requests and stages under way, nested
    std::atomic<std::uint64_t> startedMs{0};  // steady clock, when the innermost began
    std::atomic<std::uint32_t> limitMs{0};    // how long one may take; 0: no limit
    char current[kTextSize] = {};             // the innermost, or the last one once none runs

    // Filled by a crash handler in the dying process.
    std::atomic<int> signal{0};
    std::atomic<std::uintptr_t> faultAddress{0};
    std::atomic<std::uint32_t> glLoaderNeverLoaded{0}; // a shared GL loader of the plug-in's was still empty
    char glLoaderName[kTextSize] = {};

    // What a verb would have printed had it finished, shown if it does not.
    std::atomic<std::uint32_t> partialLength{0};
    char partial[kPartialSize] = {};
};

constexpr double kDefaultRequestSeconds = 120;

std::uint64_t SteadyMilliseconds(); // the same clock in every process of the machine

class RequestWatch final : public host::RequestObserver {
public:
    // The one watch of the process. Until a guard hands it a record it
    // writes into one of its own, which nothing reads.
    static RequestWatch& Instance();
    void UseRecord(WatchRecord& record);
    WatchRecord& Record() { return *record_; }

    void Entering(FFUInt32 code, FFMixed input, FFInstanceID instance) override;
    void Returned() override;

    // Work of the tool's that runs plug-in code or waits for it: loading
    // and unloading the library, the GL work a request queued.
    void BeginStage(const std::string& what);
    void EndStage();

    void SetTimeLimit(double seconds); // 0: none
    void Publish(const std::string& partialOutput);

private:
    RequestWatch();
    void Push(const std::string& what);
    void Pop();

    WatchRecord* record_;
    std::vector<std::pair<std::string, std::uint64_t>> stack_; // what runs, and since when
};

// A stage for the length of a scope.
class WatchedStage {
public:
    explicit WatchedStage(const std::string& what) { RequestWatch::Instance().BeginStage(what); }
    ~WatchedStage() { RequestWatch::Instance().EndStage(); }
    WatchedStage(const WatchedStage&) = delete;
    WatchedStage& operator=(const WatchedStage&) = delete;
};

} // namespace fx::fxhost
