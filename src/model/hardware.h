// The radio-wide parameters, their per-band defaults and the one frequency
// rule of the program: clamp to the band, snap upward to the channel raster.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Channel steps in units of 10 Hz, two per `spacing` row.
inline constexpr std::array<int32_t, 4> chan_spacing = {500, 625, 1000, 1250};

inline constexpr std::array<double, 2> lo_freq = {134.0, 400.0};
inline constexpr std::array<double, 2> hi_freq = {174.0, 512.0};
// Where a zero (unset) frequency lands, per band.
inline constexpr std::array<double, 2> default_freq = {134.0, 450.0};

inline constexpr std::array<const char*, 2> freq_opt = {"VHF", "UHF"};
inline constexpr std::array<const char*, 2> freq_cmts = {"VHF (134.0 .. 174.0MHz)",
                                                         "UHF (400.0 .. 512.0MHz)"};
inline constexpr std::array<const char*, 2> band_range = {"134 - 174MHZ", "400 - 512MHZ"};
inline constexpr std::array<const char*, 2> xtal_str = {"EXT", "INT"};
inline constexpr std::array<const char*, 2> inj_side = {"LOWER", "UPPER"};
inline constexpr std::array<const char*, 2> pre_str = {"1/64 ", "1/128"};
inline constexpr std::array<const char*, 2> spc_str = {"5.0,6.25KHZ ", "10.0,12.5KHZ"};

// Bytes 0 to 3 of the memory image.
inline constexpr std::size_t hardware_bytes = 4;

class Channel;

class Hardware {
  public:
    int16_t band = 0;      // 0 VHF, 1 UHF
    int16_t ref_osc = 0;   // 0 EXT, 1 INT
    double if_freq = 0.0;  // first IF in MHz
    int16_t injection = 0; // 0 LOWER, 1 UPPER
    int16_t prescaler = 0; // 0 = 1/64, 1 = 1/128
    int16_t spacing = 0;   // 0 = 5.0/6.25 kHz, 1 = 10.0/12.5 kHz
    double split = 0.0;    // default TX minus RX in MHz
    int16_t auto_band = 0; // next check_freq decides the band first

    constexpr Hardware() {
        set_defaults(0);
        spacing = 0;
        split = 0.0;
    }

    // Loads the defaults of band 0 or 1; any other band changes nothing.
    constexpr void set_defaults(int b) {
        if (b != 0 && b != 1) return;
        spacing = b == 0 ? 0 : 1;
        if_freq = b == 0 ? 21.4 : 45.1;
        injection = 0;
        ref_osc = b == 0 ? 0 : 1;
        prescaler = 0;
        split = b == 0 ? 0.0 : 5.0;
    }

    // Adjusts *f in place to the band and the raster; decides the band first
    // when auto_band is set.
    void check_freq(double* f);
    // Sets `ch`'s receive frequency to `rx` held to the band, and derives
    // its transmit frequency: the receive frequency plus the default split,
    // held to the band in turn.
    void set_rx(Channel& ch, double rx);

    // Encodes into / decodes from bytes 0 to 3 of an image; byte 3 marks the
    // image as a dealer's (privilege 2) or a manufacturer's. Decoding leaves
    // band, split and auto_band alone.
    void format(std::span<uint8_t, hardware_bytes> data, int privilege) const;
    void extract(std::span<const uint8_t, hardware_bytes> data);
};
