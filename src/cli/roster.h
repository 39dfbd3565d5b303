// A fleet's roster: a CSV file a spreadsheet writes, a row a radio, with the
// radio's tag and the cells in which its plan differs from the fleet's.
#pragma once

#include "model/image.h"

#include <cstddef>
#include <string>
#include <vector>

// The most a roster may hold; a larger file is no roster.
inline constexpr std::size_t roster_rows_limit = 10'000;
inline constexpr std::size_t roster_bytes_limit = 4 * 1024 * 1024;

// One thing wrong with the roster or a radio's plan: where and why.
struct RosterFault {
    int line = 0;       // the roster's line, 0 for the whole file
    std::string column; // the column's name as the header has it; empty for a whole row
    std::string why;

    // "line 4, CH-3 RX FREQ: 180.0 is not in the plan's band (134.0 .. 174.0 MHz)"
    std::string text() const;
};

struct RosterRow {
    int line = 0;
    std::string tag;
    std::string plan;        // the data file of this radio's plan
    double split = 0;        // the plan's default split, for the backups
    Image image{};           // what this radio is to be written with
    std::string plan_sha256; // of the plan file's bytes as the run read them
};

struct Roster {
    std::string path; // absolute
    std::vector<RosterRow> rows;
    std::vector<RosterFault> faults; // none: the run may start

    // The row of `tag`; nullptr when the roster has none.
    const RosterRow* find(const std::string& tag) const;
};

// Reads the roster at `path` and makes each row's image from `plan` (or the
// row's own plan file, relative to the roster's directory) with the row's
// cells set as the channel list and the hardware form set them. Every fault
// of every row is collected; none is sent while any is found.
Roster read_roster(const std::string& path, const std::string& plan);
