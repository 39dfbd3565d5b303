// The program-wide objects, built in a fixed order by an explicit step
// rather than by static initialisation, so that nothing touches a device
// before a console is installed.
#pragma once

// Builds, in this order: the event queue, the help, the configuration
// menu's enabled set, the channels, the hardware with its form's sets, and
// the menu bar's sets. Settings and data start from their initial values.
void start_program();
// Ends what start_program built; the event queue goes last.
void end_program();

// start_program() for the life of the object.
class ProgramObjects {
  public:
    ProgramObjects() { start_program(); }
    ~ProgramObjects() { end_program(); }
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;
};
