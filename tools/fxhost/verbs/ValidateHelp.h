// The help text of fxhost validate, long enough for a file of its own.
#pragma once

#define FX_VALIDATE_HELP \
    "Runs checks on PLUGIN, each in a process of its own under the plug-in guard, so\n" \
    "a crash or hang fails that check and the next one runs. Prints a line per check\n" \
    "as it goes (stderr), then the report (stdout): a line per check, grouped, and a\n" \
    "summary with the command that runs a failed check again. Exit code 0 only when\n" \
    "every check that ran passed.\n"
