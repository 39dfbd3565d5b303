// Comma-separated values as spreadsheets and other programming tools write
// them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    int line = 0; // where the record starts, counting from 1
    std::vector<std::string> fields;
};

// Splits `text` into records: fields between commas, a field in double
// quotes may hold commas, line breaks and "" for a quote; lines end in LF,
// CR LF or CR alone. A UTF-8 byte-order mark at the start is dropped; blank
// lines and lines whose first character is '#' are skipped. A quote left
// open is an error: `error_line` is then the line of the record it is in,
// and the records are empty.
std::vector<CsvRecord> read_csv(std::string_view text, int& error_line);

// `field` as one CSV field: in quotes when it holds a comma, a quote or a
// line break.
std::string csv_field(std::string_view field);
