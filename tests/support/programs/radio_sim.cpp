/*
 * Runs radio-sim as a Child and builds the image and data file for tests. The constructor waits
 * for a whole first line and takes it as the device if it is a path under /dev/; otherwise device_
 * stays empty, which is how a test sees that the start failed.
 */
#include "support/programs/radio_sim.h"

#include <csignal>
#include <fstream>

namespace test {

namespace {
// Longer than any flow that uses it.
constexpr const char* give_up_after = "60";

// The test's own --timeout, coming later, wins.
std::vector<std::string> radio_sim_argv(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {radio_sim_exe(), "--timeout", give_up_after};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
} // namespace

std::string radio_sim_exe() {
    return TAVO_RADIO_SIM;
}

Image site7() {
    Image image{};
    const uint8_t head[] = {0x55, 0x45, 0x10, 0xFF,                                // hardware
                            0x14, 0x0B, 0x0B, 0x45, 0x00, 0x00, 0x45, 0x50, 0x00,  // CH-1
                            0x3C, 0x00, 0x07, 0x44, 0x61, 0x25, 0x44, 0x61, 0x25}; // CH-2
    std::copy(std::begin(head), std::end(head), image.begin());
    // A channel is nine bytes from byte 4 on, so channels 2 to 5 begin at 22, 31, 40 and 49.
    for (int ch = 2; ch < 6; ++ch)
        image[size_t(4 + 9 * ch)] = 0x80;
    const char name[] = "SITE7\0\0\0CH";
    // Ten bytes leave out the literal's own ending NUL and fill 58 to 67.
    std::copy(name, name + 10, image.begin() + 58);
    unsigned sum = 0;
    for (size_t i = 0; i < 69; ++i)
        sum += image[i];
    // The sum modulo 256 of bytes 0 to 68, so it must come after the other bytes are set.
    image[69] = uint8_t(sum);
    return image;
}

std::filesystem::path write_data_file(const std::filesystem::path& path, const Image& image) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), image.size());
    const uint8_t split[] = {0, 0, 0, 0, 0, 0, 0x14, 0x40};
    out.write(reinterpret_cast<const char*>(split), sizeof split);
    return path;
}

RadioSim::RadioSim(const std::vector<std::string>& args, const Options& options)
    : child_(radio_sim_argv(args), {.with_stderr = options.with_stderr, .env = {}}) {
    // A complaint comes instead of the device when it cannot start.
    if (child_.wait_output("\n") && output().starts_with("/dev/"))
        device_ = output().substr(0, output().find('\n'));
}

void RadioSim::tell() {
    child_.write("\n");
}

void RadioSim::stop() {
    child_.signal(SIGTERM);
    child_.finish();
}

} // namespace test
