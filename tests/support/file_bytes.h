// A file's bytes, read and written whole, for tests.
#pragma once

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace test {

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lines as a DOS text file holds them, each ended by CR LF.
inline std::string dos_lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

} // namespace test
