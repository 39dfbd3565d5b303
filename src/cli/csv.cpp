/*
 * Reads CSV text into records and quotes single fields for writing. The reader goes through the
 * text once, character by character, with one flag telling whether it is inside quotes, where
 * commas and line ends are plain data.
 */
#include "cli/csv.h"

namespace {
// The UTF-8 byte order mark; left in place it would join the first field or hide a leading comment
// sign.
constexpr std::string_view bom = "\xEF\xBB\xBF";
} // namespace

std::vector<CsvRecord> read_csv(std::string_view text, int& error_line) {
    error_line = 0;
    if (text.starts_with(bom)) text.remove_prefix(bom.size());
    std::vector<CsvRecord> records;
    size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        // At the start of a line: skip a comment or a blank line whole.
        if (text[i] == '#' || text[i] == '\n' || text.substr(i).starts_with("\r\n")) {
            const size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end + 1;
            ++line;
            continue;
        }
        CsvRecord record;
        // The line where the record starts; quoted line ends move the counter on but not this.
        record.line = line;
        std::string field;
        bool quoted = false;
        for (;;) {
            // The end of the text closes the last record as a line end would, so "a," gives two
            // fields, the second empty. Inside quotes it is an error, and no records are returned.
            if (i == text.size()) {
                if (quoted) {
                    error_line = record.line;
                    return {};
                }
                record.fields.push_back(field);
                break;
            }
            const char c = text[i++];
            if (quoted) {
                // A doubled quote stands for one: "a""b" reads as a"b.
                if (c == '"' && i < text.size() && text[i] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    if (c == '\n') ++line;
                    field += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                record.fields.push_back(field);
                field.clear();
            } else if (c == '\n' || (c == '\r' && i < text.size() && text[i] == '\n')) {
                if (c == '\r') ++i;
                ++line;
                record.fields.push_back(field);
                break;
            } else {
                field += c;
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Quotes a field just when it holds a comma, a quote or a line end, doubling inner quotes so that
// read_csv() restores them.
std::string csv_field(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}
