// The dialog in which the user picks a data file: an editable path line, a
// scrolling list of subdirectories and matching files, an editable name
// field with the time and date of the highlighted file, and OK and Cancel.
// Directory changes made in it stay after it closes.
#pragma once

#include "editors/sedit.h"
#include "files/directory.h"
#include "screens/files/path.h"
#include "tui/button.h"
#include "tui/event.h"
#include "tui/screen.h"
#include "tui/scroll.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class FileSelect : public zScreenArea, public zEventHandler {
  public:
    static constexpr int height = 15, width = 43; // the outer frame; a shadow follows
    static constexpr int list_rows = 8;
    static constexpr int name_columns = 12;
    // The name field takes longer names than it shows, as a file name may be.
    static constexpr int name_max = 79;

    enum Field : int { list_field = 0, name_field = 1, path_field = 2 };

    // (row, col) is the top-left corner. `attrs`: the dialog's colours
    // (normal, highlight, disabled, hot in bytes 1 to 4); `msg_attrs`: its
    // "CAN'T FIND FILE" notice. With `must_exist` an accepted name must name
    // an existing file. `pattern` chooses the files listed, `attrib` the
    // DOS attribute bits of their search. `line_attrs` colour the message
    // line that says what the list leaves out.
    FileSelect(int row, int col, const signed char* attrs, const signed char* msg_attrs,
               int must_exist, const char* pattern, uint8_t attrib, const signed char* line_attrs);
    ~FileSelect() override;

    // Runs the dialog. 1 with the name in `buffer` when a non-empty name was
    // accepted; 0 when the user cancelled or accepted an empty name, or when
    // the name does not fit in `size` bytes (the buffer is then not written).
    int select(char* buffer, std::size_t size);

    // 1 accept, -1 cancel, 0 go on.
    int process_event(zEvent& e, int& extra) override;

    void change_dir(const char* path);
    void change_active(int field);
    // Rereads the working directory and the list and draws them.
    void init();

    const char* name() const { return name_; }
    int entry_count() const { return dir.count; }
    int top_entry() const { return first_shown; }
    int cursor_row() const { return cur_row; }
    int active_field() const { return active_field_; }

  private:
    int on_key(uint16_t key);
    int on_mouse(const zEvent& e);
    int accept_name();
    void open_entry(const DirEntry& entry);
    void take_entry(int index);
    void cursor_up();
    void cursor_down();
    void page(int direction);
    void scroll_to(int new_first);
    void move_bar_to(int row);
    int release_on(int row);
    void set_name(const std::string& text);
    void edit_name(uint16_t key);

    void put(int r, int c, const std::string& text, uint8_t attr);
    void put(int r, int c, uint8_t ch, uint8_t attr);
    void draw_path_field();
    void draw_list_frame();
    void draw_count();
    void draw_name_field();
    void draw_row(int r);
    void draw_rows();
    void draw_time_date();
    void blank_time_date();
    void update_bar();
    void place_cursor();
    uint8_t field_attr(int field) const;
    void tell_what_is_not_listed();

    Directory dir;
    std::array<signed char, 6> bar_attrs{};
    std::unique_ptr<zScrollbar> bar;
    Path path;
    // The name editor takes the code page 437 letters that stand for
    // characters of a UTF-8 name, as well as ASCII.
    class NameEditor : public zStringEditor {
      public:
        NameEditor() : zStringEditor(name_max, 1) {}
        bool letters = false; // letters beyond ASCII are taken
        int filter(uint8_t ch, const char* text, int at) override;
    };
    NameEditor name_editor;
    std::unique_ptr<zButton> ok, cancel;
    uint8_t disabled_attr, hot_attr;
    const signed char* msg_attrs;
    const signed char* line_attrs;
    std::string pattern;
    uint8_t search_attrib;
    int must_exist;

    // The real name the field stands for.
    std::string real_name() const;

    // The last file entry moved onto; its name is the name field's text.
    uint16_t cur_time = 0, cur_date = 0;
    uint32_t cur_size = 0;
    // The field's text as the screen shows it, one character a cell.
    char name_[name_max + 1] = {};
    // While the field holds an entry's name untouched, that entry's own
    // bytes are the name: a '?' drawn for a character the screen lacks is
    // no wildcard.
    std::string entry_name;
    bool entry_untouched = false;
    // The field shows a name byte for byte (not as UTF-8 characters), and
    // its text is taken as it stands.
    bool shows_bytes = false;
    int name_pos = 0;    // cursor in the name
    int name_offset = 0; // first character the 12-column field shows

    int cur_row = 0;     // highlighted row of the visible window, 0 to 7
    int first_shown = 0; // entry on the first row
    int active_field_ = list_field;

    // The message line while it says what the list leaves out, until the
    // next key; it puts the line back when it goes.
    std::unique_ptr<zScreenArea> left_out_line;

    bool released_before = false;
    int32_t last_release = 0; // process clock of the last release on an entry
};

// Time and date of a DOS packed time and date word as the dialog shows them:
// " 2:05 PM" and "JAN  5 95" (the year less 1900).
std::string entry_time_text(uint16_t time);
std::string entry_date_text(uint16_t date);
