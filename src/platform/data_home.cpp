#include "platform/data_home.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

std::string data_home() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return "";
    return (base / "tavo").lexically_normal().string();
}

} // namespace platform
