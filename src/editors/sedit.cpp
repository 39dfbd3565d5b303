/*
 * Runs the line editor as a loop: edit takes a key word, passes it through convertor and hands it
 * to act, which changes the text and the screen cells together. Codes that act has no case for go
 * to put_character as characters, where filter may refuse them. The helpers rely on len and the
 * field's origin, which edit sets before the first key. Moves within the text carry its terminator
 * along.
 */
#include "editors/sedit.h"

#include "platform/console.h"
#include "platform/keys.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Needs p of at least 1, since it looks one character back; both word jumps see to that. In "AB
// CD" only position 3 is a start.
bool word_start(const char* text, int p) {
    return text[p - 1] == ' ' && text[p] != ' ';
}
} // namespace

zStringEditor::zStringEditor(int max_len, int insert_mode)
    : maxlen(int16_t(max_len)), saved(new (std::nothrow) char[std::max(max_len, 0) + 1]),
      insert(int16_t(insert_mode)) {
    if (!saved) status = 8;
}

uint16_t zStringEditor::command_source() {
    return platform::console().read_key();
}

int zStringEditor::filter(uint8_t ch, const char*, int) {
    return ch >= 0x20 && ch <= 0x7E;
}

uint16_t zStringEditor::convertor(uint16_t key, const char*, int) {
    return key;
}

void zStringEditor::put_char(int p, char ch) {
    auto& con = platform::console();
    con.set_write_pos(row_, col_ + p);
    con.write_char(uint8_t(ch));
}

// Writes `s` from text position `p`, then blanks up to position `pad_to`.
void zStringEditor::put_text(int p, const char* s, int pad_to) {
    auto& con = platform::console();
    con.set_write_pos(row_, col_ + p);
    for (; *s; ++s, ++p)
        con.write_char(uint8_t(*s));
    for (; p < pad_to; ++p)
        con.write_char(' ');
}

// Removes the character at `p`; the tail moves left and the freed cell is blanked.
void zStringEditor::delete_at(char* text, int p) {
    // The len - p bytes include the terminator: with ABCD and p 1, C, D and the NUL move. len
    // drops only afterwards, as put_text must blank up to the old end.
    std::memmove(text + p, text + p + 1, size_t(len - p));
    put_text(p, text + p, len);
    --len;
}

void zStringEditor::put_character(uint8_t ch, char* text, int& p) {
    auto& con = platform::console();
    if (!filter(ch, text, p)) {
        con.beep();
        return;
    }
    // Inserting and appending need len below maxlen; overwriting inside the text leaves len alone
    // and works in a full field too.
    if (insert) {
        if (len >= maxlen) {
            con.beep();
            return;
        }
        std::memmove(text + p + 1, text + p, size_t(len - p + 1));
        text[p] = char(ch);
        ++len;
        put_text(p, text + p, 0);
    } else if (p == len) {
        if (len >= maxlen) {
            con.beep();
            return;
        }
        text[p] = char(ch);
        text[p + 1] = '\0';
        ++len;
        put_char(p, char(ch));
    } else {
        text[p] = char(ch);
        put_char(p, char(ch));
    }
    ++p;
}

zStringEditor::Step zStringEditor::act(uint16_t code, char* text, int& p, int& result) {
    switch (code) {
    case key::backspace:
    case 0x0008:
        if (p == 0) break;
        --p;
        if (insert) {
            delete_at(text, p);
        } else {
            // Overwrite mode blanks the cell, so the characters after it keep their columns.
            text[p] = ' ';
            put_char(p, ' ');
        }
        break;
    case key::del:
        if (p < len) delete_at(text, p);
        break;
    case key::ctrl_home:
        // With ABCDE and p 2, CDE and its terminator move to the front, the old length blanks the
        // two cells left over, and len becomes 3.
        std::memmove(text, text + p, size_t(len - p + 1));
        put_text(0, text, len);
        len = int16_t(len - p);
        p = 0;
        break;
    case key::ctrl_end:
        text[p] = '\0';
        put_text(p, "", len);
        len = int16_t(p);
        break;
    case key::ins:
        insert = !insert;
        break;
    case key::left:
        // At the edge a NUL is offered as a character for filter to refuse, which gives the beep.
        // A derived filter must refuse 0 too, or it would be stored.
        if (p == 0)
            put_character(0, text, p);
        else
            --p;
        break;
    case key::right:
        if (p == len)
            put_character(0, text, p);
        else
            ++p;
        break;
    case key::ctrl_left:
        if (p == 0) {
            put_character(0, text, p);
            break;
        }
        for (--p; p > 0 && !word_start(text, p); --p) {
        }
        break;
    case key::ctrl_right:
        if (p == len) {
            put_character(0, text, p);
            break;
        }
        for (++p; p < len && !word_start(text, p); ++p) {
        }
        break;
    case key::home:
        p = 0;
        break;
    case key::end:
        p = len;
        break;
    case key::enter:
    case key::up:
    case key::down: {
        // Trailing blanks are cut from the text: "12  " ends as "12", and a field of blanks as the
        // empty text.
        int n = len;
        while (n > 0 && text[n - 1] == ' ')
            --n;
        text[n] = '\0';
        len = int16_t(n);
        result = code == key::enter ? sedit_enter : code == key::up ? sedit_up : sedit_down;
        return Step::done;
    }
    case key::esc:
        std::strcpy(text, saved.get());
        len = int16_t(std::strlen(text));
        result = sedit_esc;
        return Step::done;
    default:
        put_character(uint8_t(code & 0xFF), text, p);
        break;
    }
    return Step::go_on;
}

int zStringEditor::edit(int row, int col, char* text, int show, int start, uint16_t single_key) {
    auto& con = platform::console();
    row_ = row;
    col_ = col;
    if (show) {
        if (*text)
            put_text(0, text, 0);
        else
            put_text(0, "", maxlen);
    }
    len = int16_t(std::strlen(text));
    std::memcpy(saved.get(), text, size_t(std::min<int>(len, maxlen)));
    saved[std::min<int>(len, maxlen)] = '\0';
    // A position kept from an earlier edit may lie beyond this text's end.
    int p = std::clamp(start, 0, int(len));
    con.cursor_to(row_, col_ + p);

    int result = sedit_single;
    for (;;) {
        uint16_t code = convertor(single_key ? single_key : command_source(), text, p);
        // Del in overwrite mode types a blank: it goes through filter and moves the cursor right,
        // and the tail stays in place.
        if (!insert && code == key::del) code = key::space;
        const Step step = act(code, text, p, result);
        con.cursor_to(row_, col_ + p);
        // A single key leaves the result at sedit_single unless it was Enter, Up, Down or Esc.
        if (step == Step::done || single_key) break;
    }
    pos = int16_t(p);
    return result;
}
