// The program's state and its program-wide objects. The state is made by
// main (or a test) and handed down by reference; the objects are built in a
// fixed order by an explicit step rather than by static initialisation, so
// that nothing touches a device before a console is installed.
#pragma once

#include "model/document.h"
#include "model/settings.h"

// What the program works on: the radio's data and the settings record.
struct ProgramState {
    Document doc;
    Settings settings;
};

// Builds, in this order: the event queue, then the help in the colours of
// `settings`. The enabled sets of the menus are constants, ready before
// anything runs.
void start_program(const Settings& settings);
// Ends what start_program built; the event queue goes last.
void end_program();

// start_program() for the life of the object.
class ProgramObjects {
  public:
    explicit ProgramObjects(const Settings& settings) { start_program(settings); }
    ~ProgramObjects() { end_program(); }
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;
};
