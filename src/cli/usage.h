// The tool's usage text, which rq540 --help prints: its commands as the
// command table gives them, between what the tool is and its exit statuses.
#pragma once

#include <ostream>

void write_usage(std::ostream& out);
