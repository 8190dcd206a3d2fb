// Counts the GL calls a plug-in makes, by entry point, while counting is on.
// The plug-in's entry points are swapped for counting ones: GLEW's function
// pointers (process globals, shared with the plug-in through Debian's
// libGLEW) for everything above GL 1.1, and the program's own definitions of
// the GL 1.1 entry points, which the dynamic linker finds before libOpenGL's
// when it resolves the plug-in's imports.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace fx::test {

struct GlCall {
    std::string name;
    std::size_t index; // place in the counted stream, from 0
};

class GlCallCount {
public:
    // Counts every GL call until Stop.
    void Start();
    void Stop();

    // Called by the counting entry points.
    void Record(const char* name);

    const std::vector<GlCall>& Calls() const { return calls_; }
    std::map<std::string, int> ByName() const;

private:
    std::vector<GlCall> calls_;
};

// Whether a call asks the driver for state: glGet* and glIsEnabled*.
bool IsStateQuery(const std::string& name);

} // namespace fx::test
