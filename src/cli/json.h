// Machine-readable output of the commands (--json): nlohmann's json, with
// text from outside (file names, devices, CSV cells) put in so that the
// output is valid JSON whatever bytes the text held.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

// obj[key] = the bytes as a JSON string. Valid UTF-8 goes in as it is (the
// writer escapes the controls); a byte that starts no well-formed character
// becomes U+FFFD, and then obj[key + "_hex"] holds every byte of the text
// in lower-case hexadecimal, so that the exact name can still be had.
void put_text(Json& obj, const std::string& key, std::string_view bytes);

// The text as a JSON string, invalid UTF-8 replaced by U+FFFD (for values
// inside arrays, where no companion field can stand).
Json json_text(std::string_view bytes);

// The bytes in lower-case hexadecimal, as the _hex fields hold them.
std::string hex_text(std::string_view bytes);

// One object on one line, as every --json command writes them.
void write_json_line(std::ostream& out, const Json& obj);
