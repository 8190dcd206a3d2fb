#pragma once
// Turns an effect's GLSL text into the fragment texts of its programs: the
// main program (effect + framework defines, library, guarded maths and the
// wrapper main) and the optional pre-pass and state programs. Pure text work,
// done once per instance at construction; nothing here touches GL.

#include <string>

namespace fx {

// The parts of the assembled programs that #line numbers on their own
// (ffgl/CompileLog.h): the effect's own text, and what follows it (the
// wrapper main, or the pre-pass or state main); part 0 is the framework's
// text before the effect, numbered as the whole program.
constexpr int kFrameworkSourceString = 0;
constexpr int kEffectSourceString = 1;
constexpr int kAfterEffectSourceString = 2;

// Compile-time switches of the main program, each written as "0" or "1".
struct MainDefines
{
    bool genericInertia; // FX_GENERIC_INERTIA: the wrapper rides the effect on the body
    bool make3D;         // FX_MAKE_3D: studio 3D stage (the effect has Studio_3D)
    bool motionReveal;   // FX_MOTION_REVEAL: motion reveal stage (framework motion controls)
    bool brand;          // FX_BRAND: screen logo
};

// Per-frame switches of the main program. Each names work its uniforms can
// turn off for a whole frame; a switch that is off compiles the work out. The
// program keeps its own uniform tests, so every set of switches that holds
// the frame's work draws the same pixels as the program without switches.
struct MainSwitches
{
    bool inertia = true;     // FX_RUN_INERTIA: the wrapper rides the body (Inertia > 0)
    bool inertiaPre = true;  // FX_RUN_INERTIA_PRE: ... reading the pre-filtered displacement
    bool inertiaTaps = true; // FX_RUN_INERTIA_TAPS: ... or taking the nine taps itself
    bool reveal = true;      // FX_RUN_REVEAL: the motion reveal stage shows
    bool volume3D = true;    // FX_RUN_VOLUME_3D: Volume_3D is above 0.001
};

// The switches as define lines, to go ahead of AssembleMainFragment's text.
std::string MainSwitchDefines(const MainSwitches& switches);

// Redirects call sites of the guarded built-ins (smoothstep, normalize, sqrt,
// pow, atan, log2, log) to their fx-prefixed forms. A call site is the name,
// not preceded by a letter, digit, '.' or '_', followed by '(' after optional
// spaces or tabs on the same line.
std::string SafeMathRewrite(std::string text);

// True when the effect handles body motion itself: its text mentions neither
// "bodyVel" nor "inertia" (case-sensitive), so the wrapper must do it.
bool NeedsGenericInertia(const std::string& effectSource);

// The whole shader library in dependency order: common block, physics and
// studio 3D helpers, hudOver, brand kit. Not yet rewritten.
std::string CommonLibraryText();

// The main program's fragment code: the effect's main becomes fxMainVyr, its
// i_uv becomes fxUV, and the wrapper main becomes the program's main. The
// effect's lines are framed by #line directives (see kEffectSourceString).
std::string AssembleMainFragment(const std::string& effectSource, const MainDefines& defines);

// The pre-pass program: main writes fxPre( uv ), clamped to +-65000.
std::string AssemblePreText(const std::string& effectSource);

// The state program: main writes fxState( uv ), clamped to 0..65000.
std::string AssembleStateText(const std::string& effectSource);

} // namespace fx
