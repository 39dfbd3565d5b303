/*
 * Turns CSV text into records, and a single value back into a CSV field. read_csv walks the text
 * once with one index: its outer loop stands at the start of a line, and its inner loop consumes
 * one record, which may span several lines. Both find line breaks through line_end, so CR LF
 * counts as one line inside and outside quotes.
 */
#include "files/csv.h"

#include <algorithm>

namespace {
constexpr std::string_view bom = "\xEF\xBB\xBF";

// The length of the line end at `i`: LF, CR LF or CR alone; 0 for none.
size_t line_end(std::string_view text, size_t i) {
    if (i >= text.size()) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}
} // namespace

std::vector<CsvRecord> read_csv(std::string_view text, int& error_line) {
    error_line = 0;
    if (text.starts_with(bom)) text.remove_prefix(bom.size());
    std::vector<CsvRecord> records;
    size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        // At the start of a line: skip a comment or a blank line whole.
        if (text[i] == '#' || line_end(text, i) > 0) {
            // With no line break ahead find_first_of gives npos, which min turns into the end of
            // the text, so the outer loop stops.
            const size_t end = std::min(text.find_first_of("\r\n", i), text.size());
            i = end + line_end(text, end);
            ++line;
            continue;
        }
        CsvRecord record;
        record.line = line;
        std::string field;
        bool quoted = false;
        for (;;) {
            if (i == text.size()) {
                if (quoted) {
                    error_line = record.line;
                    return {};
                }
                // The last record needs no line break: "a," at the end gives "a" and an empty
                // field.
                record.fields.push_back(field);
                break;
            }
            if (const size_t end = line_end(text, i); end > 0) {
                // Counted inside quotes too, so later records get their true line; record.line
                // keeps the start.
                ++line;
                if (quoted) {
                    field += text.substr(i, end);
                    i += end;
                    continue;
                }
                i += end;
                record.fields.push_back(field);
                break;
            }
            const char c = text[i++];
            if (quoted) {
                // `i` is already past `c`, so text[i] is the character after the quote.
                if (c == '"' && i < text.size() && text[i] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                record.fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::string csv_field(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        // Doubles each inner quote: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}
