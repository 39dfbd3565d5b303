/*
 * Runs a program with its standard input and output on two pipes and gathers what it prints. The
 * constructor spawns it; reading goes through read_some, which appends to output_, and the waiting
 * methods call that from poll_until, so the pipe is drained while they wait. status_ is set once
 * finish has reaped the process, and from then on signal and the destructor leave the pid alone,
 * as it may belong to another process.
 */
#include "support/programs/child.h"

#include "support/programs/waiting.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

Child::Child(const std::vector<std::string>& argv, const Options& options) {
    int in[2], out[2];
    // Without O_CLOEXEC the child would keep its own copy of in[1] and never see the end of its
    // input; the copies dup2 makes lose the flag and stay open.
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
    if (options.with_stderr) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);

    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (std::string& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> env = options.env;
    if (!env.empty())
        for (char** e = environ; *e; ++e) {
            const std::string_view var = *e;
            if (var.starts_with("TSAN_OPTIONS=") || var.starts_with("ASAN_OPTIONS=") ||
                var.starts_with("UBSAN_OPTIONS="))
                env.emplace_back(var);
        }
    // The pointers go into env's strings, so nothing may be added to env once they are taken.
    std::vector<char*> cenv;
    for (std::string& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    if (posix_spawn(&pid_, cargs[0], &actions, nullptr, cargs.data(),
                    env.empty() ? environ : cenv.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
}

Child::~Child() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
}

void Child::write(std::string_view bytes) {
    if (to_ >= 0) [[maybe_unused]]
        ssize_t w = ::write(to_, bytes.data(), bytes.size());
}

void Child::signal(int sig) {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

bool Child::read_some(int timeout_ms) {
    if (from_ < 0) return false;
    pollfd p{from_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[1024];
    const ssize_t n = ::read(from_, buf, sizeof buf);
    if (n > 0) {
        output_.append(buf, size_t(n));
        return true;
    }
    // End of file or a real error closes the pipe, and later calls return false at once; EINTR
    // leaves it open for the next look.
    if (n == 0 || errno != EINTR) {
        ::close(from_);
        from_ = -1;
    }
    return false;
}

bool Child::wait_output(std::string_view text) {
    return poll_until(
        [&] {
            read_some(20);
            return output_.find(text) != std::string::npos;
        },
        time_limit);
}

std::optional<size_t> Child::wait_output_from(size_t from, std::string_view text) {
    size_t at = std::string::npos;
    poll_until(
        [&] {
            read_some(20);
            at = output_.size() > from ? output_.find(text, from) : std::string::npos;
            return at != std::string::npos;
        },
        time_limit);
    if (at == std::string::npos) return std::nullopt;
    return at;
}

std::optional<int> Child::finish() {
    if (pid_ < 0) return std::nullopt;
    poll_until(
        [&] {
            // Draining comes first: a child blocked on a full pipe would never exit.
            while (read_some(0)) {
            }
            int st = 0;
            // WNOHANG gives 0 while the child runs; ended by SIGTERM (15), it yields 143.
            if (!status_ && ::waitpid(pid_, &st, WNOHANG) == pid_)
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_.has_value();
        },
        time_limit);
    // What it wrote between the last drain and its exit is still in the pipe.
    while (read_some(0)) {
    }
    return status_;
}

} // namespace test
