// Bytes from outside (a file name, a path, a CSV cell, a device name) made
// safe to show on a terminal: nothing in them can act as a control.
#pragma once

#include <string>
#include <string_view>

// Valid UTF-8 as it is, except the controls: C0 (0x00 to 0x1F), DEL and
// the C1 range (U+0080 to U+009F) become \xNN escapes of their bytes, as
// does every byte that is not part of valid UTF-8 (a raw 0x80 to 0x9F
// among them). "a\x1b]0;X\x07" is shown as a\x1b]0;X\x07, letter for letter.
// For a terminal that does not take UTF-8 (`utf8` false), where a byte of
// 0x80 to 0x9F inside a character would act as a control, every byte past
// ASCII is an escape as well.
std::string printable(std::string_view bytes, bool utf8 = true);
