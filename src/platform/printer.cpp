#include "platform/printer.h"

#include "platform/console.h"
#include "platform/device_error.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform::detail {

namespace {

// How often a print-out's end looks whether the command has read its input.
constexpr int unread_poll_ms = 10;

// Waits for the command to end; its wait status, or -1 when it could not be
// waited for. A command that never ends holds the program only until it is
// told to end.
int wait_for(pid_t child) {
    int status = 0;
    pid_t done;
    before_block();
    while ((done = waitpid(child, &status, 0)) < 0 && errno == EINTR)
        end_if_told();
    return done == child ? status : -1;
}

std::string printer_setting(int number) {
    const char* value = std::getenv(number == 0 ? "TAVO_LPT1" : "TAVO_LPT2");
    if (value && *value) return value;
    return number == 0 ? "/dev/lp0" : "/dev/lp1";
}

std::vector<std::string> split_words(const std::string& command) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < command.size()) {
        while (i < command.size() && (command[i] == ' ' || command[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < command.size() && command[i] != ' ' && command[i] != '\t')
            ++i;
        if (i > start) words.push_back(command.substr(start, i - start));
    }
    return words;
}

// Starts the command with a pipe on its standard input and its output thrown
// away, so that nothing it says reaches the screen. Answers the pipe's write
// end, or -1 with errno set when the command could not be started.
int start_command(const std::vector<std::string>& words, pid_t& child) {
    if (words.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::vector<char*> argv;
    for (const auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    int data[2], report[2];
    if (pipe2(data, O_CLOEXEC) != 0) return -1;
    if (pipe2(report, O_CLOEXEC) != 0) {
        const int err = errno;
        close(data[0]);
        close(data[1]);
        errno = err;
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        const int err = errno;
        for (int fd : {data[0], data[1], report[0], report[1]})
            close(fd);
        errno = err;
        return -1;
    }
    if (pid == 0) {
        dup2(data[0], STDIN_FILENO);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
        }
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        // The close-on-exec report pipe tells the parent why exec failed.
        const int err = errno;
        (void)!write(report[1], &err, sizeof err);
        _exit(127);
    }
    close(data[0]);
    close(report[1]);
    int exec_err = 0;
    ssize_t got;
    do {
        got = read(report[0], &exec_err, sizeof exec_err);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got > 0) {
        close(data[1]);
        wait_for(pid);
        errno = exec_err ? exec_err : ENOEXEC;
        return -1;
    }
    child = pid;
    return data[1];
}

// Opens a device or an existing file without creating one: a missing device
// must be reported, not replaced by a new file. A regular file is emptied.
// The open does not block, so a FIFO without a reader (ENXIO) or a device
// that does not answer is not ready at once; once open, the printer is
// written with blocking writes, so a slow one still prints whole.
int open_path(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)
        err = errno;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
    if (err) {
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

} // namespace

int printer_number(const char* name) {
    if (!name) return -1;
    if (std::strlen(name) != 4 || std::tolower(static_cast<unsigned char>(name[0])) != 'l' ||
        std::tolower(static_cast<unsigned char>(name[1])) != 'p' ||
        std::tolower(static_cast<unsigned char>(name[2])) != 't')
        return -1;
    if (name[3] == '1') return 0;
    if (name[3] == '2') return 1;
    return -1;
}

PrinterSink open_printer(int number, const std::string& name) {
    const std::string setting = printer_setting(number);
    PrinterSink sink;
    if (setting[0] == '|') {
        const auto words = split_words(setting.substr(1));
        sink.target = {words.empty() ? setting : words[0], true};
        sink.fd = retrying(
            FileOp::open, Device::printer, name, [&] { return start_command(words, sink.child); },
            {}, &sink.target);
    } else {
        sink.target = {setting, false};
        sink.fd = retrying(
            FileOp::open, Device::printer, name, [&] { return open_path(setting); }, {},
            &sink.target);
    }
    return sink;
}

ssize_t write_to_command(int fd, const void* data, size_t size) {
    sigset_t pipe_only, previous, pending;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
    const ssize_t written = write(fd, data, size);
    const int err = errno;
    // The kernel raises SIGPIPE also when the reader goes away part way
    // through a write that still answers the bytes it took, so whether one
    // is waiting is asked of the signal set, not of the result.
    sigpending(&pending);
    if (!already_pending && sigismember(&pending, SIGPIPE)) {
        const timespec no_wait{};
        sigtimedwait(&pipe_only, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = err;
    return written;
}

PrinterReason finish_command(pid_t child, int fd, const PrinterTarget& target) {
    // A report smaller than the pipe's buffer is all written even when the
    // command reads none of it: what it left in the pipe when it ended is
    // what did not get printed.
    int status = -1;
    bool unread = false;
    before_block();
    for (;;) {
        int left = 0;
        if (ioctl(fd, FIONREAD, &left) != 0 || left == 0) break;
        int got = 0;
        const pid_t done = waitpid(child, &got, WNOHANG);
        if (done == child) {
            status = got;
            unread = true;
            break;
        }
        if (done < 0 && errno != EINTR) break;
        if (poll(nullptr, 0, unread_poll_ms) < 0 && errno == EINTR) end_if_told();
    }
    close(fd);
    if (!unread) status = wait_for(child);

    PrinterReason reason{PrinterFault::none, target.device, 0, ""};
    if (status == -1) {
        reason.fault = PrinterFault::other;
        reason.error = ECHILD;
    } else if (WIFSIGNALED(status)) {
        reason.fault = PrinterFault::killed;
        reason.error = WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        reason.fault = PrinterFault::exited;
        reason.error = WEXITSTATUS(status);
    } else if (unread) {
        reason.fault = PrinterFault::stopped_reading;
    }
    return reason;
}

} // namespace platform::detail
