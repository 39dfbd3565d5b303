// What the rq540 tests share: the tool run in-process in a temporary working
// directory, on the manual clock, with backups and the ledger off unless a
// test wants them, and data files made from a model of channels.
#pragma once

#include "cli/cli.h"
#include "files/files.h"
#include "model/channel_records.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/fake_serial.h"
#include "support/file_bytes.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace test {

struct Result {
    int status;
    std::string out, err;
};

// A data file's contents: hardware with the band's defaults and `split`,
// and the channels given, from CH-1 on; the rest are empty.
struct Plan {
    int16_t band = 0;
    double split = 0.0;
    std::vector<Channel> channels;
};

class CliTest : public ::testing::Test {
  protected:
    // Without a radio of its own a test has this one, which no command
    // should open.
    CliTest() {
        setenv("TAVO_BACKUPS", "off", 1);
        setenv("TAVO_LEDGER", "off", 1);
        platform::set_serial(&no_radio);
    }
    ~CliTest() override {
        platform::set_serial(nullptr);
        unsetenv("TAVO_BACKUPS");
        unsetenv("TAVO_LEDGER");
    }

    // `answers` are the operator's, on standard input.
    Result run(const std::vector<std::string>& args, bool terminal = false,
               const std::string& answers = "") {
        std::ostringstream out, err;
        std::istringstream in(answers);
        Io io{out, err, terminal, &in};
        const int status = rq540(args, io);
        return {status, out.str(), err.str()};
    }

    // Writes the plan as the program saves a data file; answers its bytes.
    std::string make_file(const std::string& path, const Plan& plan) {
        Document doc;
        doc.hardware.band = plan.band;
        doc.hardware.set_defaults(plan.band);
        doc.hardware.split = plan.split;
        for (Channel& ch : doc.globals.chan) {
            ch = Channel{};
            ch.initFreq(plan.band);
        }
        for (size_t i = 0; i < plan.channels.size(); ++i)
            doc.globals.chan[i] = plan.channels[i];
        const Image image = doc.format(path.c_str(), Settings{}.privilege);
        EXPECT_EQ(write_data_file(path.c_str(), image, doc.hardware.split).step, Written::ok);
        return slurp(path);
    }

    HeadlessPlatform platform_;
    TempDir dir;
    platform::FakeSerial no_radio;
};

// File names as they are on disk and as rq540 prints them, whatever the
// locale: valid UTF-8 as its characters, code page 437 has them or not, and
// controls as escapes.
struct PrintedName {
    std::string bytes, printed;
    std::size_t characters; // of the printed name
};
inline const std::vector<PrintedName> printed_names = {
    {"caf\u00e9.ch", "caf\u00e9.ch", 7},
    {"\u20acuro.ch", "\u20acuro.ch", 7},
    {"a\x1b"
     "c.ch",
     "a\\x1bc.ch", 9},
};

} // namespace test
