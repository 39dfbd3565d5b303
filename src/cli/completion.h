// rq540's bash completion, written from the command table: the build runs
// `rq540 --completion bash` and installs what it writes.
#pragma once

#include <ostream>

void write_bash_completion(std::ostream& out);
