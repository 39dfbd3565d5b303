// File, directory, clock, device-error and printer services, with the
// results the program relies on from DOS, on POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// --- files -------------------------------------------------------------------
// "rb" and "wb" move bytes unchanged; "r" and "w" are text mode: a newline is
// written as CR LF and CR LF is read as a newline (a lone CR stays). "ab",
// "a" and the "+" modes work as in C. Positions are offsets of the file's own
// bytes, in text mode too: a CR LF read as one newline counts two.
//
// "lpt1" and "lpt2" (any case) open the printers for writing, in the mode
// given: TAVO_LPT1 and TAVO_LPT2 name a device (default /dev/lp0, /dev/lp1),
// an existing regular file, which is emptied and written (how a report is
// captured), or, after a leading '|', a command whose words are split at
// blanks and run without a shell, with the report on its standard input and
// its own output discarded. Closing waits for the command and fails when it
// exits with a status other than 0. Nothing is created in place of a
// missing device.
//
// Nothing is opened in a way that can block: a name opened for reading
// ("r", "rb", "r+") is used only when it is a regular file, and otherwise
// fails with errno EISDIR (a directory) or EINVAL (a FIFO, a device, a
// socket). "wbx" and "wx" create a new file and fail when anything, a link
// included, already has the name.
//
// A device error (see set_device_error_handler) is offered to the handler
// before an operation fails.
class File {
  public:
    ~File(); // closes
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static std::unique_ptr<File> open(const char* name, const char* mode);

    // Whole records: the count of complete items moved. The end-of-file
    // indicator is set by the read that meets the end.
    size_t read(void* buffer, size_t size, size_t count);
    size_t write(const void* buffer, size_t size, size_t count);
    // Reads one line of at most n - 1 characters, keeping the newline, like fgets.
    char* gets(char* buffer, int n);
    int puts(const char* text); // like fputs: >= 0 on success
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int seek(long offset, int whence); // 0 on success
    long tell();
    bool eof() const;
    bool error() const;
    bool flush(); // writes out what is buffered; true on success
    bool close(); // true when everything reached the file (written to disk)
    // Why a printer's write or close failed, for a person ("lp: exited with
    // status 3"); empty when nothing failed or the file is no printer.
    std::string failure() const;

    struct Impl;

  private:
    friend class WholeFile;
    explicit File(std::unique_ptr<Impl> impl);
    int descriptor() const;
    std::unique_ptr<Impl> impl_;
};

// Reads all of an outside input into `bytes`: the file `name`, or standard
// input for "-". A regular file or a pipe (a FIFO, a shell's `<(...)`) is
// read, at most `limit` bytes of it; anything else (a directory, a device,
// a terminal) is refused without being read, and opening never blocks.
enum class Input { ok, missing, not_file_or_pipe, too_large, failed };
Input read_input(const char* name, size_t limit, std::string& bytes);

// Replaces `target` by `source` in one step (rename). True on success.
bool replace_file(const char* source, const char* target);
bool remove_file(const char* name);
// Modification time in seconds since the epoch; false when the file is missing.
bool file_mtime(const char* name, int64_t& mtime);
// True when a new file can be created in the directory.
bool directory_writable(const char* dir);

// --- find first / next ---------------------------------------------------------
enum : uint8_t {
    attr_readonly = 0x01,
    attr_hidden = 0x02,
    attr_system = 0x04,
    attr_directory = 0x10,
    attr_archive = 0x20
};

struct FindData {
    std::string name; // as stored; may be longer than 8.3
    uint8_t attrib = 0;
    uint16_t wr_time = 0; // hours << 11 | minutes << 5 | seconds / 2
    uint16_t wr_date = 0; // (year - 1980) << 9 | month << 5 | day
    uint32_t size = 0;
};

