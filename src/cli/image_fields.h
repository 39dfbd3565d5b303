// The fields of the radio's memory image by name, for saying what differs
// between two images.
#pragma once

#include "model/image.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The fields of hardware and the channels that hold different bytes in `a`
// and `b`, in image order ("first IF", "CH-2 receive frequency"). The
// privilege marker, the name and the sum are left out: every write sets them.
std::vector<std::string> changed_fields(std::span<const uint8_t, eeprom_size> a,
                                        std::span<const uint8_t, eeprom_size> b);
