// The GPU's own time for a stretch of GL commands, from two GL timestamp
// queries. Timestamps rather than a time-elapsed query, because only one
// time-elapsed query may run at a time and a plug-in may be running its own
// inside the stretch (pass timing); a timestamp never collides with one.
//
// A renderer that queues commands and rasterises them only at the next
// flush (software renderers such as llvmpipe may) can take both timestamps
// before the work runs, and then this reads close to 0. Wall-clock time
// between two glFinish calls covers that case; the bench shows both.
#pragma once

#include <GL/glew.h>

#include <optional>

namespace fx::fxhost {

class GpuTimer {
public:
    GpuTimer() = default;
    // Needs a current context. Invalid when the driver keeps no timestamps.
    static GpuTimer Create();

    ~GpuTimer();
    GpuTimer(GpuTimer&& other) noexcept;
    GpuTimer& operator=(GpuTimer&& other) noexcept;
    GpuTimer(const GpuTimer&) = delete;
    GpuTimer& operator=(const GpuTimer&) = delete;

    bool Valid() const { return queries_[0] != 0; }
    void Start() const;
    void Stop() const;
    // Waits for both timestamps; empty when invalid.
    std::optional<double> ElapsedMs() const;
    void Reset(); // deletes the queries now; needs the context current

private:
    GLuint queries_[2] = {0, 0};
};

} // namespace fx::fxhost
