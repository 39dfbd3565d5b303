// The numeric members of the field editor family.
#include "editors/editor.h"
#include "editors/field_text.h"

#include <algorithm>
#include <cstdlib>

namespace {
bool digit(uint8_t ch) {
    return ch >= '0' && ch <= '9';
}
// The character serves as its own non-zero yes. The 0 that the base editor sends at either end of
// the text is refused, and so beeps.
int accept(bool ok, uint8_t ch) {
    return ok ? ch : 0;
}
} // namespace

// The blank has to pass, because Del in overwrite mode arrives here as a space.
int Freq_editor::filter(uint8_t ch, const char*, int) {
    return accept(digit(ch) || ch == '.' || ch == ' ', ch);
}

int Freq_editor::edit(int row, int col, double* mhz, uint16_t key) {
    // Nine characters whatever the width, in at least the 12 bytes a
    // frequency's text may need.
    FieldText text(std::max<int>(maxlen, 11), "%-9.5f", *mhz);
    const int result = open_and_edit(row, col, text.data(), key);
    *mhz = std::strtod(text.data(), nullptr);
    return result;
}

// The position is not checked: 12-3 passes key by key, and strtol then reads 12.
int Number_editor::filter(uint8_t ch, const char*, int) {
    return accept(digit(ch) || ch == ' ' || ch == '-' || ch == '+', ch);
}

int Number_editor::edit(int row, int col, int16_t* value, uint16_t key) {
    // Padding to maxlen lets overwrite mode reach the whole field; -5 with maxlen 4 starts as -5
    // and two blanks. strtol stops at the blanks, and an emptied field gives 0.
    FieldText text(maxlen, "%-*d", int(maxlen), int(*value));
    const int result = open_and_edit(row, col, text.data(), key);
    *value = int16_t(std::strtol(text.data(), nullptr, 10));
    return result;
}

int Unsigned_editor::filter(uint8_t ch, const char*, int) {
    return accept(digit(ch) || ch == ' ', ch);
}

int Unsigned_editor::edit(int row, int col, uint16_t* value, uint16_t key) {
    FieldText text(maxlen, "%-*u", int(maxlen), unsigned(*value));
    const int result = open_and_edit(row, col, text.data(), key);
    *value = uint16_t(std::strtol(text.data(), nullptr, 10));
    return result;
}

int Double_editor::filter(uint8_t ch, const char*, int) {
    return accept(digit(ch) || ch == '.' || ch == ' ' || ch == '-' || ch == '+', ch);
}

int Double_editor::edit(int row, int col, double* value, int decimals, uint16_t key) {
    // The text holds just the shown decimals, so the value comes back rounded to them: 2.346 with
    // two decimals returns as 2.35.
    FieldText text(maxlen, "%-*.*f", int(maxlen), decimals, *value);
    const int result = open_and_edit(row, col, text.data(), key);
    *value = std::strtod(text.data(), nullptr);
    return result;
}

// With no sign among the accepted characters, a negative number cannot be typed.
int Pos_Double_editor::filter(uint8_t ch, const char*, int) {
    return accept(digit(ch) || ch == '.' || ch == ' ', ch);
}

int Pos_Double_editor::edit(int row, int col, double* value, int decimals, uint16_t key) {
    FieldText text(maxlen, "%-*.*f", int(maxlen), decimals, *value);
    const int result = open_and_edit(row, col, text.data(), key);
    *value = std::strtod(text.data(), nullptr);
    return result;
}
