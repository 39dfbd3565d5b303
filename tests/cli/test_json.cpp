/*
 * Checks how bytes that may not be valid UTF-8 become JSON text. As a field, put_text replaces
 * invalid bytes and adds their hex beside it; in an array, json_text can only replace. Field cases
 * are written as one line, then parsed back and compared.
 */
#include "cli/json.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct TextCase {
    std::string bytes;
    std::string shown;
    std::string hex; // empty: no companion field
};

class JsonText : public testing::TestWithParam<TextCase> {};

// Whatever the bytes, the line parses, the text reads back as valid UTF-8
// and the exact bytes are there when they could not be kept.
TEST_P(JsonText, WritesValidJsonWithTheExactBytesBeside) {
    const TextCase& c = GetParam();
    Json obj;
    put_text(obj, "file", c.bytes);
    std::ostringstream out;
    write_json_line(out, obj);
    const std::string line = out.str();
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    // Without the cast a byte such as 0xC3 would be negative where char is signed and fail the
    // check.
    for (const char ch : line.substr(0, line.size() - 1))
        EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line;

    const Json back = Json::parse(line);
    EXPECT_EQ(back["file"].get<std::string>(), c.shown);
    if (c.hex.empty())
        EXPECT_FALSE(back.contains("file_hex"));
    else
        EXPECT_EQ(back["file_hex"].get<std::string>(), c.hex);
}

// In the bad name, 0xFF and 0xC3 each become U+FFFD: 0xC3 opens a pair but a dot follows. The NUL
// case gives its length, or the string would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonText,
    testing::Values(TextCase{"plan.ch", "plan.ch", ""},
                    TextCase{"caf\xC3\xA9.ch", "caf\xC3\xA9.ch", ""},
                    TextCase{"a\x1b]0;X\x07.ch", "a\x1b]0;X\x07.ch", ""},
                    TextCase{"bad\xFF\xC3.ch", "bad\xEF\xBF\xBD\xEF\xBF\xBD.ch",
                             "626164ffc32e6368"},
                    TextCase{std::string("nul\0x", 5), std::string("nul\0x", 5), ""}));

TEST(JsonText, InsideAnArrayReplacesInvalidBytes) {
    Json list = Json::array();
    list.push_back(json_text("ok"));
    list.push_back(json_text("\x80"));
    EXPECT_EQ(list.dump(), "[\"ok\",\"\xEF\xBF\xBD\"]");
}

} // namespace
