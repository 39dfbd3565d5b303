// Runs the real program on a pseudo-terminal of 80 x 25, as a terminal
// would, and measures what a user waits for:
//
//   bench_probe startup TAVO DATAFILE              start-up to the first complete
//                                                  frame, the screen built again
//                                                  after COLOR/MONO, and the peak
//                                                  memory
//   bench_probe listing TAVO DATAFILE COUNT RUNS   FILES/OPEN to the list of a
//                                                  directory of COUNT data files,
//                                                  and the program's peak memory,
//                                                  RUNS times over one directory
//   bench_probe download TAVO RADIO_SIM DATAFILE   Space to the success face, the
//                                                  radio stand-in receiving
//   bench_probe upload TAVO RADIO_SIM DATAFILE     the stand-in's first byte to the
//                                                  success face, the image read
//
// DATAFILE is copied into a scratch directory as noname.ch, so the program
// starts without a message box. Figures are printed as "name value" lines.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// What a failed measurement must not leave behind.
std::vector<pid_t> children;
std::vector<fs::path> scratch_dirs;

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "bench_probe: %s\n", why.c_str());
    for (pid_t pid : children) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    for (const fs::path& dir : scratch_dirs)
        fs::remove_all(dir, ignored);
    std::exit(2);
}

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// The success face (code page 437 character 2) as the terminal gets it.
constexpr std::string_view face = "\xe2\x98\xbb";
constexpr std::string_view alt_r = "\x1br";

// A child process whose output is read as it comes.
struct Child {
    pid_t pid = -1;
    int fd = -1; // the pty master, or a pipe for the stand-in
    std::string seen;
    bool ended = false;
    int status = 0;
    rusage usage{};

    // Reads what is there within `wait_ms`; false once the child's side closed.
    bool read_some(int wait_ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) return true;
        char buf[8192];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, size_t(n));
        return true;
    }
    // Reads until every text has been seen after `from`, or `limit_ms` passed.
    bool wait_for(std::initializer_list<std::string_view> texts, size_t from, double limit_ms) {
        const auto t0 = clock_type::now();
        for (;;) {
            bool all = true;
            for (std::string_view t : texts)
                all = all && seen.find(t, from) != std::string::npos;
            if (all) return true;
            if (ms_since(t0) > limit_ms || !read_some(5)) return false;
        }
    }
    void send(std::string_view bytes) const {
        if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) die("cannot type");
    }
    void reap(double limit_ms) {
        const auto t0 = clock_type::now();
        while (!ended) {
            const pid_t r = wait4(pid, &status, WNOHANG, &usage);
            if (r == pid) {
                ended = true;
                break;
            }
            if (ms_since(t0) > limit_ms) {
                kill(pid, SIGTERM);
                wait4(pid, &status, 0, &usage);
                ended = true;
                break;
            }
            read_some(10);
        }
    }
};

