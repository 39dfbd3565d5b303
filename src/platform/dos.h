// File, directory, clock, device-error and printer services, with the
// results the program relies on from DOS, on POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// --- files -------------------------------------------------------------------
// "rb" and "wb" move bytes unchanged; "r" and "w" are text mode: a newline is
// written as CR LF and CR LF is read as a newline. "lpt1" and "lpt2" open the
// printers (TAVO_LPT1 / TAVO_LPT2: a device or file path, or "|command").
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
    bool close(); // true when everything reached the file

    struct Impl;

private:
    explicit File(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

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
// in the mask.
class Finder {
public:
    Finder();
    ~Finder();
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;
    // The pattern may have a directory part ("sub/*.ch"). False when nothing matches.
    bool first(const char* pattern, uint8_t attrib_mask, FindData& found);
    bool next(FindData& found);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

bool pattern_matches(const char* pattern, const char* name); // DOS pattern, no case

// --- directories -------------------------------------------------------------
bool get_cwd(std::string& path); // absolute path
int change_dir(const char* path); // 0 on success, -1 on failure

// --- process clock -------------------------------------------------------------
// Hundredths of a second since the program started, from the time of day;
// one day (8,640,000) is added when the difference would be negative.
int32_t process_clock();
void reset_process_clock(); // start counting from now

// --- device errors ---------------------------------------------------------------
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
// handler(drive letter or 0 for a character device, AX, error code) -> answer
using DeviceErrorHandler = int (*)(int drive, int ax, int code);
void set_device_error_handler(DeviceErrorHandler handler); // nullptr: errors simply fail
DeviceErrorHandler device_error_handler();

// --- test seam ----------------------------------------------------------------
// Makes the next `times` operations of a kind fail with `err` (an errno
// value), optionally only on names containing `name_part`.
enum class FileOp { open, read, write, close, rename };
void inject_failure(FileOp op, int err, int times = 1, const char* name_part = "");
void clear_injected_failures();

} // namespace platform
