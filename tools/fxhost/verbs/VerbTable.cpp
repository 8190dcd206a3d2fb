/*
 * Keeps the one table of fxhost's verbs and the two functions that read it. A row ties a verb's
 * name to its argument line, summary, long help and the function that runs it, so looking a verb
 * up and listing it in the general help cannot disagree about which verbs exist. The help texts
 * are put together at compile time from string literals and macros, which is why the macros and
 * ValidateHelp.h come before the table. The table is built on first use and does not change
 * afterwards, and callers hold pointers and references into it.
 */
#include "tools/fxhost/verbs/VerbTable.h"

#include <iostream>

// Said in the help of the features the Windows tool leaves out.
#ifdef _WIN32
#define FX_LINUX_ONLY " Linux only:\n                    this Windows build has no ffmpeg to run."
#else
// Defined as an empty literal, not left undefined, because the render help names it between two
// other literals and the compiler joins all three; here it adds nothing. The Windows text begins
// with a space and carries its own line break and 20 spaces, so it carries on the sentence before
// it ("follow the file. Linux only:") and then stays in the column of the option's description.
// The line break that ends the sentence comes from the literal after the macro, in both builds.
#define FX_LINUX_ONLY ""
#endif

// Said in the help of every verb that runs the plug-in under the guard.
#define FX_GUARD_HELP \
    "\n" \
    "Guard (see fxhost --help): --timeout S limits one request to S seconds (default\n" \
    "120, 0 none), ten times that while it keeps the processor busy (slow, not\n" \
    "hung); --in-process runs the plug-in without the guard.\n"

#include "tools/fxhost/verbs/ValidateHelp.h"

