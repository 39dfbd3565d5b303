// A read-only view of the memory image in hexadecimal, sixteen bytes a row.
#pragma once

#include "model/image.h"
#include "model/settings.h"

#include <cstdint>
#include <span>

class zBox;

// Shows `image` over the main screen until Esc or a right-button release.
void dump_data(std::span<const uint8_t, eeprom_size> image, const Settings& settings);
// Draws the dump of `image` from byte `first` and waits for one deciding
// event: -1 closes the viewer, 0 or 1 draw it again.
int dump_page(zBox& box, std::span<const uint8_t, eeprom_size> image, int first);
