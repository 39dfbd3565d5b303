// Every image that crosses the cloning lead is handed to one hook: a read
// once its sum is right, a write once it is formatted. The program keeps
// them as backups; the transfers need not know how.
#pragma once

#include "model/image.h"

#include <cstdint>
#include <span>

enum class Crossing { read, write };

using image_hook_t = void (*)(std::span<const uint8_t, eeprom_size> image, Crossing way);
void set_image_hook(image_hook_t hook); // nullptr for none

// Hands `image` to the hook, if one is set.
void image_crossed(std::span<const uint8_t, eeprom_size> image, Crossing way);
