// GPU time of whole frames from pairs of GL timestamps, read back only once
// the GPU has them, so measuring never makes a frame wait. Four pairs are in
// flight at most; a frame that finds its pair still busy goes unmeasured.
#pragma once

#include <GL/glew.h>

#include <array>

namespace fx::diag {

class TimestampRing {
public:
    static constexpr int kEntries = 4;

    // Sums of the GPU times that arrived.
    struct Arrivals {
        double sumMs = 0.0;
        double maxMs = 0.0;
        int count = 0;
    };

    // Reads every finished pair into `arrivals`, then starts the frame's
    // pair unless it is still in flight. Makes the queries on first use.
    void BeginFrame(Arrivals& arrivals);
    // Ends the frame's pair when BeginFrame started it.
    void EndFrame();
    // Deletes the queries; the next frame makes new ones. Needs the
    // context they were made in.
    void Release();

    bool QueriesMade() const { return made_; }

private:
    std::array<GLuint, kEntries> start_{};
    std::array<GLuint, kEntries> end_{};
    std::array<bool, kEntries> pending_{};
    int index_ = 0;
    bool made_ = false;
    bool started_ = false; // this frame's start timestamp was recorded
};

} // namespace fx::diag
