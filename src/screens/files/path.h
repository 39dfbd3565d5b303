// The file selector's path line: the working directory as editable text,
// shown in 35 columns. A longer path is shown as its head ("/"), "..." and
// its tail; the cursor stays in the part after them.
#pragma once

#include <cstdint>
#include <string>

class Path {
  public:
    static constexpr int max_length = 80; // longest text the user can type
    static constexpr int width = 35;      // display columns

    // The line's first cell is at screen (row, col).
    Path(int row, int col, uint8_t normal, uint8_t active);

    // New text, with the cursor at its end.
    void set(const std::string& text);
    const std::string& text() const { return text_; }

    // Writes the display text, padded to the width, in the active or the
    // normal colour.
    void draw(bool active) const;
    // Puts the screen cursor on the edit position.
    void place_cursor() const;
    // Cursor to display column `column`, kept within the editable part.
    void cursor_at_column(int column);
    // One editing key; the line is redrawn in the active colour afterwards.
    void edit(uint16_t key);

    int cursor() const { return cursor_; }
    const std::string& display() const { return display_; }
    bool insert_mode() const { return insert_; }

  private:
    void layout();
    int first_editable() const { return edit_start_ + offset_; }

    int row_, col_;
    uint8_t normal_, active_;
    bool insert_ = true;
    int cursor_ = 0; // index into the text
    std::string text_;
    std::string display_;
    int edit_start_ = 0; // first display column the cursor may take
    int offset_ = 0;     // text index minus display column, right of the "..."
};
