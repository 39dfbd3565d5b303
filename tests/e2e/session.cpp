/*
 * Drives a terminal program inside a private tmux server, so that tests can send it input and
 * check what it draws. The constructor makes a temporary directory, writes a shell script into it
 * and starts that script in a detached session; script and Session then share state through files
 * there, such as the process id and exit status. Input passes through input(), which spaces out
 * what follows a lone Escape, while the screen is read by capture() and split into plain rows or
 * attribute cells. The program runs at its own pace, so checks poll until a condition holds or a
 * time limit passes.
 */
#include "e2e/session.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

std::string tavo_exe() {
    return TAVO_E2E_TAVO;
}
fs::path source_dir() {
    return TAVO_E2E_SOURCE_DIR;
}

namespace {

// Well past the program's wait for the rest of an escape sequence.
constexpr std::chrono::milliseconds escape_pause{80};

// Wraps s in single quotes, where the shell expands nothing. A quote inside has to close the
// string, add an escaped quote and reopen it: it's becomes 'it'\''s'.
std::string sh_quoted(std::string_view s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Runs a program with the given arguments and answers what it wrote on
// its standard output. The tmux server started by the first call inherits
// this environment, less TMUX, so a test run inside tmux is not nested.
std::string run(const std::vector<std::string>& argv) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // The pointers refer to the strings in argv, which outlive the spawn call. Both arrays need a
    // closing null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0)
            env.push_back(*e);
    env.push_back(nullptr);

    pid_t pid = -1;
    // The result is an error number, with 0 for success. A failed spawn ends in an empty string,
    // which callers can't tell from a program that printed nothing.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buf[4096];
        ssize_t n;
        // End of file comes only once every write end is closed, hence the close of the parent's
        // copy above. An interrupted read is tried again.
        while ((n = ::read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) text.append(buf, size_t(n));
    }
    ::close(out[0]);
    // Reaps the child after its output is drained; waiting first could hang on a child blocked by
    // a full pipe. Its exit status is dropped.
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    return text;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Rows lose their trailing blanks here, so expected text must be compared without them. A final
// newline adds no extra row.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(rtrim(line));
    return lines;
}

// Gives the byte count of a UTF-8 character from its first byte, which must not be a continuation
// byte: 0xE2 gives 3.
size_t utf8_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Applies the parameters of one SGR sequence to state in order. For "1;31" that sets bold, then fg
// to 31. Codes without a branch leave state as it was.
void apply_sgr(std::string_view params, Cell& state) {
    std::vector<int> codes;
    size_t i = 0;
    // The body runs at least once, so empty parameters yield a single 0, and ESC[m resets just as
    // ESC[0m does. An empty field between or after semicolons counts as 0 too.
    do {
        const size_t end = std::min(params.find(';', i), params.size());
        codes.push_back(end > i ? std::atoi(std::string(params.substr(i, end - i)).c_str()) : 0);
        i = end + 1;
    } while (i <= params.size());
    for (const int c : codes) {
        if (c == 0) {
            // The line-drawing set is switched by shift bytes and not by SGR, so a reset must
            // carry it over.
            const bool line_set = state.line_set;
            state = Cell{};
            state.line_set = line_set;
        } else if (c == 1) {
            state.bold = true;
        } else if (c == 22) {
            state.bold = false;
        } else if (c == 7) {
            state.reverse = true;
        } else if (c == 27) {
            state.reverse = false;
        } else if ((c >= 30 && c <= 37) || (c >= 90 && c <= 97)) {
            state.fg = c;
        } else if (c == 39) {
            state.fg = -1;
        } else if ((c >= 40 && c <= 47) || (c >= 100 && c <= 107)) {
            state.bg = c;
        } else if (c == 49) {
            state.bg = -1;
        }
    }
}

// Splits capture-pane -e output into cells. The SGR state runs on from one
// row to the next, as tmux writes it.
std::vector<std::vector<Cell>> parse_cells(const std::string& text) {
    // Starts with one row, and each newline opens another, so text ending in a newline leaves an
    // empty row at the end.
    std::vector<std::vector<Cell>> rows(1);
    Cell state;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x0E || c == 0x0F) {
            // Shift Out (0x0E) turns the line-drawing set on and Shift In (0x0F) turns it off;
            // neither takes up a cell.
            state.line_set = c == 0x0E;
            ++i;
        } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            size_t j = i + 2;
            // A control sequence ends at its first byte from 0x40 to 0x7E. Only those ending in m
            // change the state; others are skipped whole.
            while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E))
                ++j;
            if (j < text.size() && text[j] == 'm')
                apply_sgr(std::string_view(text).substr(i + 2, j - i - 2), state);
            i = j + 1;
        } else if (c == 0x1B) {
            i += 2;
        } else {
            // A cell takes the attributes in force at this point; the character's own bytes are
            // stepped over, so one cell stands for one UTF-8 character.
            rows.back().push_back(state);
            i += std::min(utf8_length(c), text.size() - i);
        }
    }
    return rows;
}

