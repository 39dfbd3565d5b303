// tavo-help-index HELP INDEX: writes the index of a help file, as tavo makes
// it, so that an installed program ships with a current one and never has
// to write beside its help file.
#include "help/help_index.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tavo-help-index HELP INDEX\n", stderr);
        return 2;
    }
    const auto help_file = platform::File::open(argv[1], "rb");
    if (!help_file) {
        std::fprintf(stderr, "tavo-help-index: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    if (!write_help_index(*help_file, argv[2])) {
        std::fprintf(stderr, "tavo-help-index: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
