// The help viewer: finds the help file and its index (help/help_index.h),
// and shows one topic in a scrollable window of ten lines.
#pragma once

#include "help/help_index.h"
#include "platform/dos.h"
#include "platform/whole_file.h"
#include "tui/box.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Help {
  public:
    static constexpr int max_lines = 40;   // lines of a topic that are shown
    static constexpr int chunk_chars = help_chunk_chars;
    static constexpr int window_rows = 10; // text rows of the viewer
    static constexpr int window_cols = 60;

    // Help stays unavailable until open() is called.
    Help();
    // As Help() followed by open().
    Help(const char* name, const signed char* atr);
    ~Help();
    Help(const Help&) = delete;
    Help& operator=(const Help&) = delete;

    // Clears the screen, finds the help file ("TAVO" gives TAVO.HLP) in the
    // working directory or the program's data directory, and makes sure an
    // index of it is up to date, showing a message box for each failure.
    // `atr` colours the viewer and its messages.
    void open(const char* name, const signed char* atr);

    // Shows a topic until the user closes the window.
    void display(int topic);
    // Reads up to 40 lines of a topic from the byte offset into the line
    // buffer; the number of lines read.
    int read(int32_t offset);
    // Clears the window and writes up to ten buffer lines from `first` on.
    void page(int16_t first);
    // Writes the index of the open help file; 1 when written, -1 when not.
    int make_new_indx(const char* name);

    // The byte offset of the topic's first text line, -1 when no marker has
    // its number. Taken from the index when the index agrees with the help
    // file, else from a scan of the help file.
    int32_t find(int topic);

    bool available() const { return hlp != nullptr; }
    const std::string& help_path() const { return file_name; }
    // Empty while no index is open.
    const std::string& index_path() const { return index_name; }

  private:
    using Line = std::array<char, chunk_chars + 2>;
    using Text = std::array<Line, max_lines>;

    void reset();
    void open_index(const std::string& dir, bool installed, int64_t help_mtime);
    void view(int topic);
    void mark_frame();
    int32_t find_in_index(int topic);
    int32_t scan(int topic);
    bool marker_ends_at(int32_t offset, int topic);

    std::unique_ptr<platform::File> hlp;
    std::unique_ptr<platform::File> hdx;
    std::string file_name;
    std::unique_ptr<Text> text; // only while a topic is shown
    int16_t top = 0;
    int16_t lines = 0;
    const signed char* atr;
    std::unique_ptr<zBox> window; // only while a topic is shown
    std::string index_name;
};

// The program's help, opened by the start-up step with the program name
// "TAVO" and menu3_atr.
extern Help help;
