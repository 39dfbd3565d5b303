#include "platform/exe_path.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string executable_path() {
    // readlink does not say whether it cut the name short, so grow the
    // buffer until the answer leaves room to spare.
    for (size_t size = 256; size <= 65536; size *= 2) {
        std::vector<char> buffer(size);
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (size_t(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
    }
    return {};
}

} // namespace platform