namespace fx::fxhost {

// The order of the rows is the order in which PrintOverview lists the verbs. A new verb needs a
// row here with its function, and FindVerb and PrintOverview then pick it up with no change of
// their own. The help texts state defaults and limits as plain text, such as 160x90 for
// lifecycle's --size or 48 frames for render, so nothing but care keeps them equal to what the
// verbs do: whoever changes a default in a verb changes it here as well.
const std::vector<Verb>& AllVerbs()
{
    // A static inside the function is built once, at the first call, so code that runs before main
    // can ask for it without depending on the order in which files are initialised. Rows are
    // filled by position: name, arguments, summary, help, function, flag. Literals with no comma
    // between them are one string, so the comma after the summary and the one after the last piece
    // of help are what separate the fields. The flag is false for validate, though its help has
    // the guard paragraph, because it guards each check by itself through kCheckVerb, and for
    // compare, which loads no plug-in.
    static const std::vector<Verb> verbs = {
        {"info", "PLUGIN [--no-gl]", "print the plug-in's identity and its parameter table as a host sees it",
            "Loads PLUGIN, reads its information records and asks every parameter for its\n"
            "name, display name, type, default, range and options, as a host does when it\n"
            "scans a plug-in: first without an instance, then again of a live instance,\n"
            "which needs an OpenGL 4.1 context, since display names can differ there; with\n"
            "--no-gl (or when no context can be made) only the first. A '-' stands for no\n"
            "answer: no display name (a host shows the name then), no range for text and\n"
            "file parameters. Text defaults are quoted, and so are names that show nothing\n"
            "(empty or only spaces). If the plug-in crashes or hangs, what was read up to\n"
            "then is still printed.\n"
            "\n"
            "Warnings on stderr for what no host can use well: parameter names that are\n"
            "shared, empty or only spaces (set such parameters as #N), and a minimum input\n"
            "count above the maximum (render, sheet, bench and lifecycle refuse to run such\n"
            "a plug-in). Exit code 1 when the plug-in refuses to instantiate or crashes\n"
            "doing it, with the table read without an instance printed all the same.\n"
            FX_GUARD_HELP,
            RunInfo, true},
        {"render", "PLUGIN [--input DIR|FILE]... [--frames N] [--size WxH] [--set NAME=VALUE]... [--ramp NAME=A:B]... [OPTIONS]",
            "render a clip through the plug-in as a host would and save it as PNG frames and a clip",
            "Drives one instance of PLUGIN frame by frame in a headless OpenGL 4.1 context:\n"
            "each frame sets the time (frame / fps) and the tempo with the bar phase,\n"
            "uploads the input pictures as premultiplied textures, binds the output\n"
            "framebuffer and makes the process request, then reads the result back.\n"
            "\n"
            "Inputs, as many as the plug-in declares (an effect one, a mixer two, a source\n"
            "none). --input fills them in order; the rest get a synthetic keyed dancer over\n"
            "transparency (input 1) and a synthetic backdrop of drifting colour bands (2):\n"
            "  --input DIR       the .png files of DIR in name order (RGB or RGBA, straight\n"
            "                    alpha); a clip longer than the folder starts over. Give it\n"
            "                    once per input (twice for a mixer).\n"
            "  --input FILE      a video file (MP4, MOV, WebM, MKV), decoded by ffmpeg with\n"
            "                    its alpha where the codec has one (ProRes 4444, PNG or\n"
            "                    QuickTime Animation in MOV, VP9 with alpha in WebM); size,\n"
            "                    frame rate and frame count follow the file." FX_LINUX_ONLY "\n"
            "                    A file without alpha: add --set Mask_Source=\"Luma Key\"\n"
            "                    or --set Scope=\"Full Frame\".\n"
            "  --from S          start the file's section S seconds in (default 0)\n"
            "  --duration S      length of the section (default: to the end)\n"
            "  --seed S          picks the synthetic dancer's colours and moves (default 1)\n"
            "\n"
            "Clip:\n"
            "  --frames N        frames to render (default 48, or the first input's)\n"
            "  --size WxH        output viewport (default 640x360, or the first input's)\n"
            "  --fps F           frames per second of the host clock (default 24, or the\n"
            "                    video file's)\n"
            "  --bpm B           tempo sent with the beat information (default 120)\n"
            "  --set NAME=VALUE  set a parameter before the first frame; repeatable. NAME is\n"
            "                    the declared or the display name (Volume_3D, \"Volume 3D\"),\n"
            "                    or #N, the parameter's number in info's table ('#4=0.7',\n"
            "                    quoted: a shell reads # as a comment): the way to one\n"
            "                    whose name is shared, empty or holds '='. A name that\n"
            "                    fits two parameters is refused. VALUE is a number, an\n"
            "                    option's label (Render_Scale=50%), or the text of a text or\n"
            "                    file parameter. An integer parameter's number is sent\n"
            "                    rounded, a switch's as 0 or 1, as a host sends them; an\n"
            "                    event set to 1 is raised for the first frame and released\n"
            "                    (sent 0) after it.\n"
            "  --ramp NAME=A:B   move a number parameter in a straight line from A at the\n"
            "                    first frame to B at the last (Dissolve=0:1, '#4=0:1');\n"
            "                    repeatable\n"
            "  --wall-clock      leave FX_DEMO_CLOCK unset, so an effect on the FXBase\n"
            "                    framework runs on its own wall clock; by default it is set\n"
            "                    and such an effect follows the host time above (other\n"
            "                    plug-ins ignore it)\n"
            "\n"
            "Output:\n"
            "  --out DIR         folder for frame_0001.png ... (default out/render); PNGs\n"
            "                    hold straight alpha. Older frames there are overwritten,\n"
            "                    not removed.\n"
            "  --format F        the clip beside the frames: mp4 (H.264 over a background,\n"
            "                    the default when ffmpeg is on PATH), mov (ProRes 4444 with\n"
            "                    alpha), webm (VP9 with alpha) or png (frames only)." FX_LINUX_ONLY "\n"
            "  --clip FILE       where the clip goes (default DIR/clip.mp4, .mov, .webm)\n"
            "  --mp4 FILE        the same as --format mp4 --clip FILE\n"
            "  --background B    what the MP4 shows through transparency: black (default)\n"
            "                    or checker\n"
            "  --no-mp4          the same as --format png\n"
            "  --quiet           no progress, settings or summary; errors only\n"
            "\n"
            "A clip appears under its name only once ffmpeg has finished it; a failed\n"
            "render leaves none. Progress goes to stderr: one updating line on a terminal,\n"
            "a line per tenth of the clip otherwise; its first line says what each input is.\n"
            "After every frame the parameter events are polled as a host polls them, and\n"
            "what the plug-in says it changed itself is shown between the progress lines:\n"
            "\"frame 12: Count: value now 9\" (a value, display name, visibility or options).\n"
            "A frame whose colour is brighter than its alpha (a channel more than 1 above\n"
            "it: straight colour, not premultiplied as hosts expect) is warned of, once.\n"
            FX_GUARD_HELP,
            RunRender, true},
        {"sheet", "PLUGIN [--materials] [--out FILE] [--size WxH] [--time T] [--set NAME=VALUE]... [--sweep NAME]... [OPTIONS]",
            "render a contact sheet: the parameters swept over a few values each, or the materials",
            "Renders one picture that shows what the parameters do. Each row sweeps one\n"
            "parameter with the others at their defaults: a parameter with a range\n"
            "(standard, red, green, blue, hue, saturation, brightness, alpha, integer, x or\n"
            "y position) at its two ends and its middle (a hue at five points round its\n"
            "circle, a short integer range at every step), a switch off and on, an option\n"
            "at each label (at most 8). Rows are the plug-in's visible parameters in order,\n"
            "at most 12, or those named with --sweep; text, file, event and buffer\n"
            "parameters have nothing to sweep. Each row sets its parameter by its number,\n"
            "so two of the same name get a row each, captioned \"Size #0\" and \"Size #1\"\n"
            "(one without a name \"#2\"). A plug-in on the FXBase framework shows its\n"
            "effect's parameters and Studio_3D, not the framework's own; Vyr Vexlorimar\n"
            "shows its main controls:\n"
            "\n"
            "  Dissolve 0, 0.25, 0.5, 0.75, 1     Direction 0, 90, 180, 270\n"
            "  Streak 0, 0.5, 1                   Scale 1, 2.5, 5, 8\n"
            "  Gloss 0, 0.5, 1                    Volume_3D 0, 0.5, 1\n"
            "\n"
            "Every cell is the same host time, rendered by a fresh instance after the same\n"
            "warm-up frames (so the plug-in's analysis of earlier frames has settled) from\n"
            "the synthetic inputs the plug-in takes (the dancer, for a mixer also the\n"
            "backdrop, for a source none), composed over a dark checkerboard, with its\n"
            "setting written below it. FX_DEMO_CLOCK is set, so an effect on the FXBase\n"
            "framework follows the host clock.\n"
            "\n"
            "With --materials, one cell per debris material (Fragment, Solid, Leaf Paper,\n"
            "Water, Viscous, Gas Fire, Light, Sparks, Sand Dust, Digital; 5 to a row) with\n"
            "Debris at 1, each a second into the dancer's fastest movement: the warm-up\n"
            "runs through that second, so pieces have broken off by the cell's moment.\n"
            "\n"
            "  --materials       the materials sheet instead of the parameter sweep\n"
            "  --out FILE        the PNG to write (default out/contact_sheet.png)\n"
            "  --size WxH        one cell (default 256x144, each side at most 2048)\n"
            "  --time T          host time of every cell in seconds (default 2; with\n"
            "                    --materials, a second into the fastest movement)\n"
            "  --warmup K        frames rendered before each cell, 1/24 s apart (default 8;\n"
            "                    with --materials, 24)\n"
            "  --seed S          picks the synthetic dancer's colours and moves (default 1)\n"
            "  --set NAME=VALUE  a setting for every cell, made before the swept one;\n"
            "                    repeatable, as for render\n"
            "  --sweep NAME      a row for this parameter, named as for --set (or #N);\n"
            "                    repeatable, in order (default: the rows described above)\n"
            "  --quiet           errors only\n"
            "\n"
            "A cell whose colour is brighter than its alpha (not premultiplied) is warned\n"
            "of, once, as render does. A row that runs longer than 10 s says every 10 s\n"
            "which cell and frame it is at. When a cell fails, or the plug-in crashes or\n"
            "hangs, the sheet so far is kept in FILE with the cells not rendered crossed\n"
            "out (it is written at the failure, and after every row).\n"
            "\n"
            "Layout: as wide as the longest row, one row per parameter; cells 4 pixels\n"
            "apart, each with a caption strip below it 11 pixels high (22 from a cell width\n"
            "of 160 up).\n"
            FX_GUARD_HELP,
            RunSheet, true},
        {"bench", "PLUGIN [--sizes WxH,...] [--frames N] [--warmup K] [--set NAME=VALUE]... [--passes]",
            "time the process request at a few output sizes",
            "Renders the synthetic inputs the plug-in takes (the dancer; for a mixer also\n"
            "the backdrop; for a source none) at each size (default 1280x720,1920x1080,\n"
            "3840x2160,7680x4320) in a fresh instance: K warm-up frames (default 3), then N\n"
            "timed frames (default 10) on a 60 fps host clock. Per size it prints the time\n"
            "of the process request as median, middle half and min .. max, measured as wall\n"
            "clock between a glFinish before the request and one after it, and beside it\n"
            "the GPU's own time from GL timestamp queries, and the median of N plain\n"
            "full-screen copies at the same size with the frame's time in copies; then the\n"
            "ratios of time and pixel count between sizes, and the graphics memory the\n"
            "plug-in holds at each size (textures, renderbuffers and buffers).\n"
            "\n"
            "A driver that defers its work to the next flush (software renderers such as\n"
            "llvmpipe may) can show GPU times close to 0: the wall clock is the measure\n"
            "then, and the output says so. Large sizes take long on software renderers\n"
            "(seconds per frame at 3840x2160).\n"
            "\n"
            "  --sizes LIST      output sizes, WIDTHxHEIGHT separated by commas\n"
            "  --frames N        timed frames per size\n"
            "  --warmup K        untimed frames before them\n"
            "  --seed S          picks the synthetic dancer (default 1)\n"
            "  --set NAME=VALUE  a setting for every size; repeatable, as for render\n"
            "  --passes          also the plug-in's GPU time per group of passes, for a\n"
            "                    plug-in on the FXBase framework: sets FX_PASS_TIMES before\n"
            "                    loading it and averages the lines it prints every 30\n"
            "                    frames; timed frames become whole 30s. Other plug-ins print\n"
            "                    none, and the output says so.\n"
            "\n"
            "Progress goes to stderr, the tables to stdout.\n"
            FX_GUARD_HELP,
            RunBench, true},
        {"lifecycle", "PLUGIN [--cycles N] [--frames F] [--size WxH] [--seed S] [--set NAME=VALUE]...",
            "play two instances in one context, remove and add them again; check they always draw alike",
            "Plays a host whose user puts the plug-in on two layers in one OpenGL 4.1\n"
            "context, plays F frames (default 4) of the synthetic inputs it takes through\n"
            "both, one layer after the other as a host renders them, and then removes both\n"
            "layers; N times over (default 3). For the same frame every layer of every\n"
            "cycle must draw exactly the same picture: a difference means one instance saw\n"
            "another's state, or a new instance inherited an old one's (FX_DEMO_CLOCK is\n"
            "set, so an effect on the FXBase framework follows the host clock; a plug-in\n"
            "that runs on its own wall clock may differ for that reason). Fails on the\n"
            "first refused request or the first difference. A plug-in that draws nothing\n"
            "passes, as render accepts it, and the output says so.\n"
            "\n"
            "  --cycles N        add-play-remove cycles (default 3)\n"
            "  --frames F        frames per cycle (default 4)\n"
            "  --size WxH        output viewport (default 160x90)\n"
            "  --seed S          picks the synthetic dancer (default 1)\n"
            "  --set NAME=VALUE  a setting for every instance, made before its first frame;\n"
            "                    repeatable, as for render\n"
            FX_GUARD_HELP,
            RunLifecycle, true},
        {"watch", "PLUGIN [--out FILE] [--size WxH] [--time T] [--warmup K] [--set NAME=VALUE]... [--renders N]",
            "render a frame of a development build each time its effect's GLSL file is saved",
            "For an effect author: PLUGIN is the development build of a plug-in on the\n"
            "FXBase framework (its -dev target, e.g. VyrEcho-dev.so), which reads its\n"
            "effect's GLSL file at every instantiation instead of the text built into it.\n"
            "watch renders one frame with a fresh instance and writes it to FILE, then\n"
            "looks at the file every 25 ms; when it is saved, the frame is rendered\n"
            "again, without building anything. When the text does not compile, the\n"
            "plug-in's compile error is printed with the author's file and line\n"
            "(\"echo.glsl:14(15): error: ...\") and FILE keeps the last good frame.\n"
            "Released plug-ins read no file: watch refuses them.\n"
            "\n"
            "The frame shows the synthetic inputs the plug-in takes (the dancer, for a\n"
            "mixer also the backdrop) at host time T, after K warm-up frames 1/24 s apart\n"
            "(so the framework's analysis of earlier frames has settled); FX_DEMO_CLOCK is\n"
            "set, so the effect follows the host clock.\n"
            "\n"
            "  --out FILE        the PNG to write (default out/watch.png)\n"
            "  --size WxH        output viewport (default 640x360)\n"
            "  --time T          host time of the frame in seconds (default 2)\n"
            "  --warmup K        frames rendered before it (default 4)\n"
            "  --seed S          picks the synthetic dancer (default 1)\n"
            "  --set NAME=VALUE  a setting made before the first frame; repeatable, as for\n"
            "                    render\n"
            "  --renders N       stop after N renders (default: run until Ctrl+C)\n"
            "  --quiet           only errors and the lines of written frames\n"
            "\n"
            "Exit code (with --renders): 0 when the last render wrote a frame, 1 when not.\n"
            FX_GUARD_HELP,
            RunWatch, true},
        {"validate", "PLUGIN [--strictness N] [--seed S] [--report FILE.json] [--junit FILE.xml] [--only CHECK]... [--skip CHECK]... [--max-frame-ms X] [--max-memory-mb Y]",
            "check a plug-in against the rules hosts rely on, each check in a guarded process of its own",
            FX_VALIDATE_HELP
            FX_GUARD_HELP,
            RunValidate, false},
        {"compare", "A B [--tolerance N]",
            "compare two PNG pictures, or the PNG files of two folders by name, pixel by pixel",
            "Reads both pictures, premultiplies their colour by alpha (as a host's\n"
            "framebuffer holds it, so nearly transparent pixels do not magnify small\n"
            "differences) and prints per picture the largest difference of any channel\n"
            "(0 .. 255), the mean difference and the number of pixels that differ by more\n"
            "than the tolerance. With folders, both must hold the same PNG file names.\n"
            "\n"
            "  --tolerance N     largest difference still counted as the same (default 0)\n"
            "\n"
            "Exit code 0 when every picture is the same within the tolerance, 1 when one\n"
            "differs or cannot be read, 2 for a bad command line. Builds without libpng\n"
            "(the Windows one) write PNG files but read none, so compare on Linux.\n",
            RunCompare, false},
    };
    // Handed out by reference, so every caller sees the same rows. A copy would leave FindVerb
    // returning the address of a row in a vector that is already gone.
    return verbs;
}

// Finds a row by its exact name, with case counting: "render" is found, "Render" and "rend" are
// not. The result points into the table, so the caller must not delete it and may keep it while
// the program runs. kCheckVerb in the validate verb also bears the name validate but is not in the
// table, so a search for that name gives the row whose function is RunValidate.
const Verb* FindVerb(const std::string& name)
{
    // The loop variable has to be a reference: the address returned below must be that of the row
    // in the table, and a copy would end with its turn of the loop. The search goes row by row,
    // which costs nothing worth saving with eight verbs, and their names are all different, so the
    // first match is the only one.
    for (const Verb& verb : AllVerbs())
        if (name == verb.name)
            return &verb;
    // An unknown name, the empty one included, gives null, so a name typed by a user must be
    // tested before the result is used. Only a caller asking for a name that is fixed in the
    // table, as RunValidate does, can leave the test out.
    return nullptr;
}

// Writes the general help in three parts: the usage lines, a list drawn from the table, and the
// text on exit codes and the guard that holds across verbs. The stream is the caller's choice, so
// the same text can serve as an answer to a request for help or go with an error. The long help of
// each verb is left out, and the second usage line says how to get it.
void PrintOverview(std::ostream& out)
{
    // The literals are joined into one before anything is written. Each needs its own \n, since
    // the line breaks in the source add none to the output.
    out << "Usage: fxhost VERB [ARGUMENTS]\n"
           "       fxhost VERB --help\n"
           "\n"
           "Plays an FFGL 2.x host for one plug-in library.\n"
           "\n"
           "Verbs:\n";
    // Each verb takes two lines, the command as typed and, six spaces in, its summary: compare
    // gives "  fxhost compare A B [--tolerance N]" and below it "compare two PNG pictures, ...".
    // Nothing is wrapped, so a long argument line such as render's is left to the terminal to
    // break.
    for (const Verb& verb : AllVerbs())
        out << "  fxhost " << verb.name << ' ' << verb.arguments << "\n      " << verb.summary << '\n';
    // This part is fixed text and does not follow the table: a new verb that loads no plug-in
    // would make "every verb but compare" untrue, and the table's flag cannot stand in for the
    // sentence, since it is false for validate too. The time limits are also given in
    // FX_GUARD_HELP, so the two texts must change together. With the default of 120, a request
    // that uses next to no processor time is stopped past 120 seconds, and one that keeps the
    // processor busy only at 1200.
    out << "\n"
           "Exit codes: 0 success, 1 the plug-in or the system failed, 2 bad command line.\n"
           "\n"
           "Every verb but compare runs the plug-in under a guard: a plug-in that crashes,\n"
           "ends the process or hangs in a request ends the verb with exit code 1 and a\n"
           "message naming the request. Its options, for each of those verbs:\n"
           "  --timeout S       the time limit of one request, in seconds (default 120;\n"
           "                    0: no limit). Past it, a request whose process uses next\n"
           "                    to no processor time hangs and is stopped; one that keeps\n"
           "                    the processor busy is slow, is said to be, and is stopped\n"
           "                    only at ten times the limit.\n"
           "  --in-process      no guard: the plug-in runs in fxhost's own process (for a\n"
           "                    debugger)\n";
}

} // namespace fx::fxhost
