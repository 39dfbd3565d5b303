// The help file (TAVO.HLP), divided into numbered topics, and its index
// (TAVO.HDX) of where each topic starts, without a screen.
//
// A topic begins with a marker line: a backslash and the topic number. Its
// text runs to the next line that begins with a backslash or to the end of
// the file. The index has one "%d, %ld" line per marker: the topic number and
// the byte offset of the line after the marker.
#pragma once

#include "platform/dos.h"
#include "platform/whole_file.h"

#include <string>

// A longer line of the help file continues as a further line.
inline constexpr int help_chunk_chars = 59;

// A decimal number as the C library reads one: blanks, a sign, digits up to
// the first other character. False when there are no digits; `p` then stays.
bool parse_help_number(const char*& p, long& value);
// The topic number of a marker, from the characters after the backslash;
// no digits give topic 0.
int marker_topic(const char* after_backslash);
// The next line of the help file, help_chunk_chars at most, into `buffer`
// of help_chunk_chars + 1; nullptr at the end.
char* read_help_chunk(platform::File& f, char* buffer);

// Writes the index of the help file `help_file` to `index_name` whole: aside
// first and renamed into place. True when written; false with errno EEXIST
// when another writer holds the temporary or took it over before the commit
// (see platform::WholeFile). The build makes the index an installed program
// ships with this too.
bool write_help_index(platform::File& help_file, const char* index_name,
                      platform::AtTemporary at_temporary = platform::AtTemporary::remove);

// Where the index goes when the help file's directory will not take it:
// $XDG_CACHE_HOME/tavo, else ~/.cache/tavo; empty when neither an absolute
// XDG_CACHE_HOME nor an absolute HOME is set.
std::string help_cache_dir();