std::string dump(const std::vector<std::string>& lines) {
    std::string s = "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        char n[24];
        std::snprintf(n, sizeof n, "%2zu|", i);
        s += n + lines[i] + "\n";
    }
    return s;
}

void append_hex(std::string_view bytes, std::vector<std::string>& args) {
    // The unsigned type keeps bytes from 0x80 up from being sign-extended, so each yields exactly
    // two digits: Escape becomes "1b".
    for (unsigned char b : bytes) {
        char h[4];
        std::snprintf(h, sizeof h, "%02x", b);
        args.emplace_back(h);
    }
}

} // namespace

// Cuts len columns out of a row, starting at col and counting each UTF-8 character as one column.
// Missing columns are filled with blanks, so the result spans len columns even past the row's end:
// columns("ab", 1, 3) gives "b" and two blanks.
std::string columns(const std::string& row, int col, int len) {
    std::string out;
    int at = 0;
    for (size_t i = 0; i < row.size() && at < col + len; ++at) {
        const size_t n = std::min(utf8_length(static_cast<unsigned char>(row[i])), row.size() - i);
        if (at >= col) out += row.substr(i, n);
        i += n;
    }
    for (; at < col + len; ++at)
        if (at >= col) out += ' ';
    return out;
}

// Returns the line after the marker, a backslash and the topic number. The whole line has to
// match, so topic 1 does not stop at \12. An unreadable file or unknown topic gives an empty
// string.
std::string help_line(int topic) {
    std::istringstream in(read_file(source_dir() / "data" / "TAVO.HLP").value_or(""));
    const std::string marker = "\\" + std::to_string(topic);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line != marker) continue;
        std::getline(in, line);
        // The carriage return has to go first, because rtrim stops at anything but a blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return rtrim(line);
    }
    return {};
}

// Keeps a file that can't be opened (nullopt) apart from an empty one (empty string), which the
// polling in wait_file and the defaults at the callers build on.
std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Session::Session(Launch launch) : exe_(launch.exe.empty() ? tavo_exe() : launch.exe) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavo-e2e-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    dir_ = root_ / "work";
    const fs::path home = root_ / "home";
    fs::create_directories(dir_);
    fs::create_directories(home);
    // The server's socket lives in the session's directory, so it goes too.
    socket_ = (root_ / "tmux.sock").string();

    std::vector<std::pair<std::string, std::string>> env = {
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_RUNTIME_DIR", home.string()},
        {"TAVO_COM1", (root_ / "com1").string()},
        {"TAVO_COM2", (root_ / "com2").string()},
        {"TAVO_LPT1", (root_ / "lpt1").string()},
        {"TAVO_LPT2", (root_ / "lpt2").string()},
        {"LANG", launch.lang},
    };

    // LC_ALL and the LC_ variables would override the LANG exported below, so they are cleared
    // first.
    std::string script = "#!/bin/sh\nunset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE ESCDELAY\n";
    for (const auto& [name, value] : env)
        script += "export " + name + "=" + sh_quoted(value) + "\n";
    // These come after the defaults and can override them. An entry splits at its first equals
    // sign, so A=b=c sets A to b=c; one without an equals sign unsets that variable.
    for (const std::string& e : launch.env) {
        const size_t eq = e.find('=');
        script += eq == std::string::npos
                      ? "unset " + e + "\n"
                      : "export " + e.substr(0, eq) + "=" + sh_quoted(e.substr(eq + 1)) + "\n";
    }
    script += "cd " + sh_quoted(dir_.string()) + " || exit 1\n";
    script += "stty -g > " + sh_quoted((root_ / "stty.before").string()) + "\n";
    // With exec, bash replaces the script and nothing below runs, so neither tavo.pid nor status
    // is written in this mode.
    if (launch.shell) script += "exec bash --norc --noprofile -i\n";
    // The program runs in the foreground as it would from a shell; the
    // inner shell only notes its process id before becoming it.
    script += "sh -c 'echo $$ > \"$0\" && exec \"$@\"' " +
              sh_quoted((root_ / "tavo.pid").string()) + " " + sh_quoted(exe_);
    for (const std::string& a : launch.args)
        script += " " + sh_quoted(a);
    // The status must be saved at once, since the next command overwrites $?.
    script += "\nst=$?\n";
    script += "stty -g > " + sh_quoted((root_ / "stty.after").string()) + "\n";
    script += "echo $st > " + sh_quoted((root_ / "status.tmp").string()) + "\n";
    // Renaming puts the finished file in place in one step, so a poll for status never finds it
    // half written.
    script += "mv " + sh_quoted((root_ / "status.tmp").string()) + " " +
              sh_quoted((root_ / "status").string()) + "\n";
    // Keeps the pane alive after the program ends, so its last screen can still be captured.
    script += "exec sleep 3600\n";
    std::ofstream(root_ / "run.sh") << script;

    tmux({"new-session", "-d", "-s", "t", "-x", std::to_string(launch.cols), "-y",
          std::to_string(launch.rows), "-c", dir_.string(),
          "sh " + sh_quoted((root_ / "run.sh").string())});
}

