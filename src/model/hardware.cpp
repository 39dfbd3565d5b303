#include "model/hardware.h"

#include "model/channel.h"

#include <algorithm>
#include <cmath>

namespace {

// Smallest multiple of step at or above v.
int32_t round_up(int32_t v, int32_t step) {
    return (v / step + (v % step != 0 ? 1 : 0)) * step;
}

} // namespace

void Hardware::check_freq(double* f) {
    double v = *f;
    if (auto_band) {
        auto_band = 0;
        band = v >= lo_freq[0] && v <= hi_freq[0] ? 0 : 1;
    }
    const int b = band == 0 ? 0 : 1;
    // A value that is not a number is treated as unset, like zero, so the
    // integer conversion below always gets a value inside the band.
    if (v == 0.0 || std::isnan(v))
        v = default_freq[b];
    else if (v < lo_freq[b])
        v = lo_freq[b];
    else if (v > hi_freq[b])
        v = hi_freq[b];

    // The raster works on whole 10 Hz units; snapping upward is what lets the
    // image drop the digits below 1 kHz.
    const auto units = static_cast<int32_t>(v * 100000.0);
    const int s = spacing == 0 ? 0 : 1;
    const int32_t snapped =
        std::min(round_up(units, chan_spacing[2 * s]), round_up(units, chan_spacing[2 * s + 1]));
    *f = snapped / 100000.0;
}

void Hardware::format(std::span<uint8_t, hardware_bytes> data, int privilege) const {
    data[0] = static_cast<uint8_t>(0x50 | (prescaler & 1) << 3 | (spacing & 1) << 2 |
                                   (injection & 1) << 1 | (ref_osc & 1));

    // Three BCD digits hold 0.0 to 99.9 MHz only; anything else is limited to
    // that range rather than spilling into a neighbouring nibble.
    const double mhz = std::isnan(if_freq) ? 0.0 : std::clamp(if_freq, 0.0, 99.9);
    const int v = static_cast<int>(mhz * 10.0);
    data[1] = static_cast<uint8_t>((v / 100) << 4 | (v % 100) / 10);
    data[2] = static_cast<uint8_t>((v % 10) << 4);

    data[3] = privilege == 2 ? 0xFF : 0x96; // dealer or manufacturer
}

void Hardware::extract(std::span<const uint8_t, hardware_bytes> data) {
    prescaler = data[0] >> 3 & 1;
    spacing = data[0] >> 2 & 1;
    injection = data[0] >> 1 & 1;
    ref_osc = data[0] & 1;

    // Nibbles are taken as numbers 0 to 15 without a BCD check.
    int v = 100 * (data[1] >> 4) + 10 * (data[1] & 0x0F) + (data[2] >> 4);
    if (v > 999) v = 0;
    if_freq = v / 10.0;
}

void Hardware::set_rx(Channel& ch, double rx) {
    ch.rx_freq = rx;
    check_freq(&ch.rx_freq);
    ch.tx_freq = ch.rx_freq + split;
    check_freq(&ch.tx_freq);
}
