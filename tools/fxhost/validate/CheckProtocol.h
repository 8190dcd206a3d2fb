// What a check's child process tells the validator on its stdout: tagged,
// tab-separated lines among whatever else the plug-in prints there. The
// child publishes where it is through the request watch, so a crash report
// written by the guard carries the frame too.
#pragma once

#include <string>
#include <vector>

namespace fx::fxhost {

constexpr const char* kIdentityTag = "identity"; // the plug-in's name and ID, for the report's title
constexpr const char* kWhereTag = "where";     // where the check is: "frame 3 at 160x90"
constexpr const char* kNoteTag = "note";       // something measured, for the report
constexpr const char* kPassTag = "pass";
constexpr const char* kFailTag = "fail";       // request, where, detail

// "fxhost-validate<TAB>tag<TAB>field...\n"; tabs and line ends in the
// fields become spaces.
std::string ProtocolLine(const std::string& tag, const std::vector<std::string>& fields);

struct ProtocolRecord {
    std::string tag;
    std::vector<std::string> fields;
};

// The tagged lines of `output`, in order; every other line is left out.
std::vector<ProtocolRecord> ReadProtocol(const std::string& output);

} // namespace fx::fxhost