// A scratch directory with the data file as noname.ch.
struct Scratch {
    fs::path dir;
    explicit Scratch(const char* data_file) {
        std::string templ = (fs::temp_directory_path() / "tavo-probe-XXXXXX").string();
        if (!mkdtemp(templ.data())) die("no scratch directory");
        dir = templ;
        scratch_dirs.push_back(dir);
        fs::copy_file(data_file, dir / "noname.ch");
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// The program on a new pseudo-terminal that is its controlling terminal.
Child start_program(const char* tavo, const fs::path& dir, const std::string& com1) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) die("no pseudo-terminal");
    const std::string slave = ptsname(master);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);

    Child c;
    c.fd = master;
    c.pid = fork();
    if (c.pid < 0) die("cannot fork");
    if (c.pid > 0) children.push_back(c.pid);
    if (c.pid == 0) {
        setsid();
        const int s = open(slave.c_str(), O_RDWR);
        if (s < 0) _exit(127);
        ioctl(s, TIOCSCTTY, 0);
        dup2(s, 0);
        dup2(s, 1);
        dup2(s, 2);
        close(master);
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        // The transfers' backups go with the scratch directory, not into the
        // user's own backups.
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        if (!com1.empty()) setenv("TAVO_COM1", com1.c_str(), 1);
        execl(tavo, tavo, static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// The radio stand-in with its reports on a pipe; its first line is the
// device to use as COM1.
Child start_radio(const char* radio_sim, std::vector<std::string> args, std::string& device) {
    int out[2];
    if (pipe(out) != 0) die("no pipe");
    Child c;
    c.pid = fork();
    if (c.pid < 0) die("cannot fork");
    if (c.pid > 0) children.push_back(c.pid);
    if (c.pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv{const_cast<char*>(radio_sim)};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(radio_sim, argv.data());
        _exit(127);
    }
    close(out[1]);
    c.fd = out[0];
    if (!c.wait_for({"\n"}, 0, 5000)) die("the radio stand-in did not start");
    device = c.seen.substr(0, c.seen.find('\n'));
    return c;
}

// The first complete frame: the last things drawn at start are the header
// values, the channel list and the message line.
// Frames drawn later are looked for in what came after `from`.
bool first_frame(Child& tavo, size_t from = 0) {
    return tavo.wait_for({"Menus", "CH-6", "LPT1"}, from, 10000);
}

void quit(Child& tavo) {
    tavo.send("\x1b"
              "f");
    tavo.read_some(100);
    tavo.send("e");
    tavo.reap(5000);
}

// A right-button press at the top-left cell: it closes a menu at once,
// where Esc would wait to be told from the start of a key sequence.
constexpr std::string_view right_press = "\x1b[<2;1;1M";

int startup(const char* tavo_path, const char* data_file) {
    Scratch scratch(data_file);
    // A first run leaves what a dealer's directory holds: TAVO.CFG, and the
    // help index beside the help file or in the cache.
    {
        Child first = start_program(tavo_path, scratch.dir, "");
        if (!first_frame(first)) die("no complete first frame:\n" + first.seen);
        quit(first);
    }
    if (!fs::exists(scratch.dir / "TAVO.CFG")) die("no TAVO.CFG after the first run");
    const auto t0 = clock_type::now();
    Child tavo = start_program(tavo_path, scratch.dir, "");
    if (!first_frame(tavo)) die("no complete first frame:\n" + tavo.seen);
    const double ms = ms_since(t0);

    // The other display type in EDIT/SETTING, then the menu closed: the
    // screen is built again in the new colours.
    tavo.send("\x1b"
              "e");
    tavo.read_some(100);
    tavo.send("s");
    if (!tavo.wait_for({"CONFIGURATION"}, 0, 5000)) die("no configuration menu");
    tavo.send(" ");
    tavo.read_some(100);
    const size_t from = tavo.seen.size();
    const auto r0 = clock_type::now();
    tavo.send(right_press);
    if (!first_frame(tavo, from)) die("no rebuilt frame:\n" + tavo.seen.substr(from));
    const double rebuild = ms_since(r0);
    quit(tavo);
    std::printf("startup_ms %.1f\n", ms);
    std::printf("rebuild_ms %.1f\n", rebuild);
    std::printf("peak_rss_kb %ld\n", tavo.usage.ru_maxrss);
    return 0;
}

// FILES/OPEN in a directory of `count` data files (more than the list
// holds): the O key to the list drawn, which ends with the message that
// only the first entries are listed; then the program's peak memory. The
// directory is made once for all the runs.
int listing(const char* tavo_path, const char* data_file, int count, int runs) {
    if (count < 1000 || runs < 1) die("listing needs COUNT over 999 and RUNS of 1 or more");
    Scratch scratch(data_file);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "c%06d.ch", i);
        fs::copy_file(data_file, scratch.dir / name);
    }
    for (int run = 0; run < runs; ++run) {
        Child tavo = start_program(tavo_path, scratch.dir, "");
        if (!first_frame(tavo)) die("no complete first frame:\n" + tavo.seen);
        tavo.send("\x1b"
                  "f");
        if (!tavo.wait_for({"Load screen"}, 0, 5000)) die("no FILES menu");
        tavo.read_some(50);
        const size_t from = tavo.seen.size();
        const auto t0 = clock_type::now();
        tavo.send("o");
        if (!tavo.wait_for({"ENTRIES ARE LISTED"}, from, 10000))
            die("no list:\n" + tavo.seen.substr(from));
        const double ms = ms_since(t0);
        tavo.send("\x1b");
        tavo.read_some(100);
        quit(tavo);
        std::printf("listing_ms %.1f\n", ms);
        std::printf("listing_rss_kb %ld\n", tavo.usage.ru_maxrss);
    }
    return 0;
}

int transfer(bool reading, const char* tavo_path, const char* radio_sim, const char* data_file) {
    Scratch scratch(data_file);
    const fs::path received = scratch.dir / "received.ch";
    std::string device;
    Child radio = reading ? start_radio(radio_sim, {"--send", data_file}, device)
                          : start_radio(radio_sim, {"--receive", received.string()}, device);
    Child tavo = start_program(tavo_path, scratch.dir, device);
    if (!first_frame(tavo)) die("no complete first frame");

    size_t from = tavo.seen.size();
    tavo.send(alt_r);
    tavo.read_some(100);
    tavo.send(reading ? "u" : "d");
    if (!tavo.wait_for({"Release"}, from, 5000)) die("no switch sequence shown");
    from = tavo.seen.size();
    tavo.send(" ");
    auto t0 = clock_type::now();
    if (reading) {
        if (!tavo.wait_for({"selector"}, from, 5000)) die("no prompt to move the selector");
        from = tavo.seen.size();
        t0 = clock_type::now();
        kill(radio.pid, SIGUSR1);
    }
    if (!tavo.wait_for({face}, from, 10000)) die("no success face:\n" + tavo.seen.substr(from));
    const double ms = ms_since(t0);
    tavo.send("\x1b");
    radio.reap(10000);
    quit(tavo);

    const std::string verdict = reading ? "SENT 70 BYTES" : "IMAGE RIGHT";
    const bool right = radio.seen.find(verdict) != std::string::npos;
    std::printf("%s_ms %.1f\n", reading ? "upload" : "download", ms);
    std::printf("%s_right %d\n", reading ? "upload" : "download", right ? 1 : 0);
    if (!right) std::fprintf(stderr, "radio-sim said:\n%s", radio.seen.c_str());
    return right ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const std::string what = argc > 1 ? argv[1] : "";
    // The program runs in a scratch directory: every path is made absolute.
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i)
        paths.push_back(fs::absolute(argv[i]).string());
    try {
        if (what == "startup" && argc == 4) return startup(paths[0].c_str(), paths[1].c_str());
        if (what == "listing" && argc == 6)
            return listing(paths[0].c_str(), paths[1].c_str(), std::atoi(argv[4]),
                           std::atoi(argv[5]));
        if ((what == "download" || what == "upload") && argc == 5)
            return transfer(what == "upload", paths[0].c_str(), paths[1].c_str(), paths[2].c_str());
    } catch (const std::exception& e) {
        die(e.what());
    }
    std::fprintf(stderr, "usage: bench_probe startup TAVO DATAFILE\n"
                         "       bench_probe listing TAVO DATAFILE COUNT RUNS\n"
                         "       bench_probe download|upload TAVO RADIO_SIM DATAFILE\n");
    return 2;
}
