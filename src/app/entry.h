// The program's entry, called by main: it runs on the console already
// installed (a test's) or takes over the controlling terminal.
#pragma once

#include "app/startup.h"

// --help and --version are answered on standard output, with status 0,
// before any terminal is taken. Otherwise the exit status: 0 when the
// start-up directory was restored, -1 when it could not be, 1 when there is
// no terminal to run on (or it cannot move its cursor).
// The program works on `state` throughout.
int tavo_main(int argc, char** argv, ProgramState& state);
