#include "tools/fxhost/session/RequestWatch.h"

#include "tools/fxhost/session/RequestNames.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace fx::fxhost {
namespace {

void CopyText(char (&into)[WatchRecord::kTextSize], const std::string& text)
{
    const std::size_t length = std::min(text.size(), WatchRecord::kTextSize - 1);
    std::memcpy(into, text.data(), length);
    into[length] = '\0';
}

} // namespace

std::uint64_t SteadyMilliseconds()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

RequestWatch& RequestWatch::Instance()
{
    static RequestWatch watch;
    return watch;
}

RequestWatch::RequestWatch()
{
    static WatchRecord unread;
    record_ = &unread;
    record_->limitMs.store(static_cast<std::uint32_t>(kDefaultRequestSeconds * 1000));
}

void RequestWatch::UseRecord(WatchRecord& record)
{
    record.limitMs.store(record_->limitMs.load());
    record_ = &record;
}

void RequestWatch::Entering(FFUInt32 code, FFMixed input, FFInstanceID)
{
    Push(DescribeRequest(code, input));
}

void RequestWatch::Returned() { Pop(); }

void RequestWatch::BeginStage(const std::string& what) { Push(what); }

void RequestWatch::EndStage() { Pop(); }

void RequestWatch::Push(const std::string& what)
{
    stack_.emplace_back(what, SteadyMilliseconds());
    // Hidden while the text changes, so a reader never pairs a new text with an old start.
    record_->depth.store(0, std::memory_order_release);
    CopyText(record_->current, what);
    record_->startedMs.store(stack_.back().second, std::memory_order_relaxed);
    record_->depth.store(static_cast<std::uint32_t>(stack_.size()), std::memory_order_release);
}

void RequestWatch::Pop()
{
    if (stack_.empty())
        return;
    const std::string finished = stack_.back().first;
    stack_.pop_back();
    record_->depth.store(0, std::memory_order_release);
    // Once nothing runs, the text keeps the last request, for "after ..." messages.
    CopyText(record_->current, stack_.empty() ? finished : stack_.back().first);
    if (!stack_.empty())
        record_->startedMs.store(stack_.back().second, std::memory_order_relaxed);
    record_->depth.store(static_cast<std::uint32_t>(stack_.size()), std::memory_order_release);
}

void RequestWatch::SetTimeLimit(double seconds)
{
    record_->limitMs.store(static_cast<std::uint32_t>(std::clamp(seconds, 0.0, 4.0e6) * 1000.0));
}

void RequestWatch::Publish(const std::string& partialOutput)
{
    const std::size_t length = std::min(partialOutput.size(), WatchRecord::kPartialSize);
    record_->partialLength.store(0, std::memory_order_release);
    std::memcpy(record_->partial, partialOutput.data(), length);
    record_->partialLength.store(static_cast<std::uint32_t>(length), std::memory_order_release);
}

} // namespace fx::fxhost
