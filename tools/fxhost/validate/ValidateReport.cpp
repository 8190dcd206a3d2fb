#include "tools/fxhost/validate/ValidateReport.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace fx::fxhost {
namespace {

const char* OutcomeWord(CheckVerdict::Outcome outcome)
{
    switch (outcome) {
    case CheckVerdict::Outcome::Passed: return "pass";
    case CheckVerdict::Outcome::Failed: return "FAIL";
    case CheckVerdict::Outcome::Skipped: return "skip";
    }
    return "?";
}

std::string Seconds(double seconds)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << seconds;
    return text.str();
}

std::string JsonText(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// Text for an XML attribute or element; control characters XML 1.0 cannot
// hold become spaces.
std::string XmlText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default:
            escaped += static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' ? ' ' : c;
        }
    }
    return escaped;
}

std::string Summary(const ValidateRun& run)
{
    return std::to_string(run.Count(CheckVerdict::Outcome::Passed)) + " passed, " +
        std::to_string(run.Count(CheckVerdict::Outcome::Failed)) + " failed, " +
        std::to_string(run.Count(CheckVerdict::Outcome::Skipped)) + " skipped";
}

} // namespace

void WriteTextReport(std::ostream& out, const ValidateRun& run)
{
    out << "fxhost validate: " << run.pluginName << " (" << run.pluginId << "), " << run.pluginPath << '\n'
        << "strictness " << run.settings.strictness << ", seed " << run.settings.seed << ", frames of "
        << SizeText(run.settings.size) << ", sizes up to " << SizeText(run.settings.largest) << '\n';
    std::string group;
    std::size_t nameWidth = 0;
    for (const CheckVerdict& verdict : run.verdicts)
        nameWidth = std::max(nameWidth, std::string(verdict.check->Name()).size());
    for (const CheckVerdict& verdict : run.verdicts) {
        if (verdict.check->Group() != group) {
            group = verdict.check->Group();
            out << '\n' << group << '\n';
        }
        out << "  " << OutcomeWord(verdict.outcome) << "  " << std::left << std::setw(static_cast<int>(nameWidth))
            << verdict.check->Name() << std::right << "  ";
        if (verdict.outcome == CheckVerdict::Outcome::Failed)
            out << verdict.message;
        else if (verdict.outcome == CheckVerdict::Outcome::Skipped)
            out << (verdict.notes.empty() ? std::string() : verdict.notes.front());
        else
            out << verdict.check->Rule();
        if (verdict.outcome != CheckVerdict::Outcome::Skipped)
            out << " (" << Seconds(verdict.seconds) << " s)";
        out << '\n';
        if (verdict.outcome != CheckVerdict::Outcome::Skipped)
            for (const std::string& note : verdict.notes)
                out << "        " << note << '\n';
    }
    out << "\nsummary: " << Summary(run) << " in " << Seconds(run.seconds) << " s, seed " << run.settings.seed << ": "
        << (run.Passed() ? "the plug-in passed" : "the plug-in FAILED") << '\n';
    for (const CheckVerdict& verdict : run.verdicts)
        if (verdict.outcome == CheckVerdict::Outcome::Failed)
            out << "  again: " << run.ReplayCommand(*verdict.check) << '\n';
}

