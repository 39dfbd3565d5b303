/*
 * Formats one status line a lane and keeps a block of such lines current on a terminal by ANSI
 * escape sequences. shown_ holds what is on the screen, and the cursor is expected to rest on the
 * line just below it. draw, wipe and answered count upwards from there, so other text may be
 * written only after a wipe.
 */
#include "cli/fleet_live.h"

#include "text/printable.h"

#include <cstdio>

namespace {

// At most `width` bytes, never cutting a UTF-8 character in two.
std::string clipped(std::string text, size_t width) {
    if (text.size() <= width) return text;
    size_t end = width;
    // Bytes of the form 10xxxxxx continue a character. With width 15 and a two-byte character at
    // 14 and 15, end steps back to 14 and the whole character is dropped.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// The last `width` bytes at most, where a long device's name tells it apart.
std::string tail(const std::string& text, size_t width) {
    if (text.size() <= width) return text;
    size_t from = text.size() - width;
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
        ++from;
    return text.substr(from);
}

} // namespace

std::string live_line(int lane, const std::string& device, const std::string& tag,
                      const char* stage, int bytes, int of_bytes, const std::string& last) {
    constexpr int cells = 10;
    std::string bar(cells, '.');
    // 32 of 64 bytes gives 32 * 10 / 64 = 5 marks; a total of 0 leaves the bar empty.
    for (int i = 0; of_bytes > 0 && i < bytes * cells / of_bytes && i < cells; ++i)
        bar[size_t(i)] = '#';
    const std::string dev = tail(printable(device), 18);
    const std::string name = tag.empty() ? "-" : clipped(printable(tag), 15);
    char line[160];
    std::snprintf(line, sizeof line, "lane %-2d %-18s %-15s %-8s [%s] %2d/%d %s", lane,
                  dev.c_str(), name.c_str(), stage, bar.c_str(), bytes, of_bytes,
                  last.empty() ? "-" : clipped(printable(last), 8).c_str());
    return line;
}

void LiveLines::draw(const std::vector<std::string>& lines) {
    if (!drawn_) return;
    // With another number of lines the upward count would be off; wipe empties shown_, so the
    // whole block is written afresh.
    if (lines.size() != shown_.size()) wipe();
    size_t first = 0;
    while (first < shown_.size() && shown_[first] == lines[first])
        ++first;
    if (first == lines.size()) return;
    if (!shown_.empty()) err_ << "\033[" << shown_.size() - first << "A";
    for (size_t i = first; i < lines.size(); ++i)
        err_ << "\r\033[K" << lines[i] << "\n";
    err_ << std::flush;
    shown_ = lines;
}

void LiveLines::wipe() {
    if (shown_.empty()) return;
    err_ << "\033[" << shown_.size() << "A\r\033[J" << std::flush;
    shown_.clear();
}

void LiveLines::answered(const std::string& line) {
    if (!drawn_ || !echoed_ || shown_.empty()) return;
    // One line more than the block, because the Enter of the typed answer has moved the cursor
    // down by one.
    err_ << "\033[" << shown_.size() + 1 << "A\r\033[J" << printable(line) << "\n"
         << std::flush;
    shown_.clear();
}
