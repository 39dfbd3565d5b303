// A FIFO where the program expects a file or a printer: the program says so
// with its usual message and goes on to the main screen, never waiting for
// someone to open the other end.
#include "program_test.h"

#include "app/config.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Fifos : public test::ProgramTest {
  protected:
    Fifos() { alarm(20); } // a program blocked in an open ends the test here
    ~Fifos() override {
        alarm(0);
        unsetenv("TAVO_LPT1");
    }
    void expect_main_screen() {
        screen.look([this] {
            EXPECT_EQ(screen.row_text(2), test::row_of({{25, "TAVO for RQ-540  --  V 2.12"}}));
        });
    }
};

TEST_F(Fifos, AFifoAsTheDataFileCannotBeOpened) {
    ASSERT_EQ(mkfifo("plan.ch", 0600), 0);
    expect_missing_file("plan.ch");
    expect_main_screen();
    quit();
    EXPECT_EQ(run({"plan"}), 0);
    EXPECT_TRUE(fs::is_fifo("plan.ch"));
}

TEST_F(Fifos, AFifoAsTavoCfgIsLeftAloneAndTheDefaultsServe) {
    ASSERT_EQ(mkfifo(config_name, 0600), 0);
    expect_missing_file("noname.ch");
    expect_main_screen();
    quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(settings.vdu_type, 1);
    EXPECT_TRUE(fs::is_fifo(config_name));
    EXPECT_FALSE(fs::exists(".TAVO.CFG.tmp"));
}

TEST_F(Fifos, AFifoWithoutAReaderAsThePrinterIsNotReady) {
    ASSERT_EQ(mkfifo("lp.fifo", 0600), 0);
    setenv("TAVO_LPT1", dir.file("lp.fifo").c_str(), 1);
    expect_missing_file("noname.ch");
    screen.alt('f');
    screen.type("p");
    screen.key(platform::key_for_char('y')); // SET UP PRINTER
    screen.look([this] { EXPECT_EQ(screen.text(9, 35, 9), "NOT READY"); });
    screen.type("c");
    expect_main_screen();
    quit();
    EXPECT_EQ(run(), 0);
}

} // namespace
