// rq540: the command-line companion of tavo. The terminal test and the
// choice of serial device are made here; the commands are in src/cli.
#include "cli/cli.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The platform's serial code opens COM1 from TAVO_COM1.
    Io io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
          [](const std::string& device) { setenv("TAVO_COM1", device.c_str(), 1); }, &std::cin};
    const int status = rq540(args, io);
    std::cout.flush();
    return std::cout ? status : int(exit_file);
}
