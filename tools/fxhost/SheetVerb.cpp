// fxhost sheet PLUGIN [options]: one picture that shows what the main
// parameters do. Each row sweeps one parameter over a few values with the
// others at their defaults; every cell is the synthetic performer at the
// same host time, rendered by a fresh instance after the same warm-up, so
// cells differ only by the swept value.
#include "tools/fxhost/ContactSheet.h"
#include "tools/fxhost/HostClockSwitch.h"
#include "tools/fxhost/LoadedPlugin.h"
#include "tools/fxhost/PluginSurvey.h"
#include "tools/fxhost/RenderSession.h"
#include "tools/fxhost/SheetOptions.h"
#include "tools/fxhost/Verb.h"
#include "tools/fxhost/VerbSettings.h"

#include "tools/imageio/PngFile.h"
#include "tools/imageio/SyntheticPerformer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace fx::fxhost {
namespace {

struct SweptParameter {
    std::string name;
    std::vector<float> values;
};

// The look's main controls. Speed, Particles and Mix are left out: Speed
// shows only in motion, sparkles are too small to read at cell size, and
// Mix is a plain cross-fade.
const std::vector<SweptParameter>& Sweep()
{
    static const std::vector<SweptParameter> sweep = {
        {"Dissolve", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"Direction", {0.0f, 90.0f, 180.0f, 270.0f}},
        {"Streak", {0.0f, 0.5f, 1.0f}},
        {"Scale", {1.0f, 2.5f, 5.0f, 8.0f}},
        {"Gloss", {0.0f, 0.5f, 1.0f}},
        {"Volume_3D", {0.0f, 0.5f, 1.0f}},
    };
    return sweep;
}

// Another effect's sheet: its own ranged controls, those it declares before
// the framework's first option (Motion_Mode or later), at most six, each at
// the ends and the middle of its range; and the studio 3D stage when it has
// one, because that is what an author builds it for.
std::vector<SweptParameter> OwnSweep(const PluginSurvey& survey)
{
    std::vector<SweptParameter> sweep;
    std::vector<std::pair<std::string, RangeStruct>> picked;
    for (const ParameterDescription& parameter : survey.parameters) {
        if (parameter.type == FF_TYPE_OPTION)
            break;
        if (parameter.type == FF_TYPE_STANDARD && parameter.name && parameter.range && picked.size() < 6)
            picked.emplace_back(*parameter.name, *parameter.range);
    }
    for (const ParameterDescription& parameter : survey.parameters)
        if (parameter.name && *parameter.name == "Studio_3D" && parameter.range)
            picked.emplace_back(*parameter.name, *parameter.range);
    for (const auto& [name, range] : picked)
        sweep.push_back({name, {range.min, 0.5f * (range.min + range.max), range.max}});
    return sweep;
}

std::string ValueText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The frames every cell sees: the warm-up frames one host frame apart,
// then the cell's own frame at the chosen time.
struct CellClip {
    std::vector<HostClock> clocks;
    std::vector<imageio::RgbaImage> pictures;
};

CellClip MakeCellClip(const SheetOptions& options)
{
    CellClip clip;
    for (int k = options.warmupFrames; k >= 0; --k) {
        HostClock clock;
        clock.seconds = std::max(0.0, options.seconds - k / kSheetFps);
        clock.bpm = 120;
        clip.clocks.push_back(clock);
        clip.pictures.push_back({options.cell.width, options.cell.height,
            imageio::SyntheticPerformer(options.cell.width, options.cell.height, clock.seconds, options.seed)});
    }
    return clip;
}

// The swept values as settings, row by row; fails when the plug-in lacks
// one of the parameters or refuses a value.
int ResolveSweep(const Verb& verb, const PluginSurvey& survey, const std::vector<SweptParameter>& sweep,
    std::vector<std::vector<ParameterSetting>>& rows)
{
    rows.clear();
    for (const SweptParameter& parameter : sweep) {
        if (!FindParameter(survey, parameter.name))
            return Failure(verb, "the plug-in has no parameter '" + parameter.name +
                    "', which the sheet sweeps");
        std::vector<ParameterAssignment> assignments;
        for (const float value : parameter.values)
            assignments.push_back({parameter.name, ValueText(value)});
        std::vector<ParameterSetting> settings;
        if (const int result = ResolveAssignments(verb, survey, assignments, settings); result != kExitOk)
            return result;
        rows.push_back(settings);
    }
    return kExitOk;
}

bool RenderCell(RenderSession& session, const CellClip& clip, std::vector<std::uint8_t>& picture, std::string& error)
{
    FrameTimes times;
    for (std::size_t frame = 0; frame + 1 < clip.clocks.size(); ++frame)
        if (!session.ProcessFrame(clip.clocks[frame], clip.pictures[frame], times, error))
            return false;
    return session.RenderFrame(clip.clocks.back(), clip.pictures.back(), picture, times, error);
}

} // namespace