Session::~Session() {
    // Told to end by the hang-up that ending the server brings, the program
    // would still write its backup into the directory being removed; a
    // program still running is stopped dead first, and the wrapper has
    // noted its end before the server goes.
    if (!fs::exists(root_ / "status")) {
        const int pid = std::atoi(read_file(root_ / "tavo.pid").value_or("0").c_str());
        // The noted id may no longer belong to the program, so the process is killed only if its
        // executable is the one launched. With the error code, a missing process gives an empty
        // path and no exception.
        std::error_code error;
        const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        if (pid > 0 && exe == fs::weakly_canonical(exe_) && ::kill(pid, SIGKILL) == 0)
            poll_until([&] { return fs::exists(root_ / "status"); }, time_limit);
    }
    tmux({"kill-server"});
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string Session::tmux(const std::vector<std::string>& args) {
    // The socket selects this session's own server, and the empty configuration keeps the user's
    // tmux settings out.
    std::vector<std::string> argv = {TAVO_E2E_TMUX, "-S", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

void Session::input(const std::vector<std::string>& args, bool lone_escape) {
    // A byte arriving right after a lone Escape could be read as part of an escape sequence. Once
    // the pause has passed, this returns at once.
    std::this_thread::sleep_until(escape_sent_ + escape_pause);
    tmux(args);
    if (lone_escape) escape_sent_ = std::chrono::steady_clock::now();
}

// Sends tmux key names such as Enter; the "--" keeps a name starting with a dash from being taken
// as an option.
void Session::keys(std::initializer_list<std::string_view> names) {
    std::vector<std::string> args = {"send-keys", "-t", "t", "--"};
    for (std::string_view n : names)
        args.emplace_back(n);
    input(args, args.back() == "Escape");
}

// With -l the text is sent literally, so "Enter" arrives as five letters and not as a key press.
void Session::type(std::string_view text) {
    input({"send-keys", "-t", "t", "-l", "--", std::string(text)}, text.ends_with('\x1b'));
}

void Session::bytes(std::string_view raw) {
    std::vector<std::string> args = {"send-keys", "-t", "t", "-H"};
    append_hex(raw, args);
    input(args, raw.ends_with('\x1b'));
}

// Sends an SGR mouse press (M) and release (m). Row and col count from 0 but the protocol from 1,
// column first: click(4, 10, 0) sends 0;11;5.
void Session::click(int row, int col, int button) {
    const std::string at =
        std::to_string(button) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1);
    bytes("\x1b[<" + at + "M\x1b[<" + at + "m");
}

void Session::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string Session::capture(bool codes) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "t"};
    if (codes) args.emplace_back("-e");
    return tmux(args);
}

