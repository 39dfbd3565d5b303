/*
 * Reads, checks and writes the 70-byte image. read_image() takes only the first 70 bytes, so it
 * accepts both a raw image and a data file, whose split follows them; write_image() adds that
 * split as eight bytes unless told to write raw. Failures are explained on stderr and returned as
 * false.
 */
#include "image.h"

#include "report.h"

#include "platform/dos.h"
#include "platform/whole_file.h"
#include "text/printable.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace radio_sim {

uint8_t sum_of(const uint8_t* image) {
    unsigned sum = 0;
    // Stops before byte 69, which holds the sum itself. Only the low eight bits are kept: a total
    // of 300 gives 44.
    for (size_t i = 0; i + 1 < image_size; ++i)
        sum += image[i];
    return uint8_t(sum);
}

double default_split(const uint8_t* image) {
    long khz = 0;
    // Each byte holds two decimal digits, the high one first: 0x14, 0x65, 0x20 build up 14, 1465
    // and 146520 kHz, which lies in the band and gives 0.0.
    for (size_t i = 7; i < 10; ++i)
        khz = khz * 100 + 10 * (image[i] >> 4) + (image[i] & 0x0F);
    return khz >= 134'000 && khz <= 174'000 ? 0.0 : 5.0;
}

bool read_image(const std::string& file, Image& image) {
    // Never a FIFO or a device: the file is opened as the program opens one.
    auto f = platform::File::open(file.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "radio-sim: cannot open %s: %s\n", printable(file).c_str(),
                     errno == EINVAL || errno == EISDIR ? "not a file" : std::strerror(errno));
        return false;
    }
    const size_t got = f->read(image.data(), 1, image.size());
    if (got != image.size()) {
        std::fprintf(stderr, "radio-sim: %s holds %zu bytes, an image needs %zu\n",
                     printable(file).c_str(), got, image.size());
        return false;
    }
    return true;
}

bool can_write(const std::string& file) {
    struct stat st {};
    // A failing stat() is no error here, as the file may not exist yet.
    if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "radio-sim: cannot write %s: not a file\n",
                     printable(file).c_str());
        return false;
    }
    // Cleared so that a failure which sets no errno gets the general message and not an older
    // reason.
    errno = 0;
    if (!platform::WholeFile::create(file.c_str())) {
        std::fprintf(stderr, "radio-sim: cannot write %s: %s\n", printable(file).c_str(),
                     errno ? std::strerror(errno) : "cannot create a file beside it");
        return false;
    }
    return true;
}

bool write_image(const std::string& file, const std::vector<uint8_t>& image,
                 std::optional<double> split, bool raw) {
    // The caller must pass at least 70 bytes; further ones are dropped.
    std::vector<uint8_t> out(image.begin(), image.begin() + image_size);
    double kept_split = 0;
    if (!raw) {
        kept_split = split ? *split : default_split(image.data());
        uint8_t bytes[8];
        std::memcpy(bytes, &kept_split, sizeof bytes);
        static_assert(sizeof(double) == 8);
        // Least significant byte first, whatever the machine.
        constexpr bool little = std::endian::native == std::endian::little;
        for (size_t i = 0; i < 8; ++i)
            out.push_back(bytes[little ? i : 7 - i]);
    }
    auto whole = platform::WholeFile::create(file.c_str());
    // commit() is reached only after a full write, so a short one is never committed.
    if (!whole || whole->file().write(out.data(), 1, out.size()) != out.size() ||
        !whole->commit()) {
        std::fprintf(stderr, "radio-sim: cannot write %s\n", printable(file).c_str());
        return false;
    }
    if (raw)
        say("wrote %s: the 70-byte image", printable(file).c_str());
    else
        say("wrote %s: %zu bytes, split %.1f MHz", printable(file).c_str(), file_size,
            kept_split);
    return true;
}

} // namespace radio_sim
