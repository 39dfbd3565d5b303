// The text buffer of one typed edit: a value formatted with printf rules, in
// room enough for both the formatted text and the editor's maxlen characters.
#pragma once

#include <vector>

class FieldText {
  public:
    FieldText(int maxlen, const char* format, ...) __attribute__((format(printf, 3, 4)));
    char* data() { return buf_.data(); }

  private:
    std::vector<char> buf_;
};
