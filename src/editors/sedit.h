// The one-line text editor: edits a caller's text in place at a fixed screen
// position, with cursor movement, word jumps, insert and overwrite modes and
// Esc restoring the text. Derived editors change where keys come from, which
// characters are accepted and how keys are mapped first.
#pragma once

#include <cstdint>
#include <memory>

// Results of zStringEditor::edit.
enum : int { sedit_esc = 0, sedit_enter = 1, sedit_up = 2, sedit_down = 3, sedit_single = 4 };

class zStringEditor {
  public:
    zStringEditor(int maxlen, int insert);
    virtual ~zStringEditor() = default;
    zStringEditor(const zStringEditor&) = delete;
    zStringEditor& operator=(const zStringEditor&) = delete;

    // The next key word (scan code high, character low).
    virtual uint16_t command_source();
    // Non-zero when `ch` may be stored at `pos`.
    virtual int filter(uint8_t ch, const char* text, int pos);
    // The key word the editor is to interpret for `key`.
    virtual uint16_t convertor(uint16_t key, const char* text, int pos);

    // Edits `text` (at most maxlen characters in a buffer of at least
    // maxlen + 1 bytes; Esc gives back only maxlen of them) with its first
    // character at screen (row, col). `show` draws the field first; `start` is
    // the starting cursor position. With a non-zero `single_key` exactly that
    // key is processed. Returns one of the sedit_ results; `pos` holds the
    // cursor position afterwards.
    int edit(int row, int col, char* text, int show, int start, uint16_t single_key = 0);

    int16_t maxlen;
    int16_t len = 0;
    int16_t pos = 0;
    std::unique_ptr<char[]> saved; // the text as the current edit found it
    int16_t insert;
    int16_t status = 0; // 8 when `saved` could not be allocated

  private:
    enum class Step { go_on, done };
    Step act(uint16_t code, char* text, int& p, int& result);
    void put_char(int p, char ch);
    void put_text(int p, const char* s, int pad_to);
    void put_character(uint8_t ch, char* text, int& p);
    void delete_at(char* text, int p);

    int row_ = 0, col_ = 0; // screen position of the field during an edit
};
