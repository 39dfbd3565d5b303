/*
 * Runs the doctor command against small fake directory trees and checks its exit status, text and
 * JSON. A test sets the user, plugs in an adapter and adds processes, locks, logs or udev rules;
 * doctor() then has root() write the identity files and passes the tree as --root. Since sysfs,
 * /proc and /dev are ordinary files and links there, a held port or a refused adapter can be
 * staged without hardware. The --port test swaps in a fake serial layer through a global pointer
 * and has to restore it. One test omits --root and reads the machine it runs on, so it accepts
 * either verdict.
 */
#include "cli/json.h"
#include "cli_test.h"
#include "platform/root_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A machine's tree in miniature, under a directory given as --root: sysfs
// for the adapters, /proc for this user and the processes, /dev with nodes
// that are plain files of the test's own group, named dialout in etc/group.
class FakeMachine {
  public:
    // Builds the bare tree and takes the identities from what the file system really granted.
    // Without root the chown to group 20 may fail with EPERM, which is accepted, so the group is
    // read back from /dev instead of assumed. Run as root, /dev has uid 0 and gid 20, which gives
    // uid_ 1 and user_groups_ {1}: a login outside dialout until user() adds it.
    explicit FakeMachine(std::string root) : root_(std::move(root)) {
        fs::create_directories(root_ + "/sys/class/tty");
        fs::create_directories(root_ + "/dev");
        // Root's group is no way in to a device: as root, the nodes are
        // given dialout's usual number.
        if (::chown((root_ + "/dev").c_str(), uid_t(-1), 20) != 0 && errno != EPERM) ADD_FAILURE();
        const platform::TreeEntry mine = *platform::RootTree(root_).entry("/dev");
        node_gid_ = mine.gid;
        uid_ = mine.uid + 1; // never the nodes' owner
        user_groups_ = {uid_};
    }

