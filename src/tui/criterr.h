// The device-error hook: while at least one zCEHandler is in force, every
// device error of a file or printer operation goes to the program-level
// handler installed last, which answers retry or fail.
#pragma once

#include <cstdint>

// handler(drive letter or 0 for a character device, AX, error code, the
// reason for the message line or empty) -> the answer: 1 retry, 3 fail.
using ce_handler_t = int (*)(int drive, int ax, int code, const char* reason);

// The DOS error code of the last device error the user cancelled, left by
// the handler; the operations that probe a device test it and clear it to 0.
extern int16_t crit_err_flag;

class zCEHandler {
  public:
    // Hooks the platform's device errors when no handler is in force yet,
    // then makes `handler` current.
    explicit zCEHandler(ce_handler_t handler);

    // Makes the handler that was current at construction current again; the
    // first object of a chain takes the hook off. There is no destructor:
    // the owner calls this when it is done.
    void previous();

    static ce_handler_t useptr; // the handler in force, or none

  private:
    ce_handler_t saved = nullptr;
};