// Walks a directory for names matching a DOS pattern ("*.*", "*.ch", "A?C"),
// case-insensitively. Ordinary files always match; directories and hidden
// entries (a leading dot, other than "." and "..") only when their bits are
// in the mask. "." is never found; ".." is found as a directory except in
// "/". Only directories and regular files are listed, ".." first and the
// rest in name order. Sizes above 32 bits read as 0xFFFFFFFF; times before
// 1980 as 1 January 1980.
//
// A search into a FoundName finds the names and kinds only, for directories
// too long to look at whole: no look at each file (add_details gives a kept
// entry its size and time), ".." first and the rest in the directory's own
// order, read as `next` asks for them, so that the search holds no list of
// its own and copies no name.
struct FoundName {
    std::string_view name; // valid until the search goes on or ends
    uint8_t attrib = 0;    // the directory and hidden bits only
};

class Finder {
  public:
    Finder();
    ~Finder();
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;
    // The pattern may have a directory part ("sub/*.ch"). False when nothing matches.
    bool first(const char* pattern, uint8_t attrib_mask, FindData& found);
    bool next(FindData& found);
    bool first(const char* pattern, uint8_t attrib_mask, FoundName& found);
    bool next(FoundName& found);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// DOS pattern, no case: `*` any run, `?` one character; "NAME.*" also
// matches "NAME" with no dot. Looked at once, for matching many names.
class NamePattern {
  public:
    explicit NamePattern(std::string pattern);
    bool matches(std::string_view name) const;

  private:
    enum class Kind { everything, tail, general } kind_;
    std::string pattern_;
    std::string tail_; // after a lone leading star
    std::string stem_; // before the ".*" that ends the pattern
};

// Fills in the size, the time and the read-only bit of an entry found by
// name only; `path` names it. False when it is gone or no longer of
// the kind it was found as.
bool add_details(const char* path, FindData& found);

// --- directories -------------------------------------------------------------
bool get_cwd(std::string& path);  // absolute path
int change_dir(const char* path); // 0 on success, -1 on failure

// --- process clock -------------------------------------------------------------
// Hundredths of a second since the program started, from the time of day;
// one day (8,640,000) is added when the difference would be negative.
int32_t process_clock();
void reset_process_clock(); // start counting from now

// --- device errors ---------------------------------------------------------------
// A file, directory or printer operation failing with EROFS (write
// protected), ENXIO, ENODEV or ENOMEDIUM (not ready) or EIO (read fault,
// write fault, or general failure for other operations), and any failure
// to open or write a printer (not ready, write fault, out of paper for
// ENOSPC), calls the handler before it fails. Other errors (ENOENT, EACCES,
// ENOSPC on a disk...) simply fail. There are no drive letters on this
// system, so the handler always gets drive 0; AX has bit 15 set for a
// printer and bit 8 for a write, as DOS passes them.
// DOS critical-error codes.
enum : int {
    dos_write_protected = 0,
    dos_not_ready = 2,
    dos_read_fault = 11,
    dos_write_fault = 10,
    dos_general_failure = 12,
    dos_out_of_paper = 9
};
enum : int { answer_retry = 1, answer_fail = 3 };
// handler(drive letter or 0 for a character device, AX, error code, reason)
// -> answer. The reason names the printer and what it did, for the message
// line ("/dev/lp0: no such device"); empty when there is none.
using DeviceErrorHandler = int (*)(int drive, int ax, int code, const char* reason);
void set_device_error_handler(DeviceErrorHandler handler); // nullptr: errors simply fail
DeviceErrorHandler device_error_handler();

// --- test seam ----------------------------------------------------------------
// Makes the next `times` operations of a kind fail with `err` (an errno
// value), optionally only on names containing `name_part` (the name given to
// File::open, either name of a rename, the directory of a search). The
// failure takes the path a real one takes, handler included. `open` counts
// opening a directory for Finder::first; `close` is the final step of
// File::close, where written data are committed to the disk.
enum class FileOp { open, read, write, close, rename, remove };
void inject_failure(FileOp op, int err, int times = 1, const char* name_part = "");
void clear_injected_failures();

} // namespace platform
