// fxhost validate PLUGIN [options]: runs the validator's checks on a
// plug-in, each in a guarded process of its own, and reports a verdict per
// check as text, JSON and JUnit XML.
#include "tools/fxhost/cli/VerbCommandLine.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/session/PluginGuard.h"
#include "tools/fxhost/validate/CheckRegistry.h"
#include "tools/fxhost/validate/CheckRunner.h"
#include "tools/fxhost/validate/ValidateReport.h"
#include "tools/fxhost/verbs/VerbTable.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

namespace fx::fxhost {
namespace {

// What one command line asks for. Both RunValidate and RunOneCheck get it from
// ParseValidateOptions, and runCheck tells the two uses apart: empty means choose and run checks,
// a name means run just that one.
struct ValidateOptions {
    std::string pluginPath;
    ValidateSettings settings;
    // Tells a seed from the command line from the default in settings, which is replaced by a
    // random one when this stays false.
    bool seedGiven = false;
    std::vector<std::string> only;
    std::vector<std::string> skip;
    std::string reportPath;
    std::string junitPath;
    std::string runCheck; // in a check's own process
    bool inProcess = false;
    // The guard's time limit as a single "--timeout=S" argument, or empty when none was given.
    std::string timeoutArgument;
};

// --only and --skip take a name, or several separated by commas.
VerbCommandLine::Reader NamesReader(std::vector<std::string>& names)
{
    // The reader keeps a reference, so the vector must stay alive and in place until parsing is
    // over. It appends, so a repeated option adds to the earlier names.
    return [&names](const std::string& value, std::string&) {
        std::istringstream parts(value);
        std::string name;
        // Empty pieces are dropped: "cost,,sizes," gives cost and sizes.
        while (std::getline(parts, name, ','))
            if (!name.empty())
                names.push_back(name);
        // No name is refused here; the lists go as they are to ChooseChecks, which can still turn
        // the command line down.
        return true;
    };
}

// The limit stays an empty optional unless its option is given, which keeps "no limit" apart from
// a limit of 0.
VerbCommandLine::Reader LimitReader(const std::string& option, std::optional<double>& limit)
{
    // The option's name is captured by value because callers pass a literal, whose temporary
    // string is gone before the reader runs; the limit is captured by reference because it is the
    // result.
    return [option, &limit](const std::string& value, std::string& error) {
        const std::optional<double> number = RealNumber(value);
        if (!number || *number < 0)
            return Complain(option, value, "a number of 0 or more", error);
        limit = number;
        return true;
    };
}

// The guard's --timeout as given, to hand on to each check's process.
std::string TimeoutArgument(const std::vector<std::string>& arguments)
{
    // Reads the raw arguments, since ParseValidateOptions registers no reader for --timeout. The
    // first one found wins, and both spellings come out alike: "--timeout 30" and "--timeout=30"
    // give "--timeout=30".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        if (arguments[i].rfind("--timeout=", 0) == 0)
            return arguments[i];
        // The bound keeps a --timeout at the very end from reading past the arguments.
        if (arguments[i] == "--timeout" && i + 1 < arguments.size())
            return "--timeout=" + arguments[i + 1];
    }
    return {};
}

// Turns the arguments into options, or gives nullopt with the reason in error. The readers write
// straight into the local options object, so it must not be moved or returned before Parse has
// finished with them.
std::optional<ValidateOptions> ParseValidateOptions(const std::vector<std::string>& arguments, std::string& error)
{
    ValidateOptions options;
    VerbCommandLine line;
    line.Plugin(options.pluginPath);
    line.Value("--strictness", WholeNumberReader("--strictness", 1, kMostStrict, options.settings.strictness));
    line.Value("--seed", [&](const std::string& value, std::string& complaint) {
        options.seedGiven = true;
        return ReadSeed("--seed", value, options.settings.seed, complaint);
    });
    // The frame size is bounded at 4096, apart from --max-size below, which goes up to kMaxSide.
    line.Value("--size", SizeReader("--size", 4096, "WIDTHxHEIGHT", options.settings.size));
    line.Value("--max-size", SizeReader("--max-size", kMaxSide, "WIDTHxHEIGHT", options.settings.largest));
    line.Value("--max-frame-ms", LimitReader("--max-frame-ms", options.settings.maxFrameMs));
    line.Value("--max-memory-mb", LimitReader("--max-memory-mb", options.settings.maxMemoryMb));
    line.Repeatable("--only", NamesReader(options.only));
    line.Repeatable("--skip", NamesReader(options.skip));
    line.Value("--report", [&](const std::string& value, std::string&) {
        options.reportPath = value;
        return true;
    });
    line.Value("--junit", [&](const std::string& value, std::string&) {
        options.junitPath = value;
        return true;
    });
    line.Value(kRunCheckOption, [&](const std::string& value, std::string& complaint) {
        // A name that FindCheck does not know is refused here, which is what lets RunOneCheck
        // dereference FindCheck's result without a test.
        if (!FindCheck(value))
            return Complain(kRunCheckOption, value, "the name of a check", complaint);
        options.runCheck = value;
        return true;
    });
    if (!line.Parse(arguments, error))
        return std::nullopt;
    // --in-process has no reader above either, so it is looked up in the raw arguments.
    options.inProcess = std::find(arguments.begin(), arguments.end(), kInProcessOption) != arguments.end();
    options.timeoutArgument = TimeoutArgument(arguments);
    // The remainder plus 1 gives a seed from 1 to 1000000: a draw of 999999 gives 1000000, and a
    // draw of 1000000 gives 1. RunValidate prints it, so the run can be repeated with --seed.
    if (!options.seedGiven)
        options.settings.seed = std::random_device{}() % 1000000 + 1;
    return options;
}

// Runs the single check named by runCheck in the current process. RunValidate calls it directly
// with --in-process and otherwise hands it to the guard as kCheckVerb's function; since a verb's
// function receives only the arguments, it parses them again. It must be reached only with
// runCheck set, which RunValidate tests first.
int RunOneCheck(const std::vector<std::string>& arguments)
{
    std::string error;
    const std::optional<ValidateOptions> options = ParseValidateOptions(arguments, error);
    if (!options)
        return UsageError(*FindVerb("validate"), error);
    return RunCheckHere(*FindCheck(options->runCheck), options->pluginPath, options->settings);
}

// A check's own process: the plug-in guard around the one check.
const Verb kCheckVerb = {"validate", "", "", "", RunOneCheck, true};

// Takes the writer as a function pointer so the JSON and JUnit reports share the same opening,
// closing and error handling. An existing file at the path is overwritten.
bool WriteReportFile(const std::string& path, void (*write)(std::ostream&, const ValidateRun&), const ValidateRun& run,
    std::string& error)
{
    // Binary mode keeps line ends as written, where Windows would turn each \n into \r\n.
    std::ofstream file(path, std::ios::binary);
    if (file)
        write(file, run);
    // Closing flushes what is still buffered, so it has to come before the test: a full disk may
    // show only now. A file that never opened fails the same test.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

// Runs in two roles. With a check named it runs that one check and returns its result; otherwise
// it chooses the checks, has RunChecks run them, and writes the reports. Bad options end in
// UsageError, an unreadable plug-in or report file in Failure.
int RunValidate(const std::vector<std::string>& arguments)
{
    // Dereferenced without a test because the verb table has a row named validate.
    const Verb& verb = *FindVerb("validate");
    std::string error;
    const std::optional<ValidateOptions> options = ParseValidateOptions(arguments, error);
    if (!options)
        return UsageError(verb, error);
    // Must come before the choosing below, or a check's own process would start a whole run again.
    // The guard gets kCheckVerb and not the table's row, because that row's function is this one.
    if (!options->runCheck.empty())
        return options->inProcess ? RunOneCheck(arguments) : RunGuarded(kCheckVerb, arguments);

    // Every check would say so, one by one: a file that cannot be read is said once.
    if (!std::ifstream(options->pluginPath, std::ios::binary))
        return Failure(verb, "cannot read plug-in '" + options->pluginPath + "'");
    CheckChoice choice;
    // Without this, a bad choice of checks would come to light only after the plug-in had been
    // started.
    if (!ChooseChecks(options->settings.strictness, options->only, options->skip, choice, error))
        return UsageError(verb, error);
    // Carries the settings and choices into RunChecks and then on to the report writers, so these
    // fields are filled before the checks start.
    ValidateRun run;
    run.pluginPath = options->pluginPath;
    run.settings = options->settings;
    run.only = options->only;
    run.skip = options->skip;
    // Read without running any of the plug-in here: the name is for the report's title only.
    run.pluginName = "?";
    run.pluginId = "?";
    // Goes to stderr, as the progress does, so stdout holds nothing but the report and can be
    // piped or saved.
    std::cerr << "validate: " << options->pluginPath << ", strictness " << run.settings.strictness << ", seed "
              << run.settings.seed << ": " << choice.run.size() << " checks, each in a process of its own\n";
    RunnerOptions runner;
    runner.inProcess = options->inProcess;
    runner.timeoutArgument = options->timeoutArgument;
    RunChecks(choice, runner, run, std::cerr);
    WriteTextReport(std::cout, run);
    // An empty path means the option was not given. The text report is already out by now, so a
    // file that cannot be written loses only the files; a failure here also ends the verb before
    // the JUnit file is tried.
    if (!options->reportPath.empty() && !WriteReportFile(options->reportPath, WriteJsonReport, run, error))
        return Failure(verb, error);
    if (!options->junitPath.empty() && !WriteReportFile(options->junitPath, WriteJunitReport, run, error))
        return Failure(verb, error);
    // The state of stdout counts too: if the text report could not be written, say to a closed
    // pipe, the exit code is a failure even when all checks passed.
    return run.Passed() && std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
