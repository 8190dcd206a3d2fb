// The help text of fxhost validate, long enough for a file of its own.
#pragma once

// Holds the validate verb's help as one macro of adjacent string literals, so the verb table can
// put FX_GUARD_HELP straight after it and the compiler joins both into one string; a string
// constant could not be joined that way. Each line but the last needs its backslash as the very
// last character, or the macro ends early. The check names, their numbers and the defaults are
// typed by hand, so a change to a check or a setting needs a change here too. By these numbers the
// default strictness 5 leaves out only huge-size (6) and request-storm (8).
#define FX_VALIDATE_HELP \
    "Runs checks on PLUGIN, each in a process of its own under the plug-in guard, so\n" \
    "a crash or hang fails that check and the next one runs. A progress line per\n" \
    "check goes to stderr, the report to stdout: a line per check, grouped, the\n" \
    "rule, request and frame of each failure, and a summary with the command that\n" \
    "runs a failed check again. Exit code 0 only when every check that ran passed.\n" \
    "\n" \
    "Checks (by group; the number is the lowest strictness that runs it):\n" \
    "  identity-and-parameters  exports 1, info 1, parameter-table 1,\n" \
    "                           parameter-values 2, global-queries 2\n" \
    "  lifecycle                lifecycle-objects 2, lifecycle-memory 5\n" \
    "  gl-contract              gl-state 1, gl-errors 1\n" \
    "  output                   output-premultiplied 1, output-viewport 3,\n" \
    "                           output-finite 3, output-repeatable 3,\n" \
    "                           output-input-size 4\n" \
    "  host-variety             framebuffer-kinds 5, two-contexts 5\n" \
    "  sizes-and-time           sizes 3, resize-every-frame 3, host-time 3,\n" \
    "                           huge-size 6\n" \
    "  parameters-under-stress  parameter-extremes 4, text-parameters 4,\n" \
    "                           parameter-random 5\n" \
    "  torture                  request-storm 8\n" \
    "  cost                     cost 5\n" \
    "\n" \
    "  --strictness N    1 .. 10 (default 5): which checks run, and how many frames,\n" \
    "                    instances and requests each makes (in proportion to N)\n" \
    "  --seed S          the seed of every random choice (default: a new one each\n" \
    "                    run, printed, so a failure can be run again with it)\n" \
    "  --only CHECK      run only this check or group, whatever the strictness;\n" \
    "                    repeatable, or several separated by commas\n" \
    "  --skip CHECK      leave this check or group out; repeatable\n" \
    "  --size WxH        the frame size of most checks (default 160x90): the rules\n" \
    "                    hold at any size, and small frames keep the run short\n" \
    "  --max-size WxH    the largest size any check uses (default 7680x4320): 8K in\n" \
    "                    huge-size, 1920x1080 and 3840x2160 in cost are left out\n" \
    "                    above it\n" \
    "  --max-frame-ms X  cost fails when a frame's median time (wall clock, glFinish\n" \
    "                    before and after) at 1080p or 4K is above X\n" \
    "  --max-memory-mb Y cost fails when an instance holds more than Y MB of\n" \
    "                    graphics memory (textures, renderbuffers, buffers)\n" \
    "  --report FILE     also write the report as JSON\n" \
    "  --junit FILE      also write the report as JUnit XML, for CI systems\n" \
    "\n" \
    "FX_DEMO_CLOCK is set, so an effect on the FXBase framework follows the host\n" \
    "clock. With --in-process the checks run one after another in this process,\n" \
    "for a debugger; a crash then ends the run.\n"
