/*
 * Holds one hook for the whole program; setting another replaces it.
 */
#include "link/image_hook.h"

namespace {
image_hook_t hook = nullptr;
}

void set_image_hook(image_hook_t h) {
    hook = h;
}

void image_crossed(std::span<const uint8_t, eeprom_size> image, Crossing way) {
    if (hook) hook(image, way);
}
