// rq540: the command-line companion of tavo. The terminal test and the
// choice of serial device are made here; the commands are in src/cli.
#include "cli/cli.h"
#include "platform/serial.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    // A transfer ended by a signal or a crash still gives its port back.
    platform::give_back_ports_on_signals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const char* reader = std::getenv("TAVO_SCREEN_READER");
    Io io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &std::cin,
          reader != nullptr && std::strcmp(reader, "1") == 0, STDIN_FILENO};
    const int status = rq540(args, io);
    std::cout.flush();
    return std::cout ? status : int(exit_file);
}
