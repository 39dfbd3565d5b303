// The help viewer: opens the help file (help/help_file.h), saying why when
// it cannot, and shows one topic in a scrollable window of ten lines.
#pragma once

#include "help/help_file.h"
#include "tui/box.h"

#include <cstdint>
#include <memory>
#include <string>

class Help {
  public:
    static constexpr int max_lines = HelpFile::max_lines; // lines of a topic that are shown
    static constexpr int chunk_chars = HelpFile::chunk_chars;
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
    // Writes the index of the open help file, saying so while it works;
    // 1 when written, -1 when not.
    int make_new_indx(const char* name);

    // The byte offset of the topic's first text line, -1 when no marker has
    // its number (see HelpFile::find).
    int32_t find(int topic) { return file.find(topic); }

    bool available() const { return file.available(); }
    const std::string& help_path() const { return file.help_path(); }
    // Empty while no index is open.
    const std::string& index_path() const { return file.index_path(); }

  private:
    void reset();
    void view(int topic);
    void mark_frame();

    HelpFile file;
    std::unique_ptr<HelpFile::Text> text; // only while a topic is shown
    int16_t top = 0;
    int16_t lines = 0;
    const signed char* atr;
    std::unique_ptr<zBox> window; // only while a topic is shown
};

// The program's help, opened by the start-up step with the program name
// "TAVO" and menu3_atr.
extern Help help;
