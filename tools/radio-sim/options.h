// radio-sim's command line: what it is to play, and its usage text.
#pragma once

#include "faults.h"

#include <cstdio>
#include <optional>
#include <string>

namespace radio_sim {

struct Options {
    enum Mode { none, send, receive, echo, replay } mode = none;
    std::string file;
    std::optional<double> delay_s, split, timeout_s;
    std::string before;             // the radio's own image, sent before it receives
    std::optional<double> before_s; // when, after its turn starts
    double jitter_ms = 5;
    bool raw = false, send_back = false;
    Faults faults;
    int radios = 1;
    int faulty = 0; // 0: every radio has the faults
    std::string link;
};

// --help and --version answer instead of running.
enum class Answer { run, help, version };

struct Parsed {
    Options options;
    Answer answer = Answer::run;
    // Why the command line is wrong, outside text made printable; empty
    // when it is right.
    std::string error;
};

Parsed parse(int argc, const char* const* argv);

void usage(FILE* out);

} // namespace radio_sim