std::vector<std::string> Session::screen() {
    return split_lines(capture(false));
}

std::string Session::row(int r) {
    const std::vector<std::string> lines = screen();
    return r >= 0 && size_t(r) < lines.size() ? lines[size_t(r)] : std::string();
}

std::vector<Cell> Session::cells(int r) {
    const std::vector<std::vector<Cell>> rows = parse_cells(capture(true));
    return r >= 0 && size_t(r) < rows.size() ? rows[size_t(r)] : std::vector<Cell>{};
}

std::string Session::pane(std::string_view format) {
    std::string out = tmux({"display-message", "-p", "-t", "t", std::string(format)});
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void Session::record_output(const fs::path& path) {
    // The -o flag opens a pipe only if none is open yet, and the output is appended to the file.
    tmux({"pipe-pane", "-o", "-t", "t", "cat >> " + sh_quoted(path.string())});
}

void Session::stop_recording() {
    // Without a command, pipe-pane closes the current pipe.
    tmux({"pipe-pane", "-t", "t"});
}

testing::AssertionResult
Session::wait_until(const std::function<bool(const std::vector<std::string>&)>& ready,
                    std::string_view what) {
    std::vector<std::string> last;
    if (poll_until(
            [&] {
                // Kept outside the lambda so that a failure can show the last screen tried.
                last = screen();
                return ready(last);
            },
            time_limit))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the screen never showed " << what << "; it shows:" << dump(last);
}

testing::AssertionResult Session::wait_text(std::string_view text) {
    return wait_until(
        [&](const std::vector<std::string>& lines) {
            for (const std::string& l : lines)
                if (l.find(text) != std::string::npos) return true;
            return false;
        },
        "\"" + std::string(text) + "\"");
}

testing::AssertionResult Session::wait_row(int r, std::string_view text) {
    const std::string want = rtrim(std::string(text));
    return wait_until(
        [&](const std::vector<std::string>& lines) {
            // A row past the end of the capture counts as blank, so waiting for empty text
            // succeeds there.
            return size_t(r) < lines.size() ? lines[size_t(r)] == want : want.empty();
        },
        "row " + std::to_string(r) + " as \"" + want + "\"");
}

// Succeeds at once if the text has not appeared yet, so wait for it to show before waiting for it
// to go.
testing::AssertionResult Session::wait_gone(std::string_view text) {
    return wait_until(
        [&](const std::vector<std::string>& lines) {
            for (const std::string& l : lines)
                if (l.find(text) != std::string::npos) return false;
            return true;
        },
        "no \"" + std::string(text) + "\"");
}

// Polls until the file has content, since the shell creates it empty before writing. A file still
// missing or empty at the time limit gives nullopt.
std::optional<std::string> Session::wait_file(const fs::path& path) {
    std::optional<std::string> contents;
    poll_until(
        [&] {
            contents = read_file(path);
            return contents && !contents->empty();
        },
        time_limit);
    return contents && !contents->empty() ? contents : std::nullopt;
}

testing::AssertionResult Session::to_main_screen() {
    // Enter is sent only once the prompt is up; a failed wait is returned as it is.
    if (auto r = wait_text("PRESS ANY KEY"); !r) return r;
    keys({"Enter"});
    return wait_row(4, " FILE        noname.ch       SPACING    5.0,6.25KHZ     PRIVILEGE  DEALER");
}

// Gives -1 if no id was noted within the time limit.
int Session::tavo_pid() {
    const std::optional<std::string> pid = wait_file(root_ / "tavo.pid");
    return pid ? std::atoi(pid->c_str()) : -1;
}

// Waits for the program to end; nullopt means that no status turned up in time.
std::optional<int> Session::exit_status() {
    const std::optional<std::string> status = wait_file(root_ / "status");
    if (!status) return std::nullopt;
    return std::atoi(status->c_str());
}

// The terminal settings from before and after the run, for checking that the program restored
// them. Neither call waits, so read the later one after exit_status() has returned a value.
std::string Session::stty_before() {
    return read_file(root_ / "stty.before").value_or("");
}
std::string Session::stty_after() {
    return read_file(root_ / "stty.after").value_or("");
}

} // namespace e2e
