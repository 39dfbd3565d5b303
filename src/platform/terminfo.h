// Whether the terminal TERM names can show the full screen: it must move its
// cursor to any cell. The answer comes from the terminal's compiled terminfo
// entry, read without a library; a TERM with no entry on this machine (a
// newer terminal over SSH) is taken to be xterm-like, since the program's
// own sequences are the common xterm ones.
#pragma once

#include <string>

namespace platform {

// Empty when TERM will do; otherwise one sentence, for the error output,
// saying what is missing and how to run the program instead.
std::string terminal_unfit(const char* term);

} // namespace platform
