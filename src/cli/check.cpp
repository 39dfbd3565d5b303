/*
 * Compares a data file's raw bytes with what the model makes of them and words each difference as
 * a fault. check_data() takes the size first, since the later checks need a whole 70-byte image,
 * then the sum, the hardware bytes, each channel and the default split, with the helpers appending
 * to one shared list in that order. The decoded image supplies the "loads as" values, while the
 * raw bytes show what was stored. run_check() reads the files, prints the faults as text or JSON
 * and folds them into one exit status.
 */
#include "cli/check.h"

#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/findings_json.h"
#include "cli/options.h"
#include "cli/reply.h"
#include "files/files.h"
#include "model/channels.h"
#include "model/data_layout.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "text/format.h"
#include "text/printable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Bits 7 to 4 of the hardware flags always hold 0101; bits 1 and 0 of a
// channel's flags are always 0.
constexpr uint8_t hardware_flags_mark = 0x50;
constexpr uint8_t undefined_channel_flags = 0x03;

constexpr const char* help_text =
    "usage: rq540 check [--json] FILE.ch...\n"
    "\n"
    "Says what is wrong with each data file, one line a fault: a size other than\n"
    "78 bytes, a wrong sum, first IF digits that are not decimal, tone numbers\n"
    "past their tables, a channel whose decoder and encoder mix CTCSS and DCS,\n"
    "frequencies that do not load as they are stored (outside the band, or not\n"
    "on the channel raster), and flag bits the radio does not define. A sound\n"
    "file gives one line saying so.\n"
    "\n"
    "--json   one JSON object a file instead, with its faults (see rq540(1))\n"
    "\n"
    "Exit status: 0 every file is sound, 1 a fault was found, 2 usage error,\n"
    "3 a file could not be read.\n";

// The first byte goes without a leading space, so 14 then 5A gives "14 5A".
std::string hex_bytes(std::span<const uint8_t> bytes) {
    std::string s;
    for (const uint8_t b : bytes)
        s += formatted(s.empty() ? "%02X" : " %02X", b);
    return s;
}

// True when both halves of each byte are 0 to 9, as packed decimal needs: 45 hex passes, 4A does
// not.
bool all_decimal(std::span<const uint8_t> bytes) {
    for (const uint8_t b : bytes)
        if ((b >> 4) > 9 || (b & 0x0F) > 9) return false;
    return true;
}

// The three IF digits are the two halves of byte 1 and the upper half of byte 2: bytes 21 4A hex
// give 2, 1, 4. The lower half of byte 2 is not looked at. One fault names all three digits, so
// the loop returns at the first bad one.
void check_if(std::span<const uint8_t, eeprom_size> image, const Hardware& hw,
              std::vector<Fault>& found) {
    const std::array<int, 3> digits = {image[1] >> 4, image[1] & 0x0F, image[2] >> 4};
    for (const int d : digits) {
        if (d <= 9) continue;
        found.push_back({FaultKind::image,
                         formatted("first IF is stored as the digits %d, %d, %d, which are not all "
                                   "decimal digits; it loads as %.1f MHz",
                                   digits[0], digits[1], digits[2], hw.if_freq)});
        return;
    }
}

// A tone number the flags say is present, and where it points.
void check_tone(int number, const char* side, uint8_t flags, uint8_t present_bit, uint8_t dcs_bit,
                uint8_t stored, std::vector<Fault>& found) {
    // Without the present bit the stored number is unused, so whatever it holds is no fault.
    if (!(flags & present_bit)) return;
    const bool dcs = flags & dcs_bit;
    // The last element of either table is not counted as a tone. The stored number counts from 0
    // and the message from 1: with 50 entries a stored 49 passes, and 50 is reported as tone 51.
    const size_t entries = dcs ? dcs_tab.size() - 1 : ctcss_tab.size() - 1;
    // 0xFF is the direction switched off.
    if (stored == 0xFF || stored < entries) return;
    found.push_back({FaultKind::image,
                     formatted("CH-%d: %s tone %d is past the %zu %s; it loads as off", number,
                               side, stored + 1, entries, dcs ? "DCS codes" : "CTCSS tones")});
}

