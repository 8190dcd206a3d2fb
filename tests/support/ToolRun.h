// Runs a command-line program the way a user's shell does and captures what
// it printed. Output files are unique per process and test, so tests may run
// in parallel.
#pragma once

#include <string>

namespace fx::test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `arguments` is passed through the shell as written; quote paths in it.
ToolRun RunTool(const std::string& executable, const std::string& arguments);

// Whether what a tool printed holds `part`.
bool Contains(const std::string& text, const std::string& part);

// The file fxhost writes frame `frame` of a PNG sequence to in `folder`.
std::string FrameFile(const std::string& folder, int frame);

} // namespace fx::test
