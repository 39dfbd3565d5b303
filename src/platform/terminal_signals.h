// The signals the terminal console answers, and the little state their
// handlers share with it: the terminal's descriptor and the modes it had,
// whether it is in the console's modes, the wake-up pipe and the flags the
// handlers raise.
//
// SIGTERM, SIGHUP and SIGINT note the signal for the console to end the
// program; SIGWINCH notes a resize; SIGTSTP puts the terminal back and
// stops, SIGCONT wakes the console to take it again; a crash (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT) puts the terminal back and gives
// the serial ports back before the signal goes on. Every handler wakes the
// console's poll through the pipe.
#pragma once

#include <functional>
#include <string_view>

struct termios;

namespace platform::terminal_signals {

// True while a console holds the terminal.
bool in_use();

// Takes the signals for the terminal `fd`, whose modes `saved` and the bytes
// `leave` (which undo the console's modes; they must outlive the console)
// put it back at exit and whenever a handler restores it. False, with errno
// set and nothing changed, when the wake-up pipe cannot be made.
bool install(int fd, const termios& saved, std::string_view leave);
// The handlers as they were before install, the pipe closed, the terminal
// free for another console. The terminal is restored first.
void uninstall();

// The modes the terminal had when the console took it.
const termios& saved_modes();
// The console has put the terminal in its modes.
void entered();
// The terminal is in the console's modes (not given back for a stop or at
// the end).
bool in_our_modes();
// Puts the terminal back as it was, if it is in the console's modes; safe in
// a signal handler.
void restore();

// The read end of the wake-up pipe, readable after any handled signal.
int wake_fd();
void drain_wake();

// The ending signal received (SIGTERM, SIGHUP or SIGINT), 0 for none.
int end_signal();
// Ends the program as that signal would: the terminal went away.
void note_hang_up();
// Ends the program for the ending signal received: the termination hook
// runs first, then the terminal is restored, the serial ports are given back
// and the program exits with 128 + the signal number.
[[noreturn]] void end_for_signal();
// True once after each resize.
bool take_resize();

// Runs `take` once the program is in the terminal's foreground process
// group, with Ctrl-Z held off from the look at the foreground until `take`
// has returned. While another job has the terminal (a `kill -CONT` on a job
// the shell has put in the background, a stop and a continue in quick
// succession) the program stops again without touching it, until it is
// continued in the foreground, told to end, or the terminal is gone; in the
// last two cases `take` is not run.
void when_in_foreground(const std::function<void()>& take);

} // namespace platform::terminal_signals