int RunSheet(const std::vector<std::string>& arguments)
{
    const Verb& verb = *FindVerb("sheet");
    std::string error;
    const std::optional<SheetOptions> parsed = ParseSheetOptions(arguments, error);
    if (!parsed)
        return UsageError(verb, error);
    const SheetOptions& options = *parsed;
    const auto start = std::chrono::steady_clock::now();

    // Every cell must show the time it names, not whenever it was rendered.
    UseHostClock();
    const std::unique_ptr<LoadedPlugin> loaded = LoadedPlugin::Load(options.pluginPath, error);
    if (!loaded)
        return Failure(verb, error);
    const std::unique_ptr<RenderSession> session = RenderSession::Start(loaded->Plugin(), options.cell, error);
    if (!session)
        return Failure(verb, error);

    const PluginSurvey survey = SurveyPlugin(loaded->Plugin(), loaded->Info(), session->Instance());
    std::vector<ParameterSetting> common;
    if (const int result = ResolveAssignments(verb, survey, options.assignments, common); result != kExitOk)
        return result;
    // The look's own sweep when the plug-in has its controls, else the plug-in's.
    const bool ownLook = std::all_of(Sweep().begin(), Sweep().end(),
        [&](const SweptParameter& parameter) { return FindParameter(survey, parameter.name).has_value(); });
    const std::vector<SweptParameter> sweep = ownLook ? Sweep() : OwnSweep(survey);
    if (sweep.empty())
        return Failure(verb, "the plug-in has no ranged parameter to sweep");
    std::vector<std::vector<ParameterSetting>> rows;
    if (const int result = ResolveSweep(verb, survey, sweep, rows); result != kExitOk)
        return result;

    std::size_t columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    ContactSheet sheet(LayoutSheet(static_cast<int>(rows.size()), static_cast<int>(columns), options.cell));
    const CellClip clip = MakeCellClip(options);
    std::vector<std::uint8_t> picture;
    bool firstCell = true;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const auto rowStart = std::chrono::steady_clock::now();
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const ParameterSetting& swept = rows[row][column];
            if (!firstCell && !session->Reinstantiate(error))
                return Failure(verb, error);
            firstCell = false;
            if (const int result = SendSettings(verb, loaded->Plugin(), session->Instance(), common, true);
                result != kExitOk)
                return result;
            if (const int result = SendSettings(verb, loaded->Plugin(), session->Instance(), {swept}, true);
                result != kExitOk)
                return result;
            const std::string caption = swept.name + " " + swept.shown;
            if (!RenderCell(*session, clip, picture, error))
                return Failure(verb, caption + ": " + error);
            sheet.Place(static_cast<int>(row), static_cast<int>(column), picture, caption);
        }
        if (!options.quiet) {
            char took[32];
            std::snprintf(took, sizeof took, " (%.1f s)", SecondsSince(rowStart));
            std::cerr << "fxhost sheet: " << sweep[row].name << " done" << took << '\n';
        }
    }

    const std::filesystem::path out(options.outFile);
    std::error_code failure;
    if (out.has_parent_path())
        std::filesystem::create_directories(out.parent_path(), failure);
    if (!imageio::WritePng(options.outFile, sheet.Image(), error))
        return Failure(verb, error);
    if (!options.quiet) {
        char took[32];
        std::snprintf(took, sizeof took, "%.1f s", SecondsSince(start));
        std::cout << "Wrote " << options.outFile << " (" << sheet.Image().width << "x" << sheet.Image().height
                  << ": " << rows.size() << " rows, cells of " << SizeText(options.cell) << " at "
                  << ValueText(static_cast<float>(options.seconds)) << " s) in " << took << '\n';
    }
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
