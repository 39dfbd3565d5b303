// radio-sim: plays the RQ-540 at the far end of the cloning lead, on a
// pseudo-terminal, so that reading and writing the radio can be tried and
// tested without one. See usage() for what it does.
#include "cues.h"
#include "line.h"
#include "modes.h"
#include "options.h"
#include "report.h"

#include "text/printable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace radio_sim;

int main(int argc, char** argv) {
    const Parsed parsed = parse(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "radio-sim: %s\n", parsed.error.c_str());
        usage(stderr);
        return usage_error;
    }
    if (parsed.answer == Answer::help) {
        usage(stdout);
        return ok;
    }
    if (parsed.answer == Answer::version) {
        std::printf("radio-sim %s\n", TAVO_VERSION);
        return ok;
    }
    const Options& o = parsed.options;

    // Found out now, not once the image has come and would be lost.
    if (o.mode == Options::receive && !can_write(o.file)) return usage_error;

    catch_signals();

    Line line;
    if (!line.open()) {
        std::fprintf(stderr, "radio-sim: no pseudo-terminal: %s\n", std::strerror(errno));
        return usage_error;
    }
    if (!o.link.empty()) {
        struct stat st {};
        if (lstat(o.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(o.link.c_str());
        if (symlink(line.path().c_str(), o.link.c_str()) != 0) {
            std::fprintf(stderr, "radio-sim: cannot make %s: %s\n",
                         printable(o.link).c_str(), std::strerror(errno));
            return usage_error;
        }
    }
    say("%s", line.path().c_str());

    // Every radio has its turn, whatever became of the one before; the worst
    // outcome is the exit status.
    Loop loop(line);
    int result = ok;
    std::optional<int64_t> set_up_at;
    for (int radio = 1; radio <= o.radios && !stop_signal && result != usage_error; ++radio) {
        if (o.radios > 1) say("radio %d of %d", radio, o.radios);
        Turn turn{line,
                  loop,
                  o,
                  o.faulty == 0 || o.faulty == radio ? o.faults : Faults{},
                  radio == o.radios,
                  set_up_at,
                  std::nullopt,
                  radio == 1};
        int status = ok;
        if (o.mode == Options::receive && !o.before.empty()) status = send_before(turn);
        if (status == ok)
            status = o.mode == Options::send     ? send_image(turn)
                     : o.mode == Options::echo   ? echo_bytes(turn)
                     : o.mode == Options::replay ? replay_read(turn)
                                                 : receive_image(turn);
        set_up_at = turn.handed_on;
        result = worse(result, status);
    }
    if (!o.link.empty()) unlink(o.link.c_str());
    return result;
}
