// The help file found and opened, its index kept current beside it or in the
// user's cache, and a topic found and read into lines: all that the viewer
// shows, without a screen.
#pragma once

#include "help/help_index.h"
#include "platform/dos.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class HelpFile {
  public:
    static constexpr int max_lines = 40; // lines of a topic that are read
    static constexpr int chunk_chars = help_chunk_chars;
    // One line of a topic with room for its line end while it is read.
    using Line = std::array<char, chunk_chars + 2>;
    using Text = std::array<Line, max_lines>;

    // How far opening got. The help file stays open when only its index
    // failed: topics are then found by a scan of it.
    enum class Opening { opened, not_found, cannot_open, cannot_build_index, cannot_open_index };
    // Makes the index at the path given when it is missing or stale; true
    // when one is there. The viewer's says that it is at work.
    using BuildIndex = std::function<bool(const char* index)>;

    HelpFile();
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    // The file looked up for `name`: "TAVO" gives TAVO.HLP.
    static std::string file_name_for(const char* name);

    // Closes what was open, then finds the help file in the working
    // directory or the program's data directory with no regard to case,
    // opens it and opens an index that is up to date with it.
    Opening open(const char* name, const BuildIndex& build);
    void close();

    // Writes the index of the open help file to `index` whole. Programs
    // started together each find the index missing: the one whose temporary
    // is taken, or whose commit another's has beaten, uses the index the
    // other made. False when there is still none.
    bool write_index(const char* index);

    // The byte offset of the topic's first text line, -1 when no marker has
    // its number. Taken from the index when the index agrees with the help
    // file, else from a scan of the help file.
    int32_t find(int topic);
    // Reads up to max_lines lines of a topic from the byte offset into
    // `text`, each without its line end; the number of lines read.
    int read(int32_t offset, Text& text);

    bool available() const { return hlp != nullptr; }
    const std::string& help_path() const { return file_name; }
    // Empty while no index is open.
    const std::string& index_path() const { return index_name; }

  private:
    Opening open_index(const std::string& dir, bool installed, int64_t help_mtime,
                       const BuildIndex& build);
    int32_t find_in_index(int topic);
    int32_t scan(int topic);
    bool marker_ends_at(int32_t offset, int topic);

    std::unique_ptr<platform::File> hlp;
    std::unique_ptr<platform::File> hdx;
    std::string file_name;
    std::string index_name;
};
