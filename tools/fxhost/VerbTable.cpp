#include "tools/fxhost/Verb.h"

#include <iostream>

namespace fx::fxhost {

const std::vector<Verb>& AllVerbs()
{
    static const std::vector<Verb> verbs = {
        {"info", "PLUGIN [--no-gl]", "print the plug-in's identity and its parameter table as a host sees it",
            "Loads PLUGIN, reads its information records and asks every parameter for its\n"
            "name, display name, type, default, range and options, as a host does when it\n"
            "scans a plug-in. Display names are asked of a live instance, which needs an\n"
            "OpenGL 4.1 context; with --no-gl (or when no context can be made) they are\n"
            "asked without one.\n",
            RunInfo},
        {"render", "PLUGIN [--input DIR] [--frames N] [--size WxH] [--set NAME=VALUE]... [OPTIONS]",
            "render a clip through the plug-in as a host would and save it as PNG frames and an MP4",
            "Drives one instance of PLUGIN frame by frame in a headless OpenGL 4.1 context:\n"
            "each frame sets the time (frame / fps) and the tempo with the bar phase,\n"
            "uploads the input picture as a premultiplied texture, binds the output\n"
            "framebuffer and makes the process request, then reads the result back.\n"
            "\n"
            "Input:\n"
            "  --input DIR       the .png files of DIR in name order (RGB or RGBA, straight\n"
            "                    alpha); a clip longer than the folder starts over.\n"
            "                    Without it: a synthetic keyed dancer over transparency.\n"
            "  --seed S          picks the synthetic dancer's colours and moves (default 1)\n"
            "\n"
            "Clip:\n"
            "  --frames N        frames to render (default 48, or the files in --input)\n"
            "  --size WxH        output viewport (default 640x360, or the first input picture)\n"
            "  --fps F           frames per second of the host clock (default 24)\n"
            "  --bpm B           tempo sent with the beat information (default 120)\n"
            "  --set NAME=VALUE  set a parameter before the first frame; repeatable. NAME is\n"
            "                    the declared or the display name (Volume_3D, \"Volume 3D\"),\n"
            "                    VALUE a number, or an option's label (Render_Scale=50%).\n"
            "  --wall-clock      leave FX_DEMO_CLOCK unset, so the effect runs on its own\n"
            "                    wall clock; by default it is set for the plug-in and the\n"
            "                    effect follows the host time above\n"
            "\n"
            "Output:\n"
            "  --out DIR         folder for frame_0001.png ... (default out/render); PNGs\n"
            "                    hold straight alpha. Older frames there are overwritten,\n"
            "                    not removed.\n"
            "  --mp4 FILE        H.264 clip (default DIR/clip.mp4 when ffmpeg is on PATH)\n"
            "  --background B    what the MP4 shows through transparency: black (default)\n"
            "                    or checker\n"
            "  --no-mp4          PNG frames only\n"
            "  --quiet           no progress, settings or summary; errors only\n"
            "\n"
            "Progress goes to stderr: one updating line on a terminal, a line per tenth of\n"
            "the clip otherwise.\n",
            RunRender},
    };
    return verbs;
}

const Verb* FindVerb(const std::string& name)
{
    for (const Verb& verb : AllVerbs())
        if (name == verb.name)
            return &verb;
    return nullptr;
}

void PrintOverview(std::ostream& out)
{
    out << "Usage: fxhost VERB [ARGUMENTS]\n"
           "       fxhost VERB --help\n"
           "\n"
           "Plays an FFGL 2.x host for one plug-in library.\n"
           "\n"
           "Verbs:\n";
    for (const Verb& verb : AllVerbs())
        out << "  fxhost " << verb.name << ' ' << verb.arguments << "\n      " << verb.summary << '\n';
    out << "\n"
           "Exit codes: 0 success, 1 the plug-in or the system failed, 2 bad command line.\n";
}

void PrintVerbHelp(std::ostream& out, const Verb& verb)
{
    out << "Usage: fxhost " << verb.name << ' ' << verb.arguments << "\n\n" << verb.details;
}

int UsageError(const Verb& verb, const std::string& message)
{
    std::cerr << "fxhost " << verb.name << ": " << message << '\n'
              << "Usage: fxhost " << verb.name << ' ' << verb.arguments << '\n';
    return kExitUsage;
}

int Failure(const Verb& verb, const std::string& message)
{
    std::cerr << "fxhost " << verb.name << ": " << message << '\n';
    return kExitFailure;
}

} // namespace fx::fxhost