void WriteJsonReport(std::ostream& out, const ValidateRun& run)
{
    out << "{\n  \"plugin\": " << JsonText(run.pluginPath) << ",\n  \"name\": " << JsonText(run.pluginName)
        << ",\n  \"id\": " << JsonText(run.pluginId) << ",\n  \"strictness\": " << run.settings.strictness
        << ",\n  \"seed\": " << run.settings.seed << ",\n  \"size\": " << JsonText(SizeText(run.settings.size))
        << ",\n  \"maxSize\": " << JsonText(SizeText(run.settings.largest))
        << ",\n  \"passed\": " << (run.Passed() ? "true" : "false") << ",\n  \"summary\": {\"passed\": "
        << run.Count(CheckVerdict::Outcome::Passed) << ", \"failed\": " << run.Count(CheckVerdict::Outcome::Failed)
        << ", \"skipped\": " << run.Count(CheckVerdict::Outcome::Skipped) << ", \"seconds\": " << Seconds(run.seconds)
        << "},\n  \"checks\": [";
    for (std::size_t i = 0; i < run.verdicts.size(); ++i) {
        const CheckVerdict& verdict = run.verdicts[i];
        const char* outcome = verdict.outcome == CheckVerdict::Outcome::Passed ? "pass"
            : verdict.outcome == CheckVerdict::Outcome::Failed                ? "fail"
                                                                              : "skip";
        out << (i ? ",\n" : "\n") << "    {\"name\": " << JsonText(verdict.check->Name())
            << ", \"group\": " << JsonText(verdict.check->Group()) << ", \"rule\": " << JsonText(verdict.check->Rule())
            << ", \"strictness\": " << verdict.check->Strictness() << ", \"outcome\": \"" << outcome
            << "\", \"seconds\": " << Seconds(verdict.seconds) << ", \"message\": " << JsonText(verdict.message)
            << ", \"notes\": [";
        for (std::size_t n = 0; n < verdict.notes.size(); ++n)
            out << (n ? ", " : "") << JsonText(verdict.notes[n]);
        out << "]";
        if (verdict.outcome == CheckVerdict::Outcome::Failed)
            out << ", \"replay\": " << JsonText(run.ReplayCommand(*verdict.check));
        out << '}';
    }
    out << "\n  ]\n}\n";
}

void WriteJunitReport(std::ostream& out, const ValidateRun& run)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"fxhost validate\" tests=\"" << run.verdicts.size() << "\" failures=\""
        << run.Count(CheckVerdict::Outcome::Failed) << "\" skipped=\"" << run.Count(CheckVerdict::Outcome::Skipped)
        << "\" time=\"" << Seconds(run.seconds) << "\">\n"
        << "  <testsuite name=\"" << XmlText(run.pluginName + " (" + run.pluginId + ")") << "\" tests=\""
        << run.verdicts.size() << "\" failures=\"" << run.Count(CheckVerdict::Outcome::Failed) << "\" skipped=\""
        << run.Count(CheckVerdict::Outcome::Skipped) << "\" time=\"" << Seconds(run.seconds) << "\">\n"
        << "    <properties>\n"
        << "      <property name=\"plugin\" value=\"" << XmlText(run.pluginPath) << "\"/>\n"
        << "      <property name=\"strictness\" value=\"" << run.settings.strictness << "\"/>\n"
        << "      <property name=\"seed\" value=\"" << run.settings.seed << "\"/>\n"
        << "    </properties>\n";
    for (const CheckVerdict& verdict : run.verdicts) {
        out << "    <testcase classname=\"" << XmlText(verdict.check->Group()) << "\" name=\""
            << XmlText(verdict.check->Name()) << "\" time=\"" << Seconds(verdict.seconds) << "\"";
        std::string notes;
        for (const std::string& note : verdict.notes)
            notes += note + '\n';
        if (verdict.outcome == CheckVerdict::Outcome::Passed && notes.empty()) {
            out << "/>\n";
            continue;
        }
        out << ">\n";
        if (verdict.outcome == CheckVerdict::Outcome::Failed)
            out << "      <failure message=\"" << XmlText(verdict.message) << "\">"
                << XmlText(verdict.message + "\nagain: " + run.ReplayCommand(*verdict.check)) << "</failure>\n";
        else if (verdict.outcome == CheckVerdict::Outcome::Skipped)
            out << "      <skipped message=\"" << XmlText(notes.empty() ? "" : verdict.notes.front()) << "\"/>\n";
        else
            out << "      <system-out>" << XmlText(notes) << "</system-out>\n";
        out << "    </testcase>\n";
    }
    out << "  </testsuite>\n</testsuites>\n";
}

} // namespace fx::fxhost
