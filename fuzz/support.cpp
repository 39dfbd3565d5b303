/*
 * Stops a run on a broken property, cuts the fuzzer's bytes into fields and sets up the
 * surroundings of one input. ScratchDir and Session change state of the whole process in their
 * constructors and undo it in their destructors, so each must outlive the code that relies on it.
 * The file functions resolve a relative name against the current directory, which is the scratch
 * one while a ScratchDir lives.
 */
#include "support.h"

#include "platform/console.h"
#include "tui/eq.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

void fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

std::string_view Reader::until(std::string_view separator) {
    const std::string_view all = rest();
    const size_t at = all.find(separator);
    if (at == std::string_view::npos) return all;
    // rest() has moved pos_ to the end, so the unused tail is given back: with 10 bytes left and a
    // one-byte separator at 3, pos_ drops by 6, to just after the separator.
    pos_ -= all.size() - at - separator.size();
    return all.substr(0, at);
}

std::string_view Reader::rest() {
    if (pos_ >= size_) return {};
    const std::string_view all(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return all;
}

ScratchDir::ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tavo-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) fail("no scratch directory");
    // mkdtemp has replaced the X's in templ itself, so the name is right only from here on.
    dir_ = templ;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The scratch directory is left before it is removed, and errors go to a code because a
    // destructor must not throw.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

Session::Session() {
    platform::set_clock(&clock);
    platform::set_console(&screen);
    start_event_queue();
}

Session::~Session() {
    stop_event_queue();
    platform::set_console(nullptr);
    platform::set_clock(nullptr);
}

void write_file(const char* name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) fail("cannot write a scratch file");
}

std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void set_mtime(const char* name, int64_t seconds) {
    namespace fs = std::filesystem;
    const auto when = fs::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(seconds)));
    std::error_code ignored;
    fs::last_write_time(name, when, ignored);
}

} // namespace fuzz
