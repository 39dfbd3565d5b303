// One program a port, and the reasons of a refused port, with the built
// programs: two transfers at once, tavo beside rq540, a lock taken by another
// program, and a user without privileges.
#include "e2e/session.h"
#include "support/programs/child.h"
#include "support/programs/radio_sim.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

constexpr const char* in_use = ": in use by another program";

// rq540 with its standard output and error on one pipe and no backups or
// ledger; as the user nobody when `unprivileged`.
class Rq540 : public Child {
  public:
    explicit Rq540(const std::vector<std::string>& args, bool unprivileged = false)
        : Child(argv(args, unprivileged),
                {.with_stderr = true,
                 .env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TAVO_BACKUPS=off",
                         "TAVO_LEDGER=off"}}) {}

    // Whether this machine lets the tests run a program as nobody.
    static bool can_drop_privileges() {
        return geteuid() == 0 && getpwnam("nobody") && access(setpriv, X_OK) == 0;
    }

  private:
    static constexpr const char* setpriv = "/usr/bin/setpriv";

    static std::vector<std::string> argv(const std::vector<std::string>& args, bool unprivileged) {
        std::vector<std::string> v;
        if (unprivileged)
            v = {setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
        v.push_back(TAVO_E2E_RQ540);
        v.insert(v.end(), args.begin(), args.end());
        return v;
    }
};

class Port : public testing::Test {
  protected:
    Port() {
        std::string pattern = fs::temp_directory_path() / "tavo-port-XXXXXX";
        if (::mkdtemp(pattern.data())) root = pattern;
        // Readable by nobody too, for the runs without privileges.
        ::chmod(root.c_str(), 0755);
        file = write_data_file(root / "SITE7.CH", site7()).string();
    }
    ~Port() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    std::string file;
};

