// The radio stand-in as a child of the test: its pseudo-terminal is the
// program's COM port, its reports come back on a pipe.
#pragma once

#include "support/programs/child.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// radio-sim as the build made it; empty when the build has none.
std::string radio_sim_exe();

using Image = std::array<uint8_t, 70>;

// UHF, 10.0/12.5 kHz steps, IF 45.1 MHz, INT reference; CH-1 CTCSS 100.0 Hz
// both ways on 450.000/455.000, CH-2 DCS 023/047 on 446.125, the rest empty;
// named SITE7.CH.
Image site7();

// A data file: the image, then the split of 5.0 MHz as a little-endian double.
std::filesystem::path write_data_file(const std::filesystem::path& path, const Image& image);

class RadioSim {
  public:
    struct Options {
        bool with_stderr = false; // its complaints among its reports
    };
    // Runs radio-sim with these arguments and waits for its first line; it
    // gives up by itself after a while (unless the arguments say --timeout
    // otherwise), so a failed test leaves nothing behind.
    explicit RadioSim(const std::vector<std::string>& args) : RadioSim(args, Options{}) {}
    RadioSim(const std::vector<std::string>& args, const Options& options);

    // The pseudo-terminal to use as TAVO_COM1; empty when it did not start.
    const std::string& device() const { return device_; }
    // The operator's cue: the radio sends now, or times the lead-in from now.
    void tell();
    void signal(int sig) { child_.signal(sig); }
    // Waits until its reports hold `text`, or a few seconds pass.
    bool wait_output(std::string_view text) { return child_.wait_output(text); }
    // The lead pulled out: the stand-in ends and its device goes.
    void stop();
    // Its exit status once it has ended, none after a few seconds.
    std::optional<int> finish() { return child_.finish(); }
    // Everything it reported, one line each, the device first.
    const std::string& output() const { return child_.output(); }

  private:
    Child child_;
    std::string device_;
};

} // namespace test
