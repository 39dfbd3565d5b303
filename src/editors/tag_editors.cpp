// The text members of the field editor family: fixed-width tags kept filled
// up with blanks.
#include "editors/editor.h"
#include "editors/field_text.h"

#include <cstring>

namespace {
constexpr int ntag_width = 7, tag_width = 8, msg_width = 16;

// Copies the edited text back into the caller's tag of `width` characters,
// filled up with blanks.
void store_tag(char* tag, const char* text, int width) {
    const int n = int(strnlen(text, size_t(width)));
    std::memcpy(tag, text, size_t(n));
    std::memset(tag + n, ' ', size_t(width - n));
    tag[width] = '\0';
}
} // namespace

int NTagEditor::filter(uint8_t ch, const char*, int) {
    const uint8_t c = ch & 0x7F;
    return c >= '0' && c <= '9' ? ch : 0;
}

int NTagEditor::edit(int row, int col, char* tag, uint16_t key) {
    FieldText text(maxlen, "%-*s", ntag_width, tag);
    const int result = open_and_edit(row, col, text.data(), key);
    if (result != sedit_esc) store_tag(tag, text.data(), ntag_width);
    return result;
}

int TagEditor::filter(uint8_t ch, const char*, int) {
    const uint8_t c = ch & 0x7F;
    return c >= 0x20 && c <= 0x7E && !std::strchr("!#%&.;:[]~", c) ? ch : 0;
}

// Lower-case letters become the bare upper-case character.
uint16_t TagEditor::convertor(uint16_t key, const char*, int) {
    const uint8_t c = key & 0x7F;
    return c >= 'a' && c <= 'z' ? uint16_t(c - 'a' + 'A') : key;
}

int TagEditor::edit(int row, int col, char* tag, uint16_t key) {
    FieldText text(maxlen, "%-*s", tag_width, tag);
    const int result = open_and_edit(row, col, text.data(), key);
    if (result != sedit_esc) store_tag(tag, text.data(), tag_width);
    return result;
}

int MsgEditor::edit(int row, int col, char* msg, uint16_t key) {
    FieldText text(maxlen, "%-*s", msg_width, msg);
    const int result = open_and_edit(row, col, text.data(), key);
    if (result != sedit_esc) store_tag(msg, text.data(), msg_width);
    return result;
}