// The record's stored kHz against what the decoded frequency encodes as.
void check_freq(int number, const char* side, std::span<const uint8_t> stored, double loaded,
                const Hardware& hw, std::vector<Fault>& found) {
    // Encodes the loaded frequency again through a blank channel. It goes in as the receive
    // frequency even when the side is transmit, so the result is read at offset 3 in both cases.
    Channel probe;
    probe.in_use = 1;
    probe.rx_freq = loaded;
    std::array<uint8_t, channel_bytes> again{};
    probe.format(again);
    // Equal bytes mean the frequency survives loading and writing, so there is nothing to explain.
    // The tests below merely find the reason for a difference, and their order matters: digits
    // first, since the sum in kHz needs them, then the band, and the raster as what remains.
    if (std::equal(stored.begin(), stored.end(), again.begin() + 3)) return;

    if (!all_decimal(stored)) {
        found.push_back(
            {FaultKind::image,
             formatted("CH-%d: %s frequency bytes %s are not six decimal digits; it loads "
                       "as %.5f MHz",
                       number, side, hex_bytes(stored).c_str(), loaded)});
        return;
    }
    // Each byte adds two decimal digits: 14 52 50 hex runs through 14 and 1452 to 145250 kHz, or
    // 145.250 MHz. Six digits reach 999999 at most, which fits the type.
    int32_t khz = 0;
    for (const uint8_t b : stored)
        khz = khz * 100 + 10 * (b >> 4) + (b & 0x0F);
    const double mhz = khz / 1000.0;
    // Any nonzero band counts as 1, keeping the index within the two bands the tables are read
    // for.
    const int band = hw.band == 0 ? 0 : 1;
    if (mhz < lo_freq[band] || mhz > hi_freq[band]) {
        found.push_back(
            {FaultKind::image,
             formatted("CH-%d: %s frequency is stored as %.3f MHz, outside the %s band "
                       "(%.1f to %.1f MHz); it loads as %.5f MHz",
                       number, side, mhz, freq_opt[band], lo_freq[band], hi_freq[band], loaded)});
        return;
    }
    found.push_back(
        {FaultKind::image,
         formatted("CH-%d: %s frequency is stored as %.3f MHz, which is not a point of the "
                   "channel raster (steps %s kHz); it loads as %.5f MHz",
                   number, side, mhz, hw.spacing ? "10.0 and 12.5" : "5.0 and 6.25", loaded)});
}

// The record holds the flags in byte 0, the decoder and encoder tone numbers in bytes 1 and 2, the
// receive frequency in bytes 3 to 5 and the transmit frequency in bytes 6 to 8. The tone and flag
// checks run for empty channels too; the frequency checks do not.
void check_channel(int number, std::span<const uint8_t, channel_bytes> rec, const Channel& loaded,
                   const Hardware& hw, std::vector<Fault>& found) {
    const uint8_t flags = rec[0];
    check_tone(number, "decoder", flags, 0x10, 0x20, rec[1], found);
    check_tone(number, "encoder", flags, 0x04, 0x08, rec[2], found);
    // A mix needs both tones present. Flags 34 hex have a DCS decoder with a CTCSS encoder and are
    // reported; 3C has DCS on both sides and passes.
    if ((flags & 0x10) && (flags & 0x04) && bool(flags & 0x20) != bool(flags & 0x08))
        found.push_back(
            {FaultKind::image,
             formatted("CH-%d: the decoder uses %s and the encoder %s, but a channel has "
                       "one kind; it loads with the decoder off",
                       number, flags & 0x20 ? "DCS" : "CTCSS", flags & 0x08 ? "DCS" : "CTCSS")});
    if (flags & undefined_channel_flags)
        found.push_back(
            {FaultKind::image,
             formatted("CH-%d: flag bits %02X are set, which the radio does not define; it "
                       "loads without them",
                       number, flags & undefined_channel_flags)});
    // An empty channel's frequencies are not written back, whatever they hold.
    if (!loaded.in_use) return;
    check_freq(number, "receive", rec.subspan(3, 3), loaded.rx_freq, hw, found);
    check_freq(number, "transmit", rec.subspan(6, 3), loaded.tx_freq, hw, found);
}

