// fxhost sheet PLUGIN [options]: one picture that shows what the main
// parameters do. Each row sweeps one parameter over a few values with the
// others at their defaults; every cell is the synthetic performer at the
// same host time, rendered by a fresh instance after the same warm-up, so
// cells differ only by the swept value. With --materials the cells are the
// debris materials instead, each a second into a fast movement.
#include "tools/fxhost/cli/PeriodicNote.h"
#include "tools/fxhost/cli/SheetOptions.h"
#include "tools/fxhost/media/ContactSheet.h"
#include "tools/fxhost/media/FastMovement.h"
#include "tools/fxhost/media/InputPlan.h"
#include "tools/fxhost/media/PremultipliedCheck.h"
#include "tools/fxhost/parameters/PluginSurvey.h"
#include "tools/fxhost/parameters/SheetSweep.h"
#include "tools/fxhost/parameters/VerbSettings.h"
#include "tools/fxhost/session/HostClockSwitch.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/session/RenderSession.h"
#include "tools/fxhost/session/RequestWatch.h"
#include "tools/fxhost/verbs/VerbTable.h"

#include "tools/imageio/PngFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <system_error>

namespace fx::fxhost {
namespace {

// The look's main controls. Speed, Particles and Mix are left out: Speed
// shows only in motion, sparkles are too small to read at cell size, and
// Mix is a plain cross-fade.
struct NamedRow {
    const char* name;
    std::vector<std::string> values;
};

const std::vector<NamedRow>& OwnLookSweep()
{
    static const std::vector<NamedRow> sweep = {
        {"Dissolve", {"0", "0.25", "0.5", "0.75", "1"}},
        {"Direction", {"0", "90", "180", "270"}},
        {"Streak", {"0", "0.5", "1"}},
        {"Scale", {"1", "2.5", "5", "8"}},
        {"Gloss", {"0", "0.5", "1"}},
        {"Volume_3D", {"0", "0.5", "1"}},
    };
    return sweep;
}

// The debris materials, each one cell; None and Auto are left out, since
// None draws no debris and Auto picks one of the others.
const std::vector<const char*>& Materials()
{
    static const std::vector<const char*> materials = {"Fragment", "Solid", "Leaf Paper", "Water", "Viscous",
        "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"};
    return materials;
}

constexpr int kMaterialColumns = 5;
// The search for the fastest movement: its start within the first seconds
// of the dance, and how long the cell's clip runs into it.
constexpr double kMovementSearchSeconds = 4.0;
constexpr double kIntoMovementSeconds = 1.0;
// A row that takes longer says where it is this often (cell and frame).
constexpr int kProgressEverySeconds = 10;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The frames every cell sees: the warm-up frames one host frame apart,
// then the cell's own frame at the chosen time, each with a picture for
// every input the plug-in takes.
struct CellClip {
    double seconds = 0;
    std::vector<HostClock> clocks;
    std::vector<std::vector<imageio::RgbaImage>> pictures;
};

CellClip MakeCellClip(const std::vector<std::unique_ptr<InputFrames>>& inputs, double seconds, int warmupFrames,
    std::string& error)
{
    CellClip clip;
    clip.seconds = seconds;
    for (int k = warmupFrames; k >= 0; --k) {
        HostClock clock;
        clock.seconds = std::max(0.0, seconds - k / kSheetFps);
        clock.bpm = 120;
        clip.clocks.push_back(clock);
        clip.pictures.emplace_back();
        if (!InputPictures(inputs, warmupFrames - k, clock.seconds, clip.pictures.back(), error))
            return {};
    }
    return clip;
}

CellClip ClipFor(const SheetOptions& options, const std::vector<std::unique_ptr<InputFrames>>& inputs,
    std::string& error)
{
    if (!options.materials)
        return MakeCellClip(inputs, options.seconds.value_or(kSheetSeconds),
            options.warmupFrames.value_or(kSheetWarmupFrames), error);
    const int intoMovement = static_cast<int>(kIntoMovementSeconds * kSheetFps);
    const double seconds = options.seconds.value_or(
        FastestMovementStart(options.seed, kMovementSearchSeconds, kIntoMovementSeconds, kSheetFps) +
        kIntoMovementSeconds);
    return MakeCellClip(inputs, seconds, options.warmupFrames.value_or(intoMovement), error);
}

// What the sheet shows: rows of cells, each with its settings and caption.
struct SheetCell {
    std::vector<ParameterSetting> settings;
    std::string caption;
};

struct SheetRow {
    std::string name; // for the progress line
    std::vector<SheetCell> cells;
};

int Resolve(const Verb& verb, const PluginSurvey& survey, const std::vector<ParameterAssignment>& assignments,
    std::vector<ParameterSetting>& settings)
{
    for (const ParameterAssignment& assignment : assignments)
        if (!FindParameter(survey, assignment.name))
            return Failure(verb, "the plug-in has no parameter '" + assignment.name + "', which the sheet needs");
    return ResolveAssignments(verb, survey, assignments, settings);
}

// The swept values as settings, row by row, each parameter by its index;
// fails when the plug-in refuses a value.
int PlanSweep(const Verb& verb, const PluginSurvey& survey, const std::vector<SweptParameter>& sweep,
    std::vector<SheetRow>& rows)
{
    for (const SweptParameter& parameter : sweep) {
        std::vector<ParameterAssignment> assignments;
        for (const std::string& value : parameter.values)
            assignments.push_back({"#" + std::to_string(parameter.index), value});
        std::vector<ParameterSetting> settings;
        if (const int result = ResolveAssignments(verb, survey, assignments, settings); result != kExitOk)
            return result;
        SheetRow row{parameter.label, {}};
        for (const ParameterSetting& setting : settings)
            row.cells.push_back({{setting}, setting.name + " " + setting.shown});
        rows.push_back(row);
    }
    return kExitOk;
}

// Debris at full and one material per cell, captioned with its label.
int PlanMaterials(const Verb& verb, const PluginSurvey& survey, std::vector<SheetRow>& rows)
{
    for (std::size_t first = 0; first < Materials().size(); first += kMaterialColumns) {
        SheetRow row;
        for (std::size_t at = first; at < Materials().size() && at < first + kMaterialColumns; ++at) {
            std::vector<ParameterSetting> settings;
            if (const int result = Resolve(verb, survey, {{"Debris", "1"}, {"Material", Materials()[at]}}, settings);
                result != kExitOk)
                return result;
            row.cells.push_back({settings, Materials()[at]});
        }
        row.name = row.cells.front().caption + " .. " + row.cells.back().caption;
        rows.push_back(row);
    }
    return kExitOk;
}

// The rows: --sweep's, else the look's own when the plug-in has its
// controls, else the plug-in's own sweepable parameters.
int ChooseSweep(const Verb& verb, const SheetOptions& options, const PluginSurvey& survey,
    std::vector<SweptParameter>& sweep)
{
    if (!options.swept.empty()) {
        std::string error;
        return ChosenSweep(survey, options.swept, sweep, error) ? kExitOk : UsageError(verb, error);
    }
    const bool ownLook = std::all_of(OwnLookSweep().begin(), OwnLookSweep().end(),
        [&](const NamedRow& row) { return FindParameter(survey, row.name).has_value(); });
    if (ownLook) {
        for (const NamedRow& row : OwnLookSweep())
            sweep.push_back({*FindParameter(survey, row.name), row.name, row.values});
        return kExitOk;
    }
    std::vector<std::string> leftOut;
    sweep = DefaultSweep(survey, leftOut);
    if (sweep.empty())
        return Failure(verb, "the plug-in has no parameter to sweep (none with a range, no option, no switch)");
    if (!leftOut.empty() && !options.quiet) {
        std::string names;
        for (const std::string& name : leftOut)
            names += (names.empty() ? "" : ", ") + name;
        std::cerr << "fxhost sheet: " << leftOut.size() << " more not swept (" << names
                  << "); name the rows with --sweep NAME\n";
    }
    return kExitOk;
}

// The cell's frames; the events its settings raised are released after the
// first. `frameDone` hears of each frame finished (from 0).
bool RenderCell(RenderSession& session, const CellClip& clip,
    const std::vector<const std::vector<ParameterSetting>*>& settings, const host::HostPlugin& plugin,
    const std::function<void(std::size_t frame)>& frameDone, std::vector<std::uint8_t>& picture, std::string& error)
{
    FrameTimes times;
    for (std::size_t frame = 0; frame < clip.clocks.size(); ++frame) {
        const bool last = frame + 1 == clip.clocks.size();
        if (!(last ? session.RenderFrame(clip.clocks[frame], clip.pictures[frame], picture, times, error)
                   : session.ProcessFrame(clip.clocks[frame], clip.pictures[frame], times, error)))
            return false;
        if (frame == 0)
            for (const std::vector<ParameterSetting>* raised : settings)
                if (!ReleaseEvents(plugin, session.Instance(), *raised, error))
                    return false;
        frameDone(frame);
    }
    return true;
}

// Every cell crossed out until its picture comes, so a sheet written before
// the end shows which cells are missing.
ContactSheet EmptySheet(const std::vector<SheetRow>& rows, FrameSize cell)
{
    std::size_t columns = 0;
    for (const SheetRow& row : rows)
        columns = std::max(columns, row.cells.size());
    ContactSheet sheet(LayoutSheet(static_cast<int>(rows.size()), static_cast<int>(columns), cell));
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t column = 0; column < rows[row].cells.size(); ++column)
            sheet.MarkMissing(static_cast<int>(row), static_cast<int>(column), rows[row].cells[column].caption);
    return sheet;
}

bool WriteSheet(const std::string& file, const ContactSheet& sheet, std::string& error)
{
    const std::filesystem::path out(file);
    std::error_code failure;
    if (out.has_parent_path())
        std::filesystem::create_directories(out.parent_path(), failure);
    return imageio::WritePng(file, sheet.Image(), error);
}

// Writes the sheet as far as it got, and says so where the guard shows it
// if the plug-in takes the process down later. The sentence for messages.
std::string KeepSoFar(const std::string& file, const ContactSheet& sheet, std::size_t cellsDone,
    std::size_t cellsTotal)
{
    std::string error;
    if (!WriteSheet(file, sheet, error))
        return "the sheet so far could not be kept: " + error;
    const std::string kept = "the sheet so far is in " + file + " (" + std::to_string(cellsDone) + " of " +
        std::to_string(cellsTotal) + " cells; the others crossed out)";
    RequestWatch::Instance().Publish("fxhost sheet: " + kept + "\n");
    return kept;
}

// What rendering the cells needs besides the rows.
struct SheetWork {
    const Verb& verb;
    const SheetOptions& options;
    const LoadedPlugin& loaded;
    RenderSession& session;
    const std::vector<ParameterSetting>& common; // --set, for every cell
    const CellClip& clip;
};

// Renders every cell into `sheet`, row by row, each by a fresh instance.
// On a failure the sheet so far is kept (KeepSoFar), and also after every
// row but the last, in case the plug-in ends the process.
int RenderCells(const SheetWork& work, const std::vector<SheetRow>& rows, ContactSheet& sheet)
{
    const host::HostPlugin& plugin = work.loaded.Plugin();
    std::size_t cellsTotal = 0;
    for (const SheetRow& row : rows)
        cellsTotal += row.cells.size();
    std::size_t cellsDone = 0;
    const auto failed = [&](int result, const std::string& message) {
        const std::string kept = KeepSoFar(work.options.outFile, sheet, cellsDone, cellsTotal);
        if (!message.empty())
            return Failure(work.verb, message + "; " + kept);
        std::cerr << "fxhost sheet: " << kept << '\n';
        return result;
    };
    PeriodicNote note{std::chrono::seconds(kProgressEverySeconds)};
    std::vector<std::uint8_t> picture;
    bool toldUnpremultiplied = false;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const auto rowStart = std::chrono::steady_clock::now();
        note.Restart();
        for (std::size_t column = 0; column < rows[row].cells.size(); ++column) {
            const SheetCell& cell = rows[row].cells[column];
            std::string error;
            if (cellsDone > 0 && !work.session.Reinstantiate(error))
                return failed(kExitFailure, error);
            for (const std::vector<ParameterSetting>* settings : {&work.common, &cell.settings})
                if (const int result = SendSettings(work.verb, plugin, work.session.Instance(), *settings, true);
                    result != kExitOk)
                    return failed(result, {});
            const auto frameDone = [&](std::size_t frame) {
                if (!work.options.quiet && note.Due())
                    std::cerr << "fxhost sheet: " << rows[row].name << ": cell " << column + 1 << " of "
                              << rows[row].cells.size() << ", frame " << frame + 1 << " of " << work.clip.clocks.size()
                              << " (" << NumberText(std::round(SecondsSince(rowStart))) << " s into the row)\n";
            };
            if (!RenderCell(work.session, work.clip, {&work.common, &cell.settings}, plugin, frameDone, picture, error))
                return failed(kExitFailure, cell.caption + ": " + error);
            if (const UnpremultipliedPixels found = FindUnpremultiplied(picture);
                found.count > 0 && !toldUnpremultiplied) {
                std::cerr << "fxhost sheet: warning: cell '" << cell.caption << "': " << DescribeUnpremultiplied(found)
                          << " (said once)\n";
                toldUnpremultiplied = true;
            }
            sheet.Place(static_cast<int>(row), static_cast<int>(column), picture, cell.caption);
            ++cellsDone;
        }
        if (!work.options.quiet) {
            char took[32];
            std::snprintf(took, sizeof took, " (%.1f s)", SecondsSince(rowStart));
            std::cerr << "fxhost sheet: " << rows[row].name << " done" << took << '\n';
        }
        if (row + 1 < rows.size())
            KeepSoFar(work.options.outFile, sheet, cellsDone, cellsTotal);
    }
    return kExitOk;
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
    std::vector<SheetRow> rows;
    int planned = kExitOk;
    if (options.materials) {
        planned = PlanMaterials(verb, survey, rows);
    } else {
        std::vector<SweptParameter> sweep;
        if (const int result = ChooseSweep(verb, options, survey, sweep); result != kExitOk)
            return result;
        planned = PlanSweep(verb, survey, sweep, rows);
    }
    if (const int result = planned; result != kExitOk)
        return result;
    const InputPlan plan = PlanInputs(loaded->Plugin(), loaded->Info());
    if (!DeclaredInputsAgree(plan, error))
        return Failure(verb, error);
    const std::vector<std::unique_ptr<InputFrames>> inputs = CompleteInputs(plan, {}, options.cell, options.seed);
    if (!options.quiet)
        std::cerr << "fxhost sheet: every cell " << DescribeInputs(inputs) << '\n';

    const CellClip clip = ClipFor(options, inputs, error);
    if (clip.clocks.empty())
        return Failure(verb, error);
    ContactSheet sheet = EmptySheet(rows, options.cell);
    const SheetWork work{verb, options, *loaded, *session, common, clip};
    if (const int result = RenderCells(work, rows, sheet); result != kExitOk)
        return result;
    // Complete: what a crash while the plug-in is taken down would show is no longer so.
    RequestWatch::Instance().Publish({});
    if (!WriteSheet(options.outFile, sheet, error))
        return Failure(verb, error);
    if (!options.quiet) {
        char took[32];
        std::snprintf(took, sizeof took, "%.1f s", SecondsSince(start));
        std::cout << "Wrote " << options.outFile << " (" << sheet.Image().width << "x" << sheet.Image().height
                  << ": " << rows.size() << " rows, cells of " << SizeText(options.cell) << " at "
                  << NumberText(static_cast<float>(clip.seconds)) << " s) in " << took << '\n';
    }
    return std::cout.good() ? kExitOk : kExitFailure;
}

} // namespace fx::fxhost
