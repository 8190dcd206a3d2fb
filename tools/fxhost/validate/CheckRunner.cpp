#include "tools/fxhost/validate/CheckRunner.h"

#include "tools/fxhost/cli/Verb.h"
#include "tools/fxhost/media/ChildProcess.h"
#include "tools/fxhost/session/HostClockSwitch.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/validate/CheckHost.h"
#include "tools/fxhost/validate/CheckProtocol.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace fx::fxhost {
namespace {

std::string BrokenRule(const Check& check) { return "rule \"" + std::string(check.Rule()) + "\""; }

std::string FailureMessage(const Check& check, const std::string& request, const std::string& where,
    const std::string& detail)
{
    return BrokenRule(check) + " broken in " + request + (where.empty() ? "" : ", " + where) + ": " + detail;
}

// The guard's own sentence about a crash or hang, from the check's stderr:
// its last line that fxhost wrote, without the "fxhost validate: ".
std::string GuardSentence(const std::string& errors)
{
    const std::string prefix = "fxhost validate: ";
    std::istringstream lines(errors);
    std::string line, found;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0)
            found = line.substr(prefix.size());
    return found;
}

std::string LastLine(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty())
            last = line;
    return last;
}

// The verdict from what a check printed (in protocol lines) and how its
// process ended.
CheckVerdict VerdictFrom(const Check& check, const std::string& output, const std::string& errors, int exitCode)
{
    CheckVerdict verdict;
    verdict.check = &check;
    std::string where;
    bool decided = false;
    for (const ProtocolRecord& record : ReadProtocol(output)) {
        if (record.tag == kWhereTag && !record.fields.empty())
            where = record.fields[0];
        else if (record.tag == kNoteTag && !record.fields.empty())
            verdict.notes.push_back(record.fields[0]);
        else if (record.tag == kPassTag) {
            verdict.outcome = CheckVerdict::Outcome::Passed;
            decided = true;
        } else if (record.tag == kFailTag && record.fields.size() >= 3) {
            verdict.outcome = CheckVerdict::Outcome::Failed;
            verdict.message = FailureMessage(check, record.fields[0], record.fields[1], record.fields[2]);
            decided = true;
        }
    }
    if (decided && exitCode == 0)
        return verdict;
    verdict.outcome = CheckVerdict::Outcome::Failed;
    if (decided)
        return verdict; // the verdict stands; the process ended badly after it (a crash at unloading is reported there)
    const std::string sentence = GuardSentence(errors);
    if (!sentence.empty())
        verdict.message = BrokenRule(check) + ": " + sentence + (where.empty() ? "" : ", " + where);
    else
        verdict.message = BrokenRule(check) + ": the check's process " +
            (exitCode < 0 ? "did not run to its end" : "ended with exit code " + std::to_string(exitCode)) +
            " before a verdict" + (where.empty() ? "" : ", " + where) +
            (errors.empty() ? "" : " (" + LastLine(errors) + ")");
    return verdict;
}

std::vector<std::string> ChildArguments(const Check& check, const ValidateRun& run, const RunnerOptions& options,
    const std::string& program)
{
    const ValidateSettings& settings = run.settings;
    std::vector<std::string> arguments = {program, "validate", run.pluginPath, kRunCheckOption, check.Name(),
        "--strictness", std::to_string(settings.strictness), "--seed", std::to_string(settings.seed), "--size",
        SizeText(settings.size), "--max-size", SizeText(settings.largest)};
    if (settings.maxFrameMs)
        arguments.insert(arguments.end(), {"--max-frame-ms", NumberText(*settings.maxFrameMs)});
    if (settings.maxMemoryMb)
        arguments.insert(arguments.end(), {"--max-memory-mb", NumberText(*settings.maxMemoryMb)});
    if (!options.timeoutArgument.empty())
        arguments.push_back(options.timeoutArgument);
    return arguments;
}