void check_split(std::span<const uint8_t> bytes, std::vector<Fault>& found) {
    const auto split = stored_split(bytes);
    if (!split) return;
    // Tested before the limit because a NaN compares false with everything and would slip past the
    // second test.
    if (!std::isfinite(*split))
        found.push_back({FaultKind::split,
                         "the default split is not a number; it loads as the band's default"});
    else if (std::fabs(*split) > split_limit)
        found.push_back(
            {FaultKind::split,
             formatted("the default split is %.1f MHz, beyond -99.9 .. +99.9 MHz; it loads "
                       "as %+.1f MHz",
                       *split, clamp_split(*split))});
}

} // namespace

// The caller must pass at least the first 70 bytes whenever size is 70 or more, because the image
// is cut from them without another test. A size of 69 gives one fault and stops; 70 gives
// no_split, 74 gives length, and both go on to the other checks; 78 gives no fault of size.
std::vector<Fault> check_data(std::span<const uint8_t> bytes, uintmax_t size) {
    std::vector<Fault> found;
    if (size < eeprom_size) {
        found.push_back(
            {FaultKind::length,
             formatted("is %ju bytes long, too short to hold the radio's 70-byte image", size)});
        return found;
    }
    if (size == eeprom_size)
        found.push_back(
            {FaultKind::no_split, "is 70 bytes long: the radio's image without the default split"});
    else if (size != data_file_size)
        found.push_back(
            {FaultKind::length,
             formatted("is %ju bytes long; a data file is 78 (the radio's 70-byte image and "
                       "the default split)",
                       size)});

    const auto image = bytes.first<eeprom_size>();
    // A wrong sum does not end the check, so the faults in the rest of the image are still listed.
    if (const uint8_t sum = image_sum(image); sum != image[sum_byte])
        found.push_back(
            {FaultKind::sum,
             formatted("the sum is wrong: byte 69 holds %02X, but bytes 0 to 68 add up to "
                       "%02X",
                       image[sum_byte], sum)});

    const Decoded loaded = extract(image, Hardware{});
    // Just the upper half is compared: a first byte of 73 hex is reported as 7 against 5, while 53
    // passes.
    if (const uint8_t high = image[0] & 0xF0; high != hardware_flags_mark)
        found.push_back(
            {FaultKind::image,
             formatted("the hardware flags' upper bits are %X, where the radio defines %X; "
                       "they are written as %X",
                       high >> 4, hardware_flags_mark >> 4, hardware_flags_mark >> 4)});
    check_if(image, loaded.hardware, found);
    // Channel records follow the hardware bytes without gaps, so record i starts i times
    // channel_bytes after them. Messages number the channels from 1.
    for (int i = 0; i < channel_count; ++i)
        check_channel(
            i + 1, image.subspan(hardware_bytes + size_t(i) * channel_bytes).first<channel_bytes>(),
            loaded.chan[size_t(i)], loaded.hardware, found);
    check_split(bytes, found);
    return found;
}

// The extern declaration in commands.h gives this constant external linkage; a namespace-level
// const would otherwise be local to its source file and the command table could not link to it.
const char* const check_help_text = help_text;

int run_check(const Options& options, Io& io) {
    if (options.operands.empty()) return usage_error(io, "check", "no data file given");

    const Reply reply(io, "check", options.has("--json"));
    int status = exit_ok;
    for (const std::string& path : options.operands) {
        std::string why;
        const auto file = read_file_bytes(path, why);
        if (!file) {
            reply.failure(path, why);
            // An unreadable file does not stop the run; the remaining operands are still checked.
            status = exit_file;
            continue;
        }
        const auto found = check_data(file->bytes, file->size);
        // Faults raise the status from exit_ok alone, so an unreadable file's exit_file stands
        // whether it comes before or after a faulty one.
        if (!found.empty() && status == exit_ok) status = exit_faults;
        if (reply.json()) {
            Json obj = reply.object();
            put_text(obj, "file", path);
            obj["faults"] = faults_json(found);
            reply.send(obj);
            continue;
        }
        for (const Fault& fault : found)
            io.out << printable(path) << ": " << fault.text << "\n";
        if (found.empty()) io.out << printable(path) << ": no faults found\n";
    }
    return status;
}
