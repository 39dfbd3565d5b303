// What the rq540 harnesses share: a command run in-process with its output
// kept, and the test that text is safe for a terminal as it stands.
#pragma once

#include "cli/cli.h"
#include "text/printable.h"

#include <sstream>
#include <string>
#include <vector>

namespace fuzz {

struct Run {
    int status;
    std::string out, err;
};

inline Run rq540_run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Io io{out, err, false};
    const int status = rq540(args, io);
    return {status, out.str(), err.str()};
}

// Each line is one a terminal shows as it stands.
inline bool plain_text(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (printable(line) != line) return false;
    return true;
}

} // namespace fuzz
