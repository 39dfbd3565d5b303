// BIOS key words: scan code in the high byte, character in the low byte.
#pragma once

#include <cstdint>

namespace key {
inline constexpr uint16_t esc = 0x011B, enter = 0x1C0D, space = 0x3920, backspace = 0x0E08,
                          tab = 0x0F09, shift_tab = 0x0F00;
inline constexpr uint16_t f1 = 0x3B00, f2 = 0x3C00, f3 = 0x3D00, f4 = 0x3E00, f5 = 0x3F00,
                          f6 = 0x4000, f7 = 0x4100, f8 = 0x4200, f9 = 0x4300, f10 = 0x4400,
                          f11 = 0x8500, f12 = 0x8600;
inline constexpr uint16_t home = 0x4700, up = 0x4800, pgup = 0x4900, left = 0x4B00, right = 0x4D00,
                          end = 0x4F00, down = 0x5000, pgdn = 0x5100, ins = 0x5200, del = 0x5300;
inline constexpr uint16_t ctrl_left = 0x7300, ctrl_right = 0x7400, ctrl_end = 0x7500,
                          ctrl_pgdn = 0x7600, ctrl_home = 0x7700, ctrl_pgup = 0x8400;
} // namespace key

namespace platform {

// The key word that a PC keyboard gives for a plain character (as typed,
// with Shift where the character needs it); 0 for characters no key makes.
uint16_t key_for_char(uint8_t ch);
// The key word of Alt with a letter or digit (scan code high, 00 low); 0 if none.
uint16_t alt_key_for_char(uint8_t ch);

} // namespace platform
