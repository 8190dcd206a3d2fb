#include "tools/fxhost/cli/VerbCommandLine.h"

#include "tools/fxhost/cli/Verb.h"

#include <CLI/CLI.hpp>

namespace fx::fxhost {

namespace {

TimeLimitHandler timeLimitHandler = nullptr;

} // namespace

void SetTimeLimitHandler(TimeLimitHandler handler) { timeLimitHandler = handler; }

VerbCommandLine::VerbCommandLine() : app_(std::make_unique<CLI::App>())
{
    // main answers --help before a verb runs, with the verb's own text.
    app_->set_help_flag();
    app_->allow_extras(false);
    app_->positionals_at_end(false);
    // Options start with '-' on every platform: on Windows CLI11 would also
    // take "/x" for one, and a path from the root (as Wine passes them) for
    // no path at all.
    app_->allow_windows_style_options(false);
}

VerbCommandLine::~VerbCommandLine() = default;

void VerbCommandLine::Plugin(std::string& path)
{
    plugin_ = &path;
    app_->add_option("PLUGIN", path)->required();
    Value("--timeout", [](const std::string& value, std::string& error) {
        const auto seconds = RealNumber(value);
        if (!seconds || *seconds < 0 || *seconds > 1e6)
            return Complain("--timeout", value, "seconds from 0 (no limit) to 1000000", error);
        if (timeLimitHandler)
            timeLimitHandler(*seconds);
        return true;
    });
    Flag(kInProcessOption, inProcess_);
}

void VerbCommandLine::Paths(std::vector<std::string>& paths, std::size_t count, const std::string& missing)
{
    missingPaths_ = missing;
    pathNoun_ = "picture or folder";
    app_->add_option("PATHS", paths)->expected(0, static_cast<int>(count));
}

void VerbCommandLine::Value(const std::string& option, Reader read)
{
    app_->add_option_function<std::string>(option, [option, read](const std::string& value) {
            std::string error;
            if (!read(value, error))
                throw CLI::ValidationError(error);
        })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void VerbCommandLine::Repeatable(const std::string& option, Reader read)
{
    app_->add_option_function<std::vector<std::string>>(option, [read](const std::vector<std::string>& values) {
            for (const std::string& value : values) {
                std::string error;
                if (!read(value, error))
                    throw CLI::ValidationError(error);
            }
        })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->expected(1);
}

void VerbCommandLine::Flag(const std::string& option, bool& set)
{
    app_->add_flag(option, set)->disable_flag_override();
}

bool VerbCommandLine::Parse(const std::vector<std::string>& arguments, std::string& error)
{
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend()); // CLI11 takes them last first
    try {
        app_->parse(reversed);
    } catch (const CLI::ExtrasError&) {
        const std::vector<std::string> extras = app_->remaining();
        const std::string first = extras.empty() ? std::string() : extras.front();
        if (first.size() > 1 && first.front() == '-')
            error = "unknown option '" + first.substr(0, first.find('=')) + "'";
        else
            error = "more than one " + pathNoun_ + " given (" + (plugin_ ? "'" + *plugin_ + "', " : "") + "'" + first +
                "')";
        return false;
    } catch (const CLI::RequiredError&) {
        error = missingPaths_;
        return false;
    } catch (const CLI::ArgumentMismatch& mismatch) {
        // "--frames: 1 required TEXT missing", or "quiet was given a disallowed flag override".
        const std::string what = mismatch.what();
        if (what.find("flag override") != std::string::npos)
            error = "--" + what.substr(0, what.find(' ')) + " takes no value";
        else
            error = what.substr(0, what.find(':')) + " needs a value";
        return false;
    } catch (const CLI::ParseError& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

VerbCommandLine::Reader WholeNumberReader(const std::string& option, int minimum, int maximum, int& number)
{
    return [option, minimum, maximum, &number](const std::string& value, std::string& error) {
        const auto whole = WholeNumber(value);
        if (!whole || *whole < minimum || *whole > maximum)
            return Complain(option, value,
                "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum), error);
        number = static_cast<int>(*whole);
        return true;
    };
}

VerbCommandLine::Reader FrameCountReader(const std::string& option, int minimum, int maximum, int& frames)
{
    return [option, minimum, maximum, &frames](const std::string& value, std::string& error) {
        return ReadFrameCount(option, value, minimum, maximum, frames, error);
    };
}

VerbCommandLine::Reader NonEmptyReader(const std::string& option, const std::string& what, std::string& text)
{
    return [option, what, &text](const std::string& value, std::string& error) {
        if (value.empty())
            return Complain(option, value, what, error);
        text = value;
        return true;
    };
}

bool ReadSeconds(const std::string& option, const std::string& value, double& seconds, std::string& error)
{
    constexpr double kMaxSeconds = 1e6;
    const auto read = RealNumber(value);
    if (!read || *read < 0 || *read > kMaxSeconds)
        return Complain(option, value, "seconds from 0 to 1000000", error);
    seconds = *read;
    return true;
}

VerbCommandLine::Reader SeedReader(const std::string& option, std::uint32_t& seed)
{
    return [option, &seed](const std::string& value, std::string& error) {
        return ReadSeed(option, value, seed, error);
    };
}

VerbCommandLine::Reader AssignmentReader(const std::string& option, std::vector<ParameterAssignment>& assignments)
{
    return [option, &assignments](const std::string& value, std::string& error) {
        return ReadAssignment(option, value, assignments, error);
    };
}

VerbCommandLine::Reader SizeReader(const std::string& option, int maxSide, const std::string& what, FrameSize& size)
{
    return [option, maxSide, what, &size](const std::string& value, std::string& error) {
        const auto parsed = ParseFrameSize(value);
        if (!parsed || parsed->width > maxSide || parsed->height > maxSide)
            return Complain(option, value, what + ", each from 1 to " + std::to_string(maxSide), error);
        size = *parsed;
        return true;
    };
}

} // namespace fx::fxhost
