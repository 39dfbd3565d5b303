// Channels as CSV under the column names that CHIRP, the common programming
// tool for many radios, reads and writes.
#pragma once

#include "model/channels.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class Hardware;

inline constexpr std::array<const char*, 17> chirp_columns = {
    "Location",  "Name",      "Frequency", "Duplex",       "Offset",     "Tone",
    "rToneFreq", "cToneFreq", "DtcsCode",  "DtcsPolarity", "RxDtcsCode", "CrossMode",
    "Mode",      "TStep",     "Skip",      "Power",        "Comment"};

// The header and one row for each channel in use, Location 1 for CH-1. A
// transmitter that is inhibited is Duplex "off"; a transmit frequency within
// 70 MHz of receive is "+" or "-" with the difference as Offset, any other
// "split" with the transmit frequency as Offset. Every column CHIRP reads as
// a number or a name is filled (TStep from the raster, Power 5W, Mode FM);
// Name, Skip and Comment are empty.
std::string export_csv(const RadioSys& radio, const Hardware& hw);

struct CsvNote {
    int line = 0; // 0 when it is about the whole file
    std::string text;
};

struct Imported {
    std::array<Channel, channel_count> chan{};
    std::vector<CsvNote> refused; // why the CSV cannot go into the radio
    std::vector<CsvNote> changed; // frequencies the channel raster moved
};

// Reads channels from CSV for the band, raster and default split of `hw`.
// Rows go to the channels their Location names when every Location is a
// different number from 1 to 6, otherwise to CH-1 onwards in the file's
// order; channels without a row are empty. Every frequency must lie in the
// band and is snapped by the program's frequency rule. The channels hold
// something to write only when `refused` is empty.
Imported import_csv(std::string_view text, const Hardware& hw);
