// Channels as CSV under the column names that CHIRP, the common programming
// tool for many radios, reads and writes.
#pragma once

#include "files/csv.h"
#include "model/channels.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Hardware;

inline constexpr std::array<const char*, 17> chirp_columns = {
    "Location",  "Name",      "Frequency", "Duplex",       "Offset",     "Tone",
    "rToneFreq", "cToneFreq", "DtcsCode",  "DtcsPolarity", "RxDtcsCode", "CrossMode",
    "Mode",      "TStep",     "Skip",      "Power",        "Comment"};

// A CSV for six channels is far smaller; a larger input is no channel list.
inline constexpr std::size_t csv_limit = 64 * 1024;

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

// The CSV's rows placed on the six channels, none of them read yet.
//
// With a Location column, rows go by their Location as CHIRP numbers its
// memories: `first` (1 unless given) to first + 5 are CH-1 to CH-6, and a
// Location without a row, or a row with nothing but its Location, leaves its
// channel not in use. A row below them is left out with a note, and so is
// one above them when `first` was given; without it a row past Location 6 is
// refused. Without a Location column the rows go to CH-1 onwards in the
// file's order, and a seventh is refused.
struct CsvRows {
    std::vector<CsvRecord> records;
    std::map<std::string, std::size_t> columns; // the header's names in lower case
    std::array<std::optional<std::size_t>, channel_count> placed{}; // the record of each channel
    std::vector<CsvNote> refused;  // why the CSV cannot go into the radio
    std::vector<CsvNote> left_out; // rows not taken
    bool names = false;            // a row taken has a Name, which the radio cannot hold
};
CsvRows place_csv_rows(std::string_view text, std::optional<int> first = std::nullopt);

// The band every frequency of the rows taken lies in: 0 VHF, 1 UHF, or -1
// with `why` saying which rows lie where (or that no row says).
struct CsvBand {
    int band = -1;
    std::string why;
};
CsvBand csv_band(const CsvRows& rows);

struct Imported {
    std::array<Channel, channel_count> chan{};
    std::vector<CsvNote> refused; // the placing's and the rows' own, by line
    std::vector<CsvNote> changed; // frequencies the channel raster moved
};

// Reads the rows placed into channels for the band, raster and default
// split of `hw`. Every frequency must lie in the band and is snapped by the
// program's frequency rule. The channels hold something to write only when
// `refused` is empty.
Imported import_csv(const CsvRows& rows, const Hardware& hw);