// The second of two transfers on one port fails at once, saying why; the
// first completes, and the next transfer right after it gets the port.
TEST_F(Port, TheSecondOfTwoTransfersIsRefusedAtOnce) {
    ASSERT_FALSE(root.empty());
    RadioSim radio({"--send", file});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    Rq540 first({"read", "--port", radio.device(), "-o", (root / "got.ch").string()});
    ASSERT_TRUE(first.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << first.output();

    for (const char* command : {"read", "write"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "--port", radio.device()};
        if (command == std::string("read"))
            args.insert(args.end(), {"-o", (root / "second.ch").string()});
        else
            args.push_back(file);
        Rq540 second(args);
        EXPECT_EQ(second.finish(), 4) << second.output();
        EXPECT_EQ(second.output(), "rq540 " + std::string(command) + ": PROBLEM WITH COM PORT: " +
                                       radio.device() + in_use + "\n");
    }
    EXPECT_FALSE(fs::exists(root / "second.ch"));

    radio.tell();
    EXPECT_EQ(first.finish(), 0) << first.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output();

    // The hold went with the transfer: a write on a fresh line, after a read
    // that gave up on it, both get the port.
    RadioSim receiver({"--receive", (root / "received.ch").string(), "--raw", "--jitter", "15"});
    ASSERT_FALSE(receiver.device().empty()) << receiver.output();
    Rq540 gave_up(
        {"read", "--port", receiver.device(), "-o", (root / "none.ch").string(), "--wait", "0.2"});
    EXPECT_EQ(gave_up.finish(), 4);
    EXPECT_NE(gave_up.output().find("did not start sending"), std::string::npos)
        << gave_up.output();
    Rq540 write({"write", "--port", receiver.device(), file});
    EXPECT_EQ(write.finish(), 0) << write.output();
    EXPECT_EQ(receiver.finish(), 0) << receiver.output();
}

// A lock another program took with flock keeps rq540 off the line.
TEST_F(Port, ALockTakenByAnotherProgramKeepsTheLineFree) {
    ASSERT_FALSE(root.empty());
    RadioSim radio({"--receive", (root / "received.ch").string(), "--raw", "--jitter", "15"});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    const int other = ::open(radio.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    Rq540 refused({"write", "--port", radio.device(), file});
    EXPECT_EQ(refused.finish(), 4);
    EXPECT_EQ(refused.output(),
              "rq540 write: PROBLEM WITH COM PORT: " + radio.device() + in_use + "\n");
    ::close(other);

    Rq540 write({"write", "--port", radio.device(), file});
    EXPECT_EQ(write.finish(), 0) << write.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output() << ": only the second write came";
}

// Each reason rq540 gives for a port it cannot use.
TEST_F(Port, Rq540SaysWhyAPortCannotBeUsed) {
    ASSERT_FALSE(root.empty());
    const std::string none = (root / "ttyUSB9").string();
    const struct {
        std::string device, said;
    } cases[] = {
        {none, none + ": no such device"},
        {"/dev/null", "/dev/null: not a serial device"},
        {root.string(), root.string() + ": not a serial device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Rq540 rq({"read", "--port", c.device, "-o", (root / "got.ch").string()});
        EXPECT_EQ(rq.finish(), 4);
        EXPECT_EQ(rq.output(), "rq540 read: PROBLEM WITH COM PORT: " + c.said + "\n");
    }
    EXPECT_FALSE(fs::exists(root / "got.ch"));
}

// A user outside the device's group is told which group lets them in; after
// a transfer by another user, the device opens for them as before.
TEST_F(Port, AnUnprivilegedUserIsToldWhyAndOpensTheDeviceAfterATransfer) {
    ASSERT_FALSE(root.empty());
    if (!Rq540::can_drop_privileges()) GTEST_SKIP() << "cannot run rq540 as nobody here";
    const group* dialout = getgrnam("dialout");
    if (!dialout) GTEST_SKIP() << "no dialout group on this system";
    RadioSim radio({"--send", file});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    const std::string& device = radio.device();
    const std::vector<std::string> read = {"read",   "--port", device, "-o", "/dev/null/got.ch",
                                           "--wait", "0.2"};

    ASSERT_EQ(::chown(device.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(device.c_str(), 0660), 0);
    Rq540 denied(read, true);
    EXPECT_EQ(denied.finish(), 4);
    EXPECT_EQ(denied.output(), "rq540 read: PROBLEM WITH COM PORT: " + device +
                                   ": permission denied (join the dialout group)\n");

    ASSERT_EQ(::chmod(device.c_str(), 0666), 0);
    Rq540 by_root(read);
    EXPECT_EQ(by_root.finish(), 4);
    Rq540 after(read, true);
    EXPECT_EQ(after.finish(), 4);
    EXPECT_EQ(after.output(), "Move CH selector from Ch 1 to Ch 2\n"
                              "rq540 read: the radio did not start sending within 0.2 s; nothing "
                              "written\n")
        << "the port opened";
}

// The full screen and rq540 keep each other off one port, in both orders;
// the screen shows the reason on its message line beside the box.
TEST(PortScreen, TheFullScreenAndRq540TakeTurns) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    const std::string com1 = (s.root() / "com1").string();
    const std::string file = write_data_file(s.root() / "site7.ch", site7()).string();

    // Nothing at the port yet.
    s.keys({"M-r"});
    ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
    s.keys({"u"});
    ASSERT_TRUE(s.wait_text("PROBLEM WITH COM PORT"));
    EXPECT_TRUE(s.wait_row(24, "  " + com1 + ": no such device"));
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_gone("PROBLEM WITH COM PORT"));
    ASSERT_TRUE(s.wait_row(24, "    F3 for DCS Compliment     F10 for Menus"));

    // rq540 holds it.
    {
        RadioSim radio({"--send", file, "--link", com1});
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        Rq540 rq({"read", "--port", radio.device(), "-o", (s.root() / "got.ch").string()});
        ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
        s.keys({"M-r"});
        ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
        s.keys({"u"});
        ASSERT_TRUE(s.wait_text("PROBLEM WITH COM PORT"));
        EXPECT_TRUE(s.wait_row(24, "  " + com1 + in_use));
        s.keys({"Enter"});
        ASSERT_TRUE(s.wait_gone("PROBLEM WITH COM PORT"));
        radio.tell();
        EXPECT_EQ(rq.finish(), 0) << rq.output();
        EXPECT_EQ(radio.finish(), 0) << radio.output();
    }

    // The screen holds it while it waits for the radio.
    RadioSim radio({"--send", file, "--link", com1});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    s.keys({"M-r"});
    ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
    s.keys({"u"});
    ASSERT_TRUE(s.wait_text("Release PTT Switch, then press [SPACE]."));
    s.keys({"Space"});
    ASSERT_TRUE(s.wait_text("Move CH selector from Ch 1 to Ch 2"));
    Rq540 rq({"write", "--port", radio.device(), file});
    EXPECT_EQ(rq.finish(), 4);
    EXPECT_EQ(rq.output(), "rq540 write: PROBLEM WITH COM PORT: " + radio.device() + in_use + "\n");
    radio.tell();
    ASSERT_TRUE(s.wait_text("100%"));
    EXPECT_EQ(radio.finish(), 0) << radio.output();
}

} // namespace
} // namespace e2e
