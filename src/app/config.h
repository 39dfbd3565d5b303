// The built-in colour sets and the configuration file TAVO.CFG, which keeps
// the display type and the twelve colour sets between runs.
#pragma once

#include "files/file_io.h"
#include "model/settings.h"

#include <array>
#include <cstdint>

// Bytes 0 to 4 of a colour set: frame type, normal, highlight, disabled, hot.
using colour_values = std::array<uint8_t, 5>;
inline constexpr int colour_set_count = 12;

// The built-in values, in the order of Settings::colour_sets().
extern const std::array<colour_values, colour_set_count> color_sets;
extern const std::array<colour_values, colour_set_count> mono_sets;

// The program's twelve sets in the order of the configuration file.

inline constexpr const char* config_name = "TAVO.CFG";
// vdu_type (2 bytes, least significant first) and bytes 0 to 4 of each set.
inline constexpr int config_size = 2 + 5 * colour_set_count;

// Fills vdu_type and the twelve sets from TAVO.CFG in the working directory.
// A file that is missing, short or names an unknown display type gives the
// MONO values with vdu_type 1, and a good file is written in its place.
// A TAVO.CFG that is no regular file gives the same values and is left
// alone for the run. The answer says why the file was not used.
ReadResult read_config(Settings& settings);
// Writes TAVO.CFG whole; does nothing when the file cannot be written or
// is left alone (not_created with the reason it was left alone).
WriteResult write_config(const Settings& settings);
// The built-in values into the twelve sets: COLOR for type 0, else MONO.
void load_defaults(Settings& settings, int type);