std::string SecondsText(double seconds)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << seconds << " s";
    return text.str();
}

} // namespace

int RunCheckHere(const Check& check, const std::string& pluginPath, const ValidateSettings& settings)
{
    UseHostClock();
    std::string error;
    const std::unique_ptr<LoadedPlugin> loaded = LoadedPlugin::Load(pluginPath, error);
    if (!loaded) {
        std::cout << ProtocolLine(kFailTag, {"loading the plug-in", "", error}) << std::flush;
        return kExitOk;
    }
    std::cout << ProtocolLine(kIdentityTag, {loaded->Info().name, loaded->Info().uniqueId});
    std::string verdict;
    std::vector<std::string> notes;
    {
        CheckHost host(*loaded, settings);
        try {
            check.Run(host);
            verdict = ProtocolLine(kPassTag, {});
        } catch (const CheckFailure& failure) {
            verdict = ProtocolLine(kFailTag, {failure.request, failure.where, failure.detail});
        } catch (const std::exception& failure) {
            verdict = ProtocolLine(kFailTag, {"the tool's own work", host.Where(), failure.what()});
        }
        notes = host.Notes();
    }
    for (const std::string& note : notes)
        std::cout << ProtocolLine(kNoteTag, {note});
    std::cout << verdict << std::flush;
    return std::cout.good() ? kExitOk : kExitFailure;
}

void RunChecks(const CheckChoice& choice, const RunnerOptions& options, ValidateRun& run, std::ostream& progress)
{
    const std::string program = OwnProgramPath();
    const auto runStart = std::chrono::steady_clock::now();
    std::vector<CheckVerdict> ran;
    int number = 0;
    for (const Check* check : choice.run) {
        ++number;
        progress << "validate: [" << number << '/' << choice.run.size() << "] " << check->Group() << '/'
                 << check->Name() << " ..." << std::flush;
        const auto start = std::chrono::steady_clock::now();
        std::string output, errors;
        int exitCode = 0;
        if (options.inProcess) {
            std::ostringstream captured;
            std::streambuf* const original = std::cout.rdbuf(captured.rdbuf());
            exitCode = RunCheckHere(*check, run.pluginPath, run.settings);
            std::cout.rdbuf(original);
            output = captured.str();
        } else {
            exitCode = RunCollecting(ChildArguments(*check, run, options, program), output, errors);
        }
        for (const ProtocolRecord& record : ReadProtocol(output))
            if (record.tag == kIdentityTag && record.fields.size() == 2) {
                run.pluginName = record.fields[0];
                run.pluginId = record.fields[1];
            }
        CheckVerdict verdict = VerdictFrom(*check, output, errors, exitCode);
        verdict.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        progress << (verdict.outcome == CheckVerdict::Outcome::Passed ? " pass" : " FAIL") << " ("
                 << SecondsText(verdict.seconds) << ")\n";
        if (verdict.outcome == CheckVerdict::Outcome::Failed)
            progress << "  " << verdict.message << '\n';
        progress.flush();
        ran.push_back(std::move(verdict));
    }
    run.verdicts.clear();
    for (const std::unique_ptr<Check>& check : AllChecks()) {
        const auto done = std::find_if(ran.begin(), ran.end(),
            [&](const CheckVerdict& verdict) { return verdict.check == check.get(); });
        if (done != ran.end()) {
            run.verdicts.push_back(*done);
            continue;
        }
        CheckVerdict skipped;
        skipped.check = check.get();
        const bool skippedByName = std::find(choice.leftOut.begin(), choice.leftOut.end(), check.get()) !=
                choice.leftOut.end() &&
            (check->Strictness() <= run.settings.strictness || !run.only.empty());
        skipped.notes.push_back(skippedByName ? "not chosen (--only, --skip)"
                                              : "runs from strictness " + std::to_string(check->Strictness()));
        run.verdicts.push_back(std::move(skipped));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
}

} // namespace fx::fxhost
