#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FileNames : public ::testing::Test {
  protected:
    ~FileNames() override { platform::set_names_are_utf8(false); }
};

TEST_F(FileNames, UtfEightNamesAreShownAsTheirCharacters) {
    platform::set_names_are_utf8(true);
    const struct {
        std::string name, shown;
    } cases[] = {
        {"caf\xC3\xA9.ch", "caf\x82.ch"},
        {"\xC3\x84rger.ch", "\x8E"
                            "rger.ch"},
        {"\xE2\x82\xAC"
         "uro.ch",
         "?uro.ch"}, // the euro sign: not in the page
        {"a\x01"
         "b.ch",
         "a?b.ch"},                             // a control shows no picture
        {"caf\xE9.ch", "caf\xE9.ch"},           // Latin-1: bytes as they are
        {"\xC0\xAF.ch", "\xC0\xAF.ch"},         // overlong: no UTF-8
        {"\xED\xA0\x80.ch", "\xED\xA0\x80.ch"}, // a surrogate: no UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::name_for_screen(c.name), c.shown);
    }
    EXPECT_EQ(platform::name_from_screen("n\x82\x8E.ch"), "n\xC3\xA9\xC3\x84.ch");
}

TEST_F(FileNames, WithoutUtfEightNamesAreBytes) {
    platform::set_names_are_utf8(false);
    EXPECT_EQ(platform::name_for_screen("caf\xC3\xA9.ch"), "caf\xC3\xA9.ch");
    EXPECT_EQ(platform::name_from_screen("caf\x82.ch"), "caf\x82.ch");
}

} // namespace
