// The GNU-style --help and --version beside the DOS-style options: answered
// on standard output before the program takes the terminal.
#pragma once

#include <cstdio>

// When an argument is --help or --version (the first of them counts),
// writes its text to `out`, sets `status` and answers true; false otherwise.
bool answer_gnu_option(int argc, char** argv, std::FILE* out, int& status);
