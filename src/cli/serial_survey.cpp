/*
 * Finds out from /proc, /sys, /dev, the account files and udev's rules whether a user can open the
 * serial ports, and what stands in the way. A Machine first takes one snapshot of users, groups,
 * processes, locks and rules; read_asker needs it, and read_device then judges a port against
 * both. judge_machine comes last because judge_refused compares the USB bus with the devices
 * already in the Survey. Obstacles become spoilers, each with a remedy, and weaker findings become
 * notes. Reading goes through the RootTree, and a file that cannot be read mostly counts as empty.
 */
#include "cli/serial_survey.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

using platform::RootTree;
using platform::TreeEntry;

// The newest part of the kernel log that is looked through.
constexpr size_t log_tail = 1 << 20;
constexpr size_t log_messages = 20'000;
// Directories between a tty's device and the USB device it hangs on.
constexpr int most_levels = 8;

// The order is the precedence: read_rules keeps the first file it meets of each name.
const char* const rules_dirs[] = {"/etc/udev/rules.d", "/lib/udev/rules.d",
                                  "/usr/lib/udev/rules.d"};

std::string trimmed(std::string_view text) {
    // Line ends count as blanks, because values from /sys and /proc end in one and are compared as
    // whole words.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(at, start);
        // At the last field end is npos, and substr cuts the oversized length to what is left.
        // Empty fields are kept, so "a::b" gives three and an empty text gives one; the field
        // numbers of passwd lines depend on that.
        fields.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    // Runs of blanks count as one separator, which suits the padded columns of /proc.
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

template <typename Number> std::optional<Number> number(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be the number: "12a", "" and " 5" give none, and so does a value too
    // large for the type.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string base_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lower(std::string text) {
    // Touches A to Z alone, so the result does not depend on the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

bool starts_with(const std::string& text, const std::string& head) {
    // compare cuts the range to the text's length, so a text shorter than the head is simply
    // unequal.
    return text.compare(0, head.size(), head) == 0;
}

std::string read_text(const RootTree& tree, const std::string& path) {
    // A missing file and an empty one both give "", which callers take as no value.
    return trimmed(tree.read(path, 4096).value_or(""));
}

struct Account {
    std::string name;
    uint32_t id = 0;
    std::vector<std::string> members; // a group's
    std::optional<uint32_t> primary;  // a user's own group
};

// etc/passwd or etc/group: name:password:id:...
std::vector<Account> accounts(const RootTree& tree, const char* file, bool groups) {
    std::vector<Account> found;
    for (const std::string& line : lines_of(tree.read(file).value_or(""))) {
        // In "dialout:x:20:ann,bob" field 2 is the id, 20, and field 3 the members. A passwd line
        // has the user's own group id in field 3 instead, hence the `groups` switch.
        const std::vector<std::string> f = split(line, ':');
        if (f.size() < 3) continue;
        const auto id = number<uint32_t>(f[2]);
        // A line without a readable id is skipped and does not spoil the rest of the file.
        if (!id) continue;
        Account a{f[0], *id, {}, std::nullopt};
        if (groups && f.size() >= 4 && !f[3].empty()) a.members = split(f[3], ',');
        if (!groups && f.size() >= 4) a.primary = number<uint32_t>(f[3]);
        found.push_back(a);
    }
    return found;
}

const Account* by_id(const std::vector<Account>& list, uint32_t id) {
    // The first entry with the id wins. The pointer leads into the caller's list and holds as long
    // as that list is unchanged.
    for (const Account& a : list)
        if (a.id == id) return &a;
    return nullptr;
}

struct Process {
    int pid = 0;
    std::string name;
    bool fds_seen = false;        // this user may look at its descriptors
    std::vector<std::string> fds; // what they are open on, as the links say
};

struct Lock {
    int pid = 0;
    // These name the filesystem that holds the locked file, not the serial device's own numbers;
    // with the inode they identify one file.
    uint32_t major = 0, minor = 0;
    uint64_t inode = 0;
};

struct Rules {
    std::string path;
    std::string text;
};

// What the whole machine shows once, looked up for every device.
struct Machine {
    // A reference, so the tree must outlive the Machine.
    const RootTree& tree;
    std::vector<Account> users, groups;
    std::vector<Process> processes;
    std::vector<Lock> locks;
    std::vector<Rules> rules;

    // All is read here once, so the devices of one survey are judged against the same state.
    // Processes may have ended since.
    explicit Machine(const RootTree& t) : tree(t) {
        users = accounts(tree, "/etc/passwd", false);
        groups = accounts(tree, "/etc/group", true);
        read_processes();
        read_locks();
        read_rules();
    }

    void read_processes() {
        for (const std::string& entry : tree.list("/proc")) {
            // Entries of /proc that are not numbers, such as "self" or "meminfo", are no
            // processes.
            const auto pid = number<int>(entry);
            if (!pid) continue;
            Process p;
            p.pid = *pid;
            const std::string dir = "/proc/" + entry;
            p.name = read_text(tree, dir + "/comm");
            const std::optional<platform::TreeEntry> fd_dir = tree.entry(dir + "/fd");
            const std::vector<std::string> fds = tree.list(dir + "/fd");
            // An empty list is taken as not seen, since a refused directory shows nothing.
            // find_holders uses this to say when it cannot tell.
            p.fds_seen = fd_dir && !fds.empty();
            // A descriptor closed in the meantime has no link text any more and is left out.
            for (const std::string& fd : fds)
                if (auto text = tree.link_text(dir + "/fd/" + fd)) p.fds.push_back(*text);
            processes.push_back(std::move(p));
        }
    }

    // /proc/locks: "1: FLOCK  ADVISORY  WRITE 812 00:05:385 0 EOF"; a
    // waiter's line has "->" after the number and holds nothing.
    void read_locks() {
        for (const std::string& line : lines_of(tree.read("/proc/locks").value_or(""))) {
            const std::vector<std::string> w = words_of(line);
            // In the line above, word 4 is the pid 812 and word 5 splits into 00, 05 and 385:
            // major and minor are hexadecimal, the inode is decimal.
            if (w.size() < 6 || w[1] == "->") continue;
            const auto pid = number<int>(w[4]);
            const std::vector<std::string> id = split(w[5], ':');
            if (!pid || id.size() != 3) continue;
            const auto major = number<uint32_t>(id[0], 16);
            const auto minor = number<uint32_t>(id[1], 16);
            const auto inode = number<uint64_t>(id[2]);
            if (major && minor && inode) locks.push_back({*pid, *major, *minor, *inode});
        }
    }

    // The rules udev applies: a file in /etc/udev/rules.d stands in for one
    // of the same name in the others (a link to /dev/null masks it).
    void read_rules() {
        // emplace does not replace a name already present, so the earlier directory wins. The map
        // also puts the files in order of name.
        std::map<std::string, std::string> chosen; // name -> path
        for (const char* dir : rules_dirs)
            for (const std::string& name : tree.list(dir))
                if (name.size() > 6 && name.ends_with(".rules"))
                    chosen.emplace(name, std::string(dir) + "/" + name);
        for (const auto& [name, path] : chosen) {
            // The test comes after the choice: the masking link has already kept the packaged file
            // of the same name out of the list.
            if (tree.link_text(path) == "/dev/null") continue;
            if (auto text = tree.read(path)) rules.push_back({path, *text});
        }
    }

    const Process* process(int pid) const {
        for (const Process& p : processes)
            if (p.pid == pid) return &p;
        return nullptr;
    }

    std::vector<const Process*> named(const std::string& name) const {
        // The pointers lead into processes, which does not change after the constructor.
        std::vector<const Process*> found;
        for (const Process& p : processes)
            if (p.name == name) found.push_back(&p);
        return found;
    }
};

// A udev rule line that matches the chip's ids.
bool claims(const std::string& line, const KnownChip& chip) {
    // The line is lowered because rules write ATTRS{idVendor}; the keys and the chip table are
    // lower case already. Both ids must stand on this one line, with == and quotes and no blanks
    // between.
    const std::string l = lower(line);
    const auto names = [&](const char* key, const char* value) {
        return l.find(std::string(key) + "==\"" + value + "\"") != std::string::npos;
    };
    return names("attrs{idvendor}", chip.vendor) && names("attrs{idproduct}", chip.product);
}

// The rules file that sets ID_MM_DEVICE_IGNORE=1 for the chip; empty when none.
std::string modem_manager_rule(const Machine& m, const KnownChip& chip) {
    for (const Rules& r : m.rules)
        for (const std::string& line : lines_of(r.text)) {
            // A rule that is commented out has no effect and must not count as cover.
            if (trimmed(line).starts_with("#")) continue;
            // The assignment and the ids must be on the same line; a rule that spreads them over
            // several lines is not recognised.
            if (line.find("ENV{ID_MM_DEVICE_IGNORE}=\"1\"") != std::string::npos &&
                claims(line, chip))
                return r.path;
        }
    return "";
}

const KnownChip* chip_of(const std::string& vendor, const std::string& product) {
    // The comparison is exact, so callers pass ids in lower case. The pointer leads into the
    // static table and stays valid.
    for (const KnownChip& c : known_chips())
        if (vendor == c.vendor && product == c.product) return &c;
    return nullptr;
}

std::optional<UsbAdapter> usb_device(const RootTree& tree, const std::string& sys_path) {
    UsbAdapter a;
    a.sys_path = sys_path;
    a.vendor = lower(read_text(tree, sys_path + "/idVendor"));
    a.product = lower(read_text(tree, sys_path + "/idProduct"));
    // A directory without a vendor id is no USB device. adapter_above relies on this to know when
    // to climb further.
    if (a.vendor.empty()) return std::nullopt;
    a.maker = read_text(tree, sys_path + "/manufacturer");
    a.model = read_text(tree, sys_path + "/product");
    // Empty for a chip outside the table; the adapter is still returned.
    a.family = chip_family(a.vendor, a.product);
    return a;
}

// The USB device a tty's device hangs on: the nearest directory above it
// with a vendor id.
std::optional<UsbAdapter> adapter_above(const RootTree& tree, std::string dir) {
    // From .../1-2/1-2:1.0/ttyUSB0 the climb passes the port and the interface and stops at 1-2,
    // which has idVendor. Taking the nearest matters, since the hubs above have vendor ids as
    // well.
    for (int level = 0; level < most_levels && dir.starts_with("/sys/"); ++level) {
        if (auto a = usb_device(tree, dir)) return a;
        dir = dir.substr(0, dir.rfind('/'));
    }
    return std::nullopt;
}

std::string process_words(const Holder& h) {
    // A name is missing when the pid was not in the snapshot or its name could not be read.
    if (h.name.empty()) return "a process of another user (pid " + std::to_string(h.pid) + ")";
    return h.name + " (pid " + std::to_string(h.pid) + ")";
}

std::string mend_for(const Holder& h, const std::string& path) {
    // The daemons are system services, so they are stopped through systemctl and not by pid.
    if (h.name == "brltty") return "sudo systemctl stop brltty, or sudo apt remove brltty";
    if (h.name == "ModemManager") return "sudo systemctl stop ModemManager";
    if (h.how == Holder::lock_file && h.name.empty())
        return "find what uses " + path + " (sudo fuser -v " + path + ")";
    if (h.name.empty()) return "find it with: sudo fuser -v " + path;
    return "end it or let it finish: kill " + std::to_string(h.pid);
}

void judge_access(const Machine& m, const Asker& asker, SerialDevice& d) {
    // The caller must have found the node; read_device calls this only then.
    const TreeEntry& n = *d.node;
    if (const Account* u = by_id(m.users, n.uid)) d.owner = u->name;
    if (const Account* g = by_id(m.groups, n.gid)) d.group = g->name;
    // An id without an account is shown as its number, so the texts below have something to name.
    if (d.owner.empty()) d.owner = std::to_string(n.uid);
    if (d.group.empty()) d.group = std::to_string(n.gid);
    if (!asker.known) {
        d.why_not = "who this user is could not be read (/proc/self/status)";
        return;
    }
    // Reading and writing are both needed: mode 0660 passes for 0060, while 0640 leaves 0040 and
    // fails.
    const auto rw = [&](uint32_t bits) { return (n.mode & bits) == bits; };
    const bool in_group =
        std::find(asker.gids.begin(), asker.gids.end(), n.gid) != asker.gids.end();
    // Root passes whatever the mode says.
    if (asker.uid == 0 || (asker.uid == n.uid && rw(0600)) || (in_group && rw(0060)) || rw(0006)) {
        d.may_open = true;
        return;
    }
    // Joining the group would not help in these cases: the user is the owner, the group lacks read
    // or write, or the group is root's. A node of root:dialout with mode 0660 goes on below, one
    // of root:root with 0600 ends here.
    if (asker.uid == n.uid || !rw(0060) || n.gid == 0) {
        d.why_not = "its mode lets neither this user nor a group of users read and write it";
        d.spoilers.push_back({d.path + ": no access for this user",
                              "sudo chmod 660 " + d.path + " (or a udev rule giving it a group)"});
        return;
    }
    // Listed in the group file (or as the user's own group) but not among the
    // login's groups: joined since logging in.
    bool listed = false;
    if (const Account* g = by_id(m.groups, n.gid))
        listed = std::find(g->members.begin(), g->members.end(), asker.user) != g->members.end();
    // A user's own group usually does not list that user in the group file, so passwd is asked as
    // well. A user without a readable group id matches nothing.
    if (const Account* u = by_id(m.users, asker.uid); u && u->primary == n.gid) listed = true;
    if (listed) {
        // A process keeps the groups it was given at login, so the group file can be ahead of the
        // session.
        d.why_not = "in the " + d.group + " group, but not in this login";
        d.spoilers.push_back({asker.user + " joined " + d.group + " after logging in",
                              "log in again, or: newgrp " + d.group});
    } else {
        d.why_not = "not in the " + d.group + " group";
        d.spoilers.push_back({(asker.user.empty() ? "this user" : asker.user) + " is not in the " +
                                  d.group + " group",
                              "sudo usermod -aG " + d.group + " $USER, then log in again"});
    }
}

void find_holders(const Machine& m, SerialDevice& d) {
    // The by-id names are compared too, so d.by_id must be filled before this is called.
    std::vector<std::string> names = d.by_id;
    names.push_back(d.path);
    for (const Process& p : m.processes)
        for (const std::string& fd : p.fds)
            if (std::find(names.begin(), names.end(), fd) != names.end()) {
                d.holders.push_back({Holder::open, p.pid, p.name});
                // Ends the search in this process, so several descriptors on one port make one
                // holder. The same process may still appear again below for a lock.
                break;
            }
    // Without a node there is no inode to compare, but the lock file further down is still looked
    // for.
    if (d.node)
        for (const Lock& l : m.locks)
            if (l.major == d.node->dev_major && l.minor == d.node->dev_minor &&
                l.inode == d.node->inode) {
                const Process* p = m.process(l.pid);
                d.holders.push_back({Holder::flock, l.pid, p ? p->name : ""});
            }
    const std::string lock_file = "/run/lock/LCK.." + d.name;
    if (const auto text = m.tree.read(lock_file, 64)) {
        // The pid may be padded with blanks, hence the trimming. Content that is no number leaves
        // pid empty, and the file then counts as stale.
        const auto pid = number<int>(trimmed(*text));
        const Process* p = pid ? m.process(*pid) : nullptr;
        // A live process makes the lock file an obstacle; without one it is only worth a note.
        if (p)
            d.holders.push_back({Holder::lock_file, p->pid, p->name});
        else
            d.notes.push_back("a stale lock file " + lock_file +
                              (pid ? " of pid " + std::to_string(*pid) + ", which has ended" : "") +
                              " (sudo rm " + lock_file + ")");
    }
    for (const Holder& h : d.holders) {
        const char* how = h.how == Holder::open    ? "open in "
                          : h.how == Holder::flock ? "locked (flock) by "
                                                   : "lock file /run/lock/LCK..";
        std::string what = d.path + ": " + how;
        // The text ends in "LCK.." so that the device's name can follow: "/dev/ttyUSB0: lock file
        // /run/lock/LCK..ttyUSB0 of minicom (pid 812)".
        if (h.how == Holder::lock_file) what += d.name + " of ";
        d.spoilers.push_back({what + process_words(h), mend_for(h, d.path)});
    }
    // Once a holder is known, what the daemons might be doing no longer matters.
    if (!d.holders.empty()) return;
    // Root's daemons keep their descriptors from an ordinary user.
    for (const char* daemon : {"brltty", "ModemManager"})
        for (const Process* p : m.named(daemon))
            if (!p->fds_seen)
                d.notes.push_back(std::string(daemon) + " (pid " + std::to_string(p->pid) +
                                  ") runs as another user: whether it holds " + d.path +
                                  " cannot be seen from here");
}

void judge_modem_manager(const Machine& m, SerialDevice& d) {
    // A port with no USB adapter behind it, such as a built-in one, is not judged here.
    if (!d.adapter) return;
    const KnownChip* chip = chip_of(d.adapter->vendor, d.adapter->product);
    // A chip outside the table has no rule looked up for it, so the warning stands whenever
    // ModemManager runs.
    if (chip && !modem_manager_rule(m, *chip).empty()) return;
    for (const Process* p : m.named("ModemManager"))
        d.spoilers.push_back(
            {"ModemManager (pid " + std::to_string(p->pid) + ") is running and may probe " +
                 d.path + " with AT commands",
             "a udev rule setting ENV{ID_MM_DEVICE_IGNORE}=\"1\" for " + d.adapter->vendor + ":" +
                 d.adapter->product +
                 " (rq540's package installs one), or: sudo systemctl stop ModemManager"});
}

Asker read_asker(const Machine& m) {
    Asker a;
    std::optional<uint32_t> uid, gid;
    for (const std::string& line : lines_of(m.tree.read("/proc/self/status").value_or(""))) {
        const std::vector<std::string> w = words_of(line);
        // The line gives the real, effective, saved and filesystem ids in that order, so word 2 is
        // the effective one, which decides access.
        if (w.size() >= 3 && w[0] == "Uid:") uid = number<uint32_t>(w[2]); // effective
        if (w.size() >= 3 && w[0] == "Gid:") gid = number<uint32_t>(w[2]);
        if (!w.empty() && w[0] == "Groups:")
            for (size_t i = 1; i < w.size(); ++i)
                if (auto g = number<uint32_t>(w[i])) a.gids.push_back(*g);
    }
    // known stays false, and judge_access then says that the user could not be read instead of
    // judging with id 0, which would pass as root.
    if (!uid || !gid) return a;
    a.known = true;
    a.uid = *uid;
    // The effective group need not be in the Groups line, so it is added for the membership test.
    a.gids.push_back(*gid);
    if (const Account* u = by_id(m.users, a.uid)) a.user = u->name;
    return a;
}

SerialDevice read_device(const Machine& m, const Asker& asker, const std::string& name,
                         const std::string& path) {
    // The steps build on each other: the by-id names serve find_holders, the adapter serves
    // judge_modem_manager, and the node serves both the access and the lock checks.
    const RootTree& tree = m.tree;
    SerialDevice d;
    d.name = name;
    d.path = path;
    for (const std::string& id : tree.list("/dev/serial/by-id"))
        if (const auto text = tree.link_text("/dev/serial/by-id/" + id);
            text && base_name(*text) == name)
            d.by_id.push_back("/dev/serial/by-id/" + id);
    // Sorted so that the report does not depend on the order of the directory.
    std::sort(d.by_id.begin(), d.by_id.end());
    const std::string sys = "/sys/class/tty/" + name + "/device";
    // A tty without a device behind it keeps an empty driver and no adapter.
    if (tree.entry(sys)) {
        if (const auto driver = tree.link_text(sys + "/driver")) d.driver = base_name(*driver);
        // adapter_above climbs by cutting the path's text, so it needs the real directory; the
        // parents of the class path are not the device's parents.
        if (const auto dir = tree.resolve(sys)) d.adapter = adapter_above(tree, *dir);
    }
    d.node = tree.entry(path);
    if (d.node && d.node->kind == TreeEntry::link) d.node = tree.entry(*tree.resolve(path));
    if (d.node)
        judge_access(m, asker, d);
    else
        d.spoilers.push_back({path + " is missing", "plug the lead in, or name the right device"});
    // Done for a missing node as well, since a lock file may have been left behind.
    find_holders(m, d);
    judge_modem_manager(m, d);
    return d;
}

// brltty's rules that claim a known chip: brltty then takes the adapter for
// a braille display, and its serial device goes away.
void judge_brltty(const Machine& m, Survey& s) {
    for (const Rules& r : m.rules) {
        // Files are picked by name, so rules under another name are not examined even if they
        // start brltty.
        if (base_name(r.path).find("brltty") == std::string::npos) continue;
        std::vector<std::string> claimed;
        for (const KnownChip& chip : known_chips())
            for (const std::string& line : lines_of(r.text))
                if (!trimmed(line).starts_with("#") && claims(line, chip)) {
                    claimed.push_back(std::string(chip.vendor) + ":" + chip.product + " (" +
                                      chip.family + ")");
                    // One matching line is enough; a chip is named once for each file.
                    break;
                }
        if (claimed.empty()) continue;
        std::string ids;
        for (const std::string& c : claimed)
            ids += (ids.empty() ? "" : ", ") + c;
        // The suggested link has the same name in /etc, which read_rules prefers and then drops as
        // masked, so a later survey no longer reports this file.
        s.spoilers.push_back({"brltty's udev rules " + r.path + " claim " + ids,
                              "sudo apt remove brltty, or mask the rule: sudo ln -s /dev/null "
                              "/etc/udev/rules.d/" +
                                  base_name(r.path)});
    }
}

const char* driver_of(const std::string& family) {
    // The families are matched by the beginning of their names in known_chips. What matches none
    // falls to cp210x, so a new maker in that table needs its own line here.
    if (family.starts_with("FTDI")) return "ftdi_sio";
    if (family.starts_with("Prolific")) return "pl2303";
    if (family.starts_with("WCH")) return "ch341";
    return "cp210x";
}

// Known adapters without a serial device, with what the driver said.
void judge_refused(const Machine& m, Survey& s) {
    // Holds real directories under /sys, the same form that resolve gives below, so the two can be
    // compared as text.
    std::vector<std::string> seen;
    for (const SerialDevice& d : s.devices)
        if (d.adapter) seen.push_back(d.adapter->sys_path);
    for (const std::string& entry : m.tree.list("/sys/bus/usb/devices")) {
        const auto dir = m.tree.resolve("/sys/bus/usb/devices/" + entry);
        if (!dir || std::find(seen.begin(), seen.end(), *dir) != seen.end()) continue;
        // The bus lists interfaces such as 1-2:1.0 too; they have no vendor id and drop out. Hubs
        // and other devices go at the next test, having no known family.
        const auto a = usb_device(m.tree, *dir);
        if (!a || a->family.empty()) continue;
        // Keeps an adapter from being reported twice should another entry lead to the same
        // directory.
        seen.push_back(*dir);
        s.without_device.push_back(*a);
        const std::string driver = driver_of(a->family);
        // The log file where there is one, else the kernel's own buffer.
        std::optional<std::vector<std::string>> log;
        if (const auto file = m.tree.read("/var/log/kern.log", log_tail))
            log = lines_of(*file);
        else
            log = m.tree.kernel_messages(log_messages);
        std::string words;
        if (log) {
            std::vector<std::string> said;
            // Any line that mentions the driver counts, whichever adapter it was about.
            for (const std::string& line : *log)
                if (line.find(driver) != std::string::npos) said.push_back(trimmed(line));
            const size_t from = said.size() > 3 ? said.size() - 3 : 0;
            for (size_t i = from; i < said.size(); ++i)
                words += (words.empty() ? "" : " | ") + said[i];
            // A log that was read but is silent is told apart from one that could not be read.
            if (words.empty()) words = "the kernel log says nothing of " + driver;
        } else {
            words = "the kernel log could not be read (/var/log/kern.log, /dev/kmsg; sudo dmesg "
                    "shows it)";
        }
        // Loading the driver again would not help with a chip that the driver itself refuses, so
        // this family gets other advice.
        const bool prolific = a->family.starts_with("Prolific");
        s.spoilers.push_back(
            {a->family + " " + a->vendor + ":" + a->product + " has no serial device: " + words,
             prolific ? "a clone PL2303 the driver refuses will not serve: use a lead with a "
                        "genuine chip (FTDI, CH340 or CP210x)"
                      : "sudo modprobe " + driver + ", or plug the lead in again"});
    }
}

void judge_machine(const Machine& m, Survey& s) {
    judge_brltty(m, s);
    judge_refused(m, s);
    // Said once for the machine: whether the shipped rule covers every chip.
    std::string rule;
    for (const KnownChip& chip : known_chips()) {
        const std::string path = modem_manager_rule(m, chip);
        // One uncovered chip is enough to leave modem_manager_rule empty, so a value there means
        // that the whole table is covered.
        if (path.empty()) return;
        // Chips may be covered by different files; the one named is that of the first chip.
        if (rule.empty()) rule = path;
    }
    s.modem_manager_rule = rule;
}

} // namespace

const std::vector<KnownChip>& known_chips() {
    // Ids are in lower case, as chip_of and claims compare them without changing the table's side.
    // The table is static because chip_of hands out pointers into it.
    static const std::vector<KnownChip> chips = {
        {"0403", "6001", "FTDI FT232R"},         {"0403", "6010", "FTDI FT2232"},
        {"0403", "6011", "FTDI FT4232"},         {"0403", "6014", "FTDI FT232H"},
        {"0403", "6015", "FTDI FT-X"},           {"067b", "2303", "Prolific PL2303"},
        {"067b", "23a3", "Prolific PL2303GC"},   {"067b", "23c3", "Prolific PL2303GT"},
        {"067b", "23d3", "Prolific PL2303GL"},   {"1a86", "7523", "WCH CH340/CH341"},
        {"1a86", "5523", "WCH CH340/CH341"},     {"1a86", "7522", "WCH CH340/CH341"},
        {"10c4", "ea60", "Silicon Labs CP210x"}, {"10c4", "ea70", "Silicon Labs CP210x"},
        {"10c4", "ea71", "Silicon Labs CP210x"},
    };
    return chips;
}

std::string chip_family(const std::string& vendor, const std::string& product) {
    // Lowers the ids itself, so callers may pass them in either case.
    const KnownChip* chip = chip_of(lower(vendor), lower(product));
    return chip ? chip->family : "";
}

Survey survey_machine(const platform::RootTree& tree) {
    const Machine m(tree);
    Survey s;
    // Must come before the devices, whose access is judged for this user.
    s.asker = read_asker(m);
    std::vector<std::string> names;
    for (const std::string& name : tree.list("/sys/class/tty")) {
        if (starts_with(name, "ttyUSB") || starts_with(name, "ttyACM")) names.push_back(name);
        // A built-in port counts when a UART answered: its type is not 0
        // (PORT_UNKNOWN).
        if (starts_with(name, "ttyS")) {
            const std::string type = read_text(tree, "/sys/class/tty/" + name + "/type");
            // A type that cannot be read drops the port too, since nothing then shows that it
            // exists.
            if (!type.empty() && type != "0") names.push_back(name);
        }
    }
    // The order is that of text, so ttyUSB10 comes before ttyUSB2.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        s.devices.push_back(read_device(m, s.asker, name, "/dev/" + name));
    judge_machine(m, s);
    return s;
}

Survey survey_device(const platform::RootTree& tree, const std::string& device) {
    const Machine m(tree);
    Survey s;
    s.asker = read_asker(m);
    // A by-id name stands for the device its link names.
    std::string path = device;
    // A name that does not resolve is kept as given, and read_device then reports it as missing.
    if (const auto resolved = tree.resolve(device)) path = *resolved;
    s.devices.push_back(read_device(m, s.asker, base_name(path), path));
    // When the user gave a link that the by-id directory did not yield, it is added so that the
    // device is also known by the name that was asked for.
    if (device != path && std::find(s.devices[0].by_id.begin(), s.devices[0].by_id.end(), device) ==
                              s.devices[0].by_id.end())
        s.devices[0].by_id.push_back(device);
    judge_machine(m, s);
    return s;
}
