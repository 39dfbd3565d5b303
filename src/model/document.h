// The document: the radio's data as the program holds them, with the file
// they came from.
#pragma once

#include "model/channels.h"
#include "model/hardware.h"
#include "model/image.h"

#include <span>

inline constexpr int curr_file_size = 80; // 79 characters and the terminator

struct Document {
    Image eeprom_data{}; // the image last read, written or loaded
    Hardware hardware;
    RadioSys globals; // the channels and the channel list's cursor
    char curr_file[curr_file_size] = "noname.ch";
    int data_edited = 0; // unsaved changes

    // Decodes `image` into hardware and the channels, the list's cursor back
    // on channel 1.
    void extract(std::span<const uint8_t, eeprom_size> image);
    // The image of hardware and the channels, named `name`.
    Image format(const char* name, int privilege) const;
};