    // Paths begin with a slash, as they are appended to root_ as plain text. Writing a path again
    // replaces its content, which lets root() refresh the identity files on each run.
    void file(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(root_ + path).parent_path());
        std::ofstream(root_ + path) << text;
    }
    // The target is stored as given, so an absolute one such as /dev/null means a place in the
    // fake tree only to a reader that resolves links against the root. create_symlink throws when
    // the path exists, so a given link can be made once per tree.
    void link(const std::string& path, const std::string& target) {
        fs::create_directories(fs::path(root_ + path).parent_path());
        fs::create_symlink(target, root_ + path);
    }

    // This user, in dialout or not, and named in its member list or not.
    void user(bool in_login, bool listed) {
        // The flags feed different files: in_login puts the group in the Groups line of
        // /proc/self/status, listed puts ann in dialout's line of /etc/group. Setting only the
        // second gives a user who joined after logging in. A second call can add the group but not
        // take it away.
        if (in_login) user_groups_.push_back(node_gid_);
        listed_ = listed;
    }

    // A USB serial adapter at 1-<port> with its tty, node and by-id name.
    void adapter(const std::string& tty, int port, const char* vendor, const char* product,
                 const char* driver, bool with_tty = true) {
        // For ttyUSB0 on port 1 the device is /sys/devices/pci0000:00/usb1/1-1 and its tty
        // directory is 1-1/1-1:1.0/ttyUSB0 below usb1. The port number also matters to the kernel
        // log cases, whose lines name the device as 1-2.
        const std::string usb = "/sys/devices/pci0000:00/usb1/1-" + std::to_string(port);
        file(usb + "/idVendor", std::string(vendor) + "\n");
        file(usb + "/idProduct", std::string(product) + "\n");
        file(usb + "/manufacturer", "Maker\n");
        file(usb + "/product", "USB Serial\n");
        link("/sys/bus/usb/devices/1-" + std::to_string(port),
             "../../../devices/pci0000:00/usb1/1-" + std::to_string(port));
        // An adapter without a tty stops here: it is on the USB bus but has no driver link, no
        // /dev node and no by-id name, and the driver argument goes unused.
        if (!with_tty) return;
        const std::string port_dir = usb + "/1-" + std::to_string(port) + ":1.0/" + tty;
        fs::create_directories(root_ + port_dir);
        // The tty directory lies six levels below /sys, hence six steps up. The driver directory
        // itself is not created, so the link dangles and its last component is what carries the
        // driver's name.
        link(port_dir + "/driver",
             std::string("../../../../../../bus/usb-serial/drivers/") + driver);
        // From /sys/class/tty/ttyUSB0 three steps up reach /sys, and substr(4) drops the leading
        // "/sys" of port_dir, so the target goes on with /devices/pci0000:00 and the rest.
        link("/sys/class/tty/" + tty + "/device", "../../.." + port_dir.substr(4));
        file("/dev/" + tty, "");
        // A new file need not get the group of /dev, for instance when the test runs as root, so
        // the node is given it explicitly. Here a failure counts, EPERM included, because the
        // permission cases rest on this group.
        if (::chown((root_ + "/dev/" + tty).c_str(), uid_t(-1), node_gid_) != 0) ADD_FAILURE();
        // Others get no access and uid_ is not the owner, so membership of the node's group alone
        // decides whether the user may open it.
        fs::permissions(root_ + "/dev/" + tty, fs::perms(0660));
        // The by-id name is fixed, so a second adapter with a tty in the same tree would throw on
        // this link.
        link("/dev/serial/by-id/usb-Maker_USB_Serial-if00-port0", "../../" + tty);
    }

    // Descriptor 0 gives every process an open file that is not a serial device, so a search for
    // holders has something to pass over. With open_on, descriptor 5 is a link to the device, the
    // way /proc shows an open file; nothing is really opened.
    void process(int pid, const std::string& name, const std::string& open_on = "") {
        const std::string dir = "/proc/" + std::to_string(pid);
        file(dir + "/comm", name + "\n");
        fs::create_directories(root_ + dir + "/fd");
        link(dir + "/fd/0", "/dev/null");
        if (!open_on.empty()) link(dir + "/fd/5", open_on);
    }

    // A flock of `pid` on the node, as /proc/locks shows it.
    void flock(int pid, const std::string& node) {
        // The node must exist already, so adapter() comes first: the lock line identifies it by
        // device numbers in hexadecimal and inode in decimal, not by path. The file is replaced on
        // each call, so a tree holds one lock at a time.
        const platform::TreeEntry e = *platform::RootTree(root_).entry(node);
        char line[128];
        std::snprintf(line, sizeof line, "1: FLOCK  ADVISORY  WRITE %d %02x:%02x:%llu 0 EOF\n", pid,
                      e.dev_major, e.dev_minor, (unsigned long long)e.inode);
        file("/proc/locks", line);
    }

    // Writes the identity files; call after the user is set.
    const std::string& root() {
        // The same uid_ and node_gid_ go into all three files, so that names and numbers agree:
        // the status file gives the login's ids and groups, passwd turns uid_ into ann, and group
        // names node_gid_ dialout. Real and effective ids are the user's, while the last two
        // fields of each line are 0.
        std::string groups;
        for (const uint32_t g : user_groups_)
            groups += std::to_string(g) + " ";
        file("/proc/self/status", "Name:\trq540\nUid:\t" + std::to_string(uid_) + "\t" +
                                      std::to_string(uid_) + "\t0\t0\nGid:\t" +
                                      std::to_string(uid_) + "\t" + std::to_string(uid_) +
                                      "\t0\t0\nGroups:\t" + groups + "\n");
        file("/etc/passwd", "root:x:0:0:root:/root:/bin/sh\nann:x:" + std::to_string(uid_) + ":" +
                                std::to_string(uid_) + ":Ann:/home/ann:/bin/bash\n");
        file("/etc/group", "dialout:x:" + std::to_string(node_gid_) + ":" + (listed_ ? "ann" : "") +
                               "\nann:x:" + std::to_string(uid_) + ":\n");
        return root_;
    }

  private:
    std::string root_;
    uint32_t node_gid_ = 0, uid_ = 0;
    // The login's groups as /proc/self/status will list them, starting with the user's own group,
    // which has the same number as uid_.
    std::vector<uint32_t> user_groups_;
    bool listed_ = false;
};

// Fixture with one fake tree per test under the test's directory. Its doctor() writes the identity
// files on each run, so a change made to the machine between two runs is seen by the second.
class Doctor : public test::CliTest {
  protected:
    FakeMachine machine{dir.file("root")};

