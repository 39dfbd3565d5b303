// The whole program in-process on a console that types as fast as the
// program takes keys and renders every frame with the terminal's own ANSI
// writer: keystrokes per second in the channel list, and the bytes the
// terminal would get for one cursor move, for the first frame and for a
// full repaint.
#include "app/entry.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/ansi_writer.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class BenchConsole final : public platform::Console {
  public:
    explicit BenchConsole(int moves) : moves_(moves) {}

    void burst(int, int, int) override {}
    void beep() override {}
    void refresh() override { render(); }
    void pump(int64_t timeout_us) override;

    int64_t first_frame_bytes = 0, move_bytes = 0, repaint_bytes = 0;
    int64_t key_us = 0; // from the first move to the frame after the last
    int moves_done = 0;

  private:
    size_t render();
    void feed();

    int moves_;
    int step_ = 0;
    int64_t started_us_ = 0;
    int64_t sent_ = 0, phase_start_ = 0;
    platform::AnsiWriter writer_;
    std::string out_;
};

// Everything sent goes into the running total; a phase takes its share
// as the difference.
size_t BenchConsole::render() {
    out_.clear();
    writer_.frame(cells(), cursor_row(), cursor_col(), cursor_visible(), out_);
    sent_ += int64_t(out_.size());
    return out_.size();
}

// Down five times, up five times, over and over: the cursor stays in the
// channel list. Then a full repaint is measured and the program quits.
void BenchConsole::feed() {
    platform::Clock& clock = platform::clock();
    render();
    if (step_ == 0) {
        first_frame_bytes = sent_;
        started_us_ = clock.now_us();
    } else if (step_ <= moves_) {
        move_bytes += sent_ - phase_start_;
        ++moves_done;
    }
    phase_start_ = sent_;
    if (step_ < moves_) {
        push_key((step_ / 5) % 2 == 0 ? key::down : key::up);
    } else if (step_ == moves_) {
        key_us = clock.now_us() - started_us_;
        writer_.invalidate();
        repaint_bytes = int64_t(render());
        push_key(platform::alt_key_for_char('f'), 0x08);
    } else if (step_ == moves_ + 1) {
        push_key(platform::key_for_char('e'));
    }
    ++step_;
}

void BenchConsole::pump(int64_t timeout_us) {
    if (timeout_us > 0 && key_waiting() == 0) feed();
}

// A scratch directory holding the help file and a data file for start-up,
// so that no message box waits at the first frame.
struct Scratch {
    fs::path dir, previous = fs::current_path();
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "tavo-bench-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        dir = templ;
        fs::copy_file(fs::path(TAVO_SOURCE_DIR) / "data" / "TAVO.HLP", dir / "TAVO.HLP");
        fs::current_path(dir);
        const Image image = Document{}.format("noname.ch", Settings{}.privilege);
        std::ofstream out("noname.ch", std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        out.write("\0\0\0\0\0\0\0\0", 8);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::current_path(previous, ignored);
        fs::remove_all(dir, ignored);
    }
};

void channel_list_moves(benchmark::State& state) {
    const int moves = int(state.range(0));
    Scratch scratch;
    int64_t keys = 0, us = 0, bytes = 0, first = 0, repaint = 0;
    for (auto _ : state) {
        BenchConsole con(moves);
        platform::set_console(&con);
        char name[] = "tavo";
        char* argv[] = {name, nullptr};
        ProgramState program;
        const int status = tavo_main(1, argv, program);
        platform::set_console(nullptr);
        if (status != 0 || con.moves_done != moves) {
            state.SkipWithError("the program did not run the script through");
            break;
        }
        state.SetIterationTime(double(con.key_us) / 1e6);
        keys += con.moves_done;
        us += con.key_us;
        bytes += con.move_bytes;
        first = con.first_frame_bytes;
        repaint = con.repaint_bytes;
    }
    if (keys == 0 || us == 0) return;
    state.counters["keys_per_s"] = double(keys) * 1e6 / double(us);
    state.counters["bytes_per_move"] = double(bytes) / double(keys);
    state.counters["bytes_first_frame"] = double(first);
    state.counters["bytes_full_repaint"] = double(repaint);
}

BENCHMARK(channel_list_moves)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
