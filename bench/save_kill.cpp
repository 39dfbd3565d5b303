// Kills a data-file save at random moments and looks at what is left:
//
//   bench_save_kill [RUNS]     (default 500)
//
// Each run starts from a whole old file, lets a child process save a new
// one over it with the program's own writer, and kills the child with
// SIGKILL after a random pause, from the moment the child starts saving,
// somewhere within the time a save takes. The
// file must then be the old one or the new one, whole; a temporary left by
// the killed save must go with the next save. Figures are printed as
// "name value" lines.
#include "files/files.h"
#include "model/image.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr const char* target = "plan.ch";
constexpr const char* temporary = ".plan.ch.tmp";

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Image filled(uint8_t byte) {
    Image image;
    image.fill(byte);
    return image;
}

bool save(const Image& image, double split) {
    return write_data_file(target, image, split).step == Written::ok;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 500;
    const fs::path dir = fs::temp_directory_path() / ("tavo-save-kill-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);

    const Image old_image = filled(0x11), new_image = filled(0x22);
    if (!save(new_image, 2.0)) return 1;
    const std::string new_bytes = slurp(target);
    if (!save(old_image, 1.0)) return 1;
    const std::string old_bytes = slurp(target);

    // How long one save takes here, to spread the kills over it.
    const auto start = clock_type::now();
    for (int i = 0; i < 20; ++i)
        save(old_image, 1.0);
    const auto save_us =
        std::chrono::duration_cast<std::chrono::microseconds>(clock_type::now() - start).count() /
        20;

    std::mt19937 random(12345);
    std::uniform_int_distribution<long> pause_us(0, save_us * 3 / 2 + 50);
    int old_whole = 0, new_whole = 0, other = 0, temporaries_left = 0, temporaries_kept = 0;
    for (int run = 0; run < runs; ++run) {
        // The pause starts when the child is about to save, not at the fork,
        // so that the kills fall within the save whatever a fork costs.
        int ready[2];
        if (pipe(ready) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            const char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(1);
            _exit(save(new_image, 2.0) ? 0 : 1);
        }
        close(ready[1]);
        char go = 0;
        if (read(ready[0], &go, 1) != 1) return 1;
        close(ready[0]);
        const timespec pause{0, pause_us(random) * 1000};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        const std::string left = slurp(target);
        if (left == old_bytes)
            ++old_whole;
        else if (left == new_bytes)
            ++new_whole;
        else
            ++other;
        // The next save clears what a killed one left.
        if (fs::exists(fs::symlink_status(temporary))) ++temporaries_left;
        if (!save(old_image, 1.0)) return 1;
        if (fs::exists(fs::symlink_status(temporary))) ++temporaries_kept;
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);

    std::printf("save_us %ld\n", long(save_us));
    std::printf("kill_runs %d\n", runs);
    std::printf("kill_old_whole %d\n", old_whole);
    std::printf("kill_new_whole %d\n", new_whole);
    std::printf("kill_other %d\n", other);
    std::printf("kill_temporary_left %d\n", temporaries_left);
    std::printf("kill_temporary_after_next_save %d\n", temporaries_kept);
    return other == 0 && temporaries_kept == 0 ? 0 : 1;
}