    test::Result doctor(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"doctor", "--root", machine.root()};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }
};

// The plain good case: the group opens the node, no process holds it, and the missing ModemManager
// rule is reported without spoiling the status, since ModemManager is not running here.
TEST_F(Doctor, AFreeAdapterOfAUserInItsGroupServes) {
    machine.user(true, true);
    machine.adapter("ttyUSB0", 1, "0403", "6001", "ftdi_sio");
    const test::Result r = doctor();
    EXPECT_EQ(r.status, exit_ok) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("/dev/ttyUSB0\n"
                                 "  by-id: /dev/serial/by-id/usb-Maker_USB_Serial-if00-port0\n"
                                 "  adapter: 0403:6001 FTDI FT232R, \"Maker\" \"USB Serial\"\n"
                                 "  driver: ftdi_sio\n"));
    EXPECT_THAT(r.out,
                HasSubstr("  this user: may open it\n  held: no\n  serves a transfer: yes\n"));
    EXPECT_THAT(r.out, HasSubstr("udev rule keeping ModemManager off the leads: not in place"));
}

// Each spoiler of the list, found with its mend, and the exit status.
TEST_F(Doctor, EachSpoilerIsFoundWithItsMend) {
    // The set-ups are lambdas without captures, so they convert to plain function pointers and can
    // touch nothing but the machine they are handed. The status defaults to exit_transfer; a case
    // whose device still serves has to say exit_ok itself.
    const struct {
        const char* name;
        void (*set_up)(FakeMachine&);
        const char* problem;
        const char* mend;
        int status = exit_transfer;
    } cases[] = {
        {"brltty holds a CH340",
         [](FakeMachine& m) {
             m.user(true, true);
             m.adapter("ttyUSB0", 1, "1a86", "7523", "ch341-uart");
             m.process(812, "brltty", "/dev/ttyUSB0");
         },
         "problem: /dev/ttyUSB0: open in brltty (pid 812)",
         "mend: sudo systemctl stop brltty, or sudo apt remove brltty"},
        {"brltty's rules claim a CH340, which has no tty",
         [](FakeMachine& m) {
             m.user(true, true);
             m.adapter("ttyUSB0", 1, "1a86", "7523", "ch341-uart", false);
             // The adapter was plugged in without a tty, so there is no node to hold and the rules
             // file is the evidence for brltty's claim.
             m.file("/usr/lib/udev/rules.d/85-brltty.rules",
                    "ENV{PRODUCT}==\"1a86/7523/*\", ATTRS{idVendor}==\"1a86\", "
                    "ATTRS{idProduct}==\"7523\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\", "
                    "GOTO=\"brltty_usb_run\"\n");
         },
         "problem: brltty's udev rules /usr/lib/udev/rules.d/85-brltty.rules claim 1a86:7523 "
         "(WCH CH340/CH341)",
         "mend: sudo apt remove brltty, or mask the rule: sudo ln -s /dev/null "
         "/etc/udev/rules.d/85-brltty.rules"},
        {"a PL2303 clone the driver refused",
         [](FakeMachine& m) {
             m.user(true, true);
             m.adapter("ttyUSB0", 2, "067b", "2303", "pl2303", false);
             // Port 2 makes the device 1-2, the name both log lines carry. The first line is
             // ordinary news; the expected text quotes the second, which tells why no tty came.
             m.file("/var/log/kern.log",
                    "Dec 31 10:00:01 box kernel: usb 1-2: new full-speed USB device\n"
                    "Dec 31 10:00:01 box kernel: pl2303 1-2:1.0: unknown device type, please "
                    "report to linux-usb@vger.kernel.org\n");
         },
         "problem: Prolific PL2303 067b:2303 has no serial device: Dec 31 10:00:01 box kernel: "
         "pl2303 1-2:1.0: unknown device type",
         "mend: a clone PL2303 the driver refuses will not serve"},
        {"a PL2303 clone and a log this user may not read",
         [](FakeMachine& m) {
             m.user(true, true);
             // Neither /var/log/kern.log nor /dev/kmsg is in this tree, so the report has to say
             // that the reason is unknown and where to look, and still give the mend.
             m.adapter("ttyUSB0", 2, "067b", "2303", "pl2303", false);
         },
         "has no serial device: the kernel log could not be read (/var/log/kern.log, /dev/kmsg; "
         "sudo dmesg shows it)",
         "mend: a clone PL2303"},
        {"a PL2303 clone and only the kernel's buffer",
         [](FakeMachine& m) {
             m.user(true, true);
             m.adapter("ttyUSB0", 2, "067b", "23a3", "pl2303", false);
             // Records of the kernel's buffer carry numeric fields up to the semicolon. The
             // expected problem begins after it, with "pl2303 1-2:1.0", so the prefix must not
             // reach the user.
             m.file("/dev/kmsg", "6,1201,5001,-;usb 1-2: new full-speed USB device\n"
                                 "3,1202,5002,-;pl2303 1-2:1.0: unknown device type, please "
                                 "report to linux-usb@vger.kernel.org\n");
         },
         "problem: Prolific PL2303GC 067b:23a3 has no serial device: pl2303 1-2:1.0: unknown "
         "device type",
         "mend: a clone PL2303"},
        {"an FTDI and a user outside dialout",
         [](FakeMachine& m) {
             m.user(false, false);
             m.adapter("ttyUSB0", 1, "0403", "6001", "ftdi_sio");
         },
         "problem: ann is not in the dialout group",
         "mend: sudo usermod -aG dialout $USER, then log in again"},
        {"a user who joined dialout after logging in",
         [](FakeMachine& m) {
             m.user(false, true);
             m.adapter("ttyUSB0", 1, "0403", "6001", "ftdi_sio");
         },
         "problem: ann joined dialout after logging in", "mend: log in again, or: newgrp dialout"},
        {"a port open in another process",
         [](FakeMachine& m) {
             m.user(true, true);
             m.adapter("ttyACM0", 1, "2341", "0043", "cdc_acm");
             m.process(4321, "minicom", "/dev/ttyACM0");
         },
         "problem: /dev/ttyACM0: open in minicom (pid 4321)",
         "mend: end it or let it finish: kill 4321"},
        {"a port locked by a process of another user",
         [](FakeMachine& m) {
             m.user(true, true);
             m.adapter("ttyUSB0", 1, "10c4", "ea60", "cp210x");
             // No /proc/977 is made, so the lock's pid cannot be matched to a name, and the report
             // speaks of another user's process instead.
             m.flock(977, "/dev/ttyUSB0");
         },
         "problem: /dev/ttyUSB0: locked (flock) by a process of another user (pid 977)",
         "mend: find it with: sudo fuser -v /dev/ttyUSB0"},
        {"a lock file of a running program",
         [](FakeMachine& m) {
             m.user(true, true);
             m.adapter("ttyUSB0", 1, "10c4", "ea60", "cp210x");
             // The process has no descriptor on the port: the lock file, holding its pid padded
             // with blanks to ten characters, is the one link between the two.
             m.process(1500, "picocom");
             m.file("/run/lock/LCK..ttyUSB0", "      1500\n");
         },
         "problem: /dev/ttyUSB0: lock file /run/lock/LCK..ttyUSB0 of picocom (pid 1500)",
         "mend: end it or let it finish: kill 1500"},
        {"ModemManager without the rule",
         [](FakeMachine& m) {
             m.user(true, true);
             m.adapter("ttyUSB0", 1, "1a86", "7523", "ch341-uart");
             m.process(640, "ModemManager");
         },
         "problem: ModemManager (pid 640) is running and may probe /dev/ttyUSB0 with AT commands",
         "mend: a udev rule setting ENV{ID_MM_DEVICE_IGNORE}=\"1\" for 1a86:7523",
         // It probes a new device and lets go: the port itself still serves.
         exit_ok},
        {"no serial device at all", [](FakeMachine& m) { m.user(true, true); },
         "no serial device found", "no device would serve a transfer"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Each case gets a fresh tree, root0, root1 and so on, because links cannot be made twice
        // and a user, process or log left over would add findings of its own. The assignment also
        // resets the user's groups and the listed flag.
        machine = FakeMachine(dir.file("root" + std::to_string(i)));
        cases[i].set_up(machine);
        const test::Result r = doctor();
        EXPECT_EQ(r.status, cases[i].status) << r.out << r.err;
        EXPECT_THAT(r.out, HasSubstr(cases[i].problem)) << r.out;
        EXPECT_THAT(r.out, HasSubstr(cases[i].mend)) << r.out;
        // Findings belong to the report on standard output; even a case that ends in exit_transfer
        // leaves the error stream empty.
        EXPECT_EQ(r.err, "");
    }
}

// The shipped rule keeps ModemManager off every adapter the doctor knows;
// a masked brltty rule claims nothing.
TEST_F(Doctor, TheShippedRuleAndAMaskedBrlttyRuleLeaveNothingToMend) {
    machine.user(true, true);
    machine.adapter("ttyUSB0", 1, "1a86", "7523", "ch341-uart");
    machine.process(640, "ModemManager");
    // The rule is read from the source tree, not copied into the test, so an edit to the packaged
    // file that drops this adapter shows up here.
    std::ifstream rule(TAVO_SOURCE_DIR "/packaging/60-rq540-leads.rules");
    machine.file("/usr/lib/udev/rules.d/60-rq540-leads.rules",
                 std::string(std::istreambuf_iterator<char>(rule), {}));
    machine.file("/lib/udev/rules.d/85-brltty.rules",
                 "ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", RUN+=\"brltty\"\n");
    // A file in /etc/udev/rules.d takes the place of one with the same name under /lib, and a link
    // to /dev/null empties it. The rule below names the adapter's own 1a86:7523, so the mask is
    // what this test leans on.
    machine.link("/etc/udev/rules.d/85-brltty.rules", "/dev/null");
    const test::Result r = doctor();
    EXPECT_EQ(r.status, exit_ok) << r.out;
    EXPECT_THAT(r.out, HasSubstr("udev rule keeping ModemManager off the leads: in place, "
                                 "/usr/lib/udev/rules.d/60-rq540-leads.rules\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("problem:")));
}

// A link under the root that points out of it, absolutely or by "..",
// stays inside it.
TEST_F(Doctor, LinksAreFollowedOnlyWithinTheRoot) {
    machine.file("/etc/passwd", "fake\n");
    // More steps up than the link has parents: at the root ".." stays at the root, so the path
    // ends at the tree's own /etc/passwd.
    machine.link("/up", "../../../../../../../etc/passwd");
    machine.link("/abs", "/etc/passwd");
    const platform::RootTree tree(machine.root());
    EXPECT_EQ(tree.resolve("/up"), "/etc/passwd");
    // The two fallbacks differ, so a pair of failed reads cannot pass as equal. The comparison is
    // with the file itself because root() has rewritten /etc/passwd by now.
    EXPECT_EQ(tree.read("/abs").value_or(""), tree.read("/etc/passwd").value_or("-"));
    EXPECT_EQ(tree.link_text("/abs"), "/etc/passwd");
    // A link to itself must end in no result instead of being followed forever.
    machine.link("/loop", "/loop");
    EXPECT_EQ(tree.resolve("/loop/x"), std::nullopt);

    // A link to a device is never opened through: that would raise its DTR.
    // (/dev/null's numbers stand for a serial device; only root may make one.)
    if (::mknod(dir.file("root/dev/ttyS9").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    machine.link("/sys/class/tty/ttyS9/type", "/dev/ttyS9");
    // The refusal has to hold both for a link that leads to the device and for the node named
    // directly.
    EXPECT_EQ(tree.read("/sys/class/tty/ttyS9/type"), std::nullopt);
    EXPECT_EQ(tree.read("/dev/ttyS9"), std::nullopt);
}

TEST_F(Doctor, JsonCarriesTheSameFindings) {
    machine.user(false, false);
    machine.adapter("ttyUSB0", 1, "0403", "6001", "ftdi_sio");
    const test::Result r = doctor({"--json"});
    EXPECT_EQ(r.status, exit_transfer);
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["serves"], false);
    // ASSERT, not EXPECT, as the lines below index the first device.
    ASSERT_EQ(j["devices"].size(), 1u);
    EXPECT_EQ(j["devices"][0]["path"], "/dev/ttyUSB0");
    EXPECT_EQ(j["devices"][0]["adapter"]["family"], "FTDI FT232R");
    EXPECT_EQ(j["devices"][0]["mode"], "0660");
    EXPECT_EQ(j["devices"][0]["why_not"], "not in the dialout group");
    EXPECT_EQ(j["devices"][0]["problems"][0]["mend"],
              "sudo usermod -aG dialout $USER, then log in again");
}

// With --port the one device is judged, then probed: the probe opens it.
TEST_F(Doctor, PortJudgesOneDeviceThenProbesIt) {
    machine.user(true, true);
    machine.adapter("ttyUSB0", 1, "0403", "6001", "ftdi_sio");
    platform::FakeSerial radio;
    // The serial layer keeps a pointer to this local object, so no_radio has to be set again
    // before the test returns.
    platform::set_serial(&radio);
    const test::Result r = doctor({"--port", "/dev/serial/by-id/usb-Maker_USB_Serial-if00-port0"});
    EXPECT_EQ(r.status, exit_ok) << r.out;
    EXPECT_THAT(r.out, HasSubstr("/dev/ttyUSB0\n"));
    EXPECT_THAT(r.out, HasSubstr("probe:\nopens: yes\n"));
    // The report names the resolved node, while the probe opens the port under the name it was
    // given.
    EXPECT_EQ(radio.opened_device(), "/dev/serial/by-id/usb-Maker_USB_Serial-if00-port0");

    // In JSON the probe's own object stands in the doctor's.
    radio = platform::FakeSerial();
    // Assigning a new FakeSerial clears what was opened before; the registered pointer stays good
    // because the object is the same.
    const test::Result json = doctor({"--json", "--port", "/dev/ttyUSB0"});
    EXPECT_EQ(json.status, exit_ok) << json.out;
    const Json j = Json::parse(json.out);
    EXPECT_EQ(j["probe"]["command"], "probe");
    EXPECT_EQ(j["probe"]["port"], "/dev/ttyUSB0");
    EXPECT_EQ(j["probe"]["serves"], true);
    EXPECT_EQ(j["serves"], true);

    // Held by another program, it is not opened.
    radio = platform::FakeSerial();
    machine.process(4321, "minicom", "/dev/ttyUSB0");
    const test::Result held = doctor({"--port", "/dev/ttyUSB0"});
    EXPECT_EQ(held.status, exit_transfer);
    EXPECT_THAT(held.out, HasSubstr("probe: not tried, the device would not serve\n"));
    // The fake was reset before this run, so an empty name shows that the held port was left
    // alone.
    EXPECT_EQ(radio.opened_device(), "");
    const Json not_tried = Json::parse(doctor({"--json", "--port", "/dev/ttyUSB0"}).out);
    EXPECT_TRUE(not_tried["probe"].is_null());
    platform::set_serial(&no_radio);
}

// This machine's own tree, whatever it holds.
TEST_F(Doctor, RunsOnThisMachine) {
    for (const char* format : {"", "--json"}) {
        std::vector<std::string> args = {"doctor"};
        // The empty format stands for the text report and must not be passed on, as it would count
        // as an argument.
        if (*format) args.push_back(format);
        const test::Result r = run(args);
        // A bench with a good adapter and a build machine with none are both fine; any other
        // status means the command itself failed.
        EXPECT_TRUE(r.status == exit_ok || r.status == exit_transfer) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        if (*format)
            EXPECT_NO_THROW(Json::parse(r.out));
        else
            EXPECT_THAT(r.out, HasSubstr("machine:\n"));
    }
    // Without --port nothing is probed, so a run on a real machine must not open a serial port.
    EXPECT_EQ(no_radio.opened_device(), "");
}

TEST_F(Doctor, UsageErrors) {
    EXPECT_EQ(run({"doctor", "--loopback"}).status, exit_usage);
    EXPECT_EQ(run({"doctor", "extra"}).status, exit_usage);
    // Nothing creates this directory, so the status is the file error, not the usage error of the
    // two calls above.
    EXPECT_EQ(run({"doctor", "--root", dir.file("nowhere")}).status, exit_file);
}

} // namespace
