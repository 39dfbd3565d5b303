/*
 * Starts a helper program as a child process, talks to it over two pipes, and builds the sample
 * data file it sends. The constructor waits for the child's first line of output and keeps it as
 * the device name; tell() then sends a newline to the child, and finish() gathers the remaining
 * output and the exit status. status_ stays empty until finish() has reaped the child, which is
 * how stop() and the destructor know whether it may still be signalled.
 */
#include "e2e/radio_sim.h"

#include "e2e/session.h"

#include <cerrno>
#include <csignal>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {
// Longer than any flow that uses it.
constexpr const char* give_up_after = "60";
} // namespace

Image site7() {
    Image image{};
    const uint8_t head[] = {0x55, 0x45, 0x10, 0xFF,                                // hardware
                            0x14, 0x0B, 0x0B, 0x45, 0x00, 0x00, 0x45, 0x50, 0x00,  // CH-1
                            0x3C, 0x00, 0x07, 0x44, 0x61, 0x25, 0x44, 0x61, 0x25}; // CH-2
    std::copy(std::begin(head), std::end(head), image.begin());
    for (int ch = 2; ch < 6; ++ch)
        image[size_t(4 + 9 * ch)] = 0x80;
    const char name[] = "SITE7\0\0\0CH";
    std::copy(name, name + 10, image.begin() + 58);
    // The last byte is the low eight bits of the sum of the 69 before it: here 2171, so 0x7B.
    unsigned sum = 0;
    for (size_t i = 0; i < 69; ++i)
        sum += image[i];
    image[69] = uint8_t(sum);
    return image;
}

fs::path write_data_file(const fs::path& path, const Image& image) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), image.size());
    const uint8_t split[] = {0, 0, 0, 0, 0, 0, 0x14, 0x40};
    out.write(reinterpret_cast<const char*>(split), sizeof split);
    return path;
}

RadioSim::RadioSim(const std::vector<std::string>& args) {
    int in[2], out[2];
    // Close-on-exec keeps the pipe ends out of spawned programs; the copies adddup2 makes lack the
    // flag, so the child keeps just those.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    std::vector<std::string> argv = {radio_sim_exe()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--timeout", give_up_after});
    std::vector<char*> cargs;
    for (std::string& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, cargs[0], &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
    if (spawned != 0) {
        pid_ = -1;
        return;
    }
    poll_until(
        [&] {
            read_some(20);
            return output_.find('\n') != std::string::npos || status_.has_value();
        },
        time_limit);
    if (const size_t end = output_.find('\n'); end != std::string::npos)
        device_ = output_.substr(0, end);
}

RadioSim::~RadioSim() {
    // A reaped pid may already belong to another process, so it must not be signalled.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
}

bool RadioSim::read_some(int timeout_ms) {
    if (from_ < 0) return false;
    pollfd p{from_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[1024];
    const ssize_t n = ::read(from_, buf, sizeof buf);
    if (n > 0) {
        output_.append(buf, size_t(n));
        return true;
    }
    // End of output or a real error closes the pipe, and later calls return false at once; an
    // interrupted read leaves it open.
    if (n == 0 || errno != EINTR) {
        ::close(from_);
        from_ = -1;
    }
    return false;
}

void RadioSim::tell() {
    if (to_ >= 0) [[maybe_unused]]
        ssize_t w = ::write(to_, "\n", 1);
}

void RadioSim::stop() {
    if (pid_ > 0 && !status_) ::kill(pid_, SIGTERM);
    finish();
}

std::optional<int> RadioSim::finish() {
    if (pid_ < 0) return std::nullopt;
    poll_until(
        [&] {
            // Emptied before the status check, since a child blocked on a full pipe would never
            // exit.
            while (read_some(0)) {
            }
            int st = 0;
            // A child ended by a signal counts as 128 plus its number: SIGTERM, 15, gives 143.
            if (!status_ && ::waitpid(pid_, &st, WNOHANG) == pid_)
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_.has_value();
        },
        time_limit);
    // Takes what the child wrote between the last drain and its exit.
    while (read_some(0)) {
    }
    return status_;
}

} // namespace e2e
