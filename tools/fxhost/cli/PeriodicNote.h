// When to say how long work is getting on: at most once per interval, so
// work that goes quickly says nothing and slow work says where it is.
#pragma once

#include <chrono>

namespace fx::fxhost {

class PeriodicNote {
public:
    explicit PeriodicNote(std::chrono::steady_clock::duration interval) : interval_(interval) {}

    // Counts the interval from now (something was just said).
    void Restart() { last_ = std::chrono::steady_clock::now(); }
    // True, and counts afresh, once the interval has passed since the last time.
    bool Due()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < interval_)
            return false;
        last_ = now;
        return true;
    }

private:
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

} // namespace fx::fxhost
