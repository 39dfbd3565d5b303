#include "platform/data_home.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

std::string data_home() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME or HOME does not count, so the place never
    // depends on the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return "";
    return (base / "tavo").lexically_normal().string();
}

} // namespace platform
