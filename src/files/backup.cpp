#include "files/backup.h"

#include "files/files.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/dos.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Names tried for one kind in one second before giving up.
constexpr int most_per_second = 999;

std::string name_for(const std::string& dir, const char* stamp, const char* kind, int n) {
    std::string name = dir + "/" + stamp + "-" + kind;
    if (n > 1) name += "-" + std::to_string(n);
    return name + ".ch";
}

} // namespace

bool backups_enabled() {
    const char* value = std::getenv("TAVO_BACKUPS");
    if (!value) return true;
    const std::string_view off = "off";
    std::string_view v = value;
    return !std::equal(v.begin(), v.end(), off.begin(), off.end(),
                       [](char a, char b) { return std::tolower(uint8_t(a)) == b; });
}

std::string backup_dir() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME or HOME does not count, so the place never
    // depends on the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return "";
    return (base / "tavo" / "backups").lexically_normal().string();
}

Backup save_backup(std::span<const uint8_t, eeprom_size> image, double split, const char* kind,
                   std::time_t when) {
    if (!backups_enabled()) return {{BackedUp::off}, "", ""};
    const std::string dir = backup_dir();
    if (dir.empty()) return {{BackedUp::no_home}, "", ""};

    std::error_code made, looked;
    std::filesystem::create_directories(dir, made);
    if (!std::filesystem::is_directory(dir, looked))
        return {{BackedUp::dir_not_made, made ? made.value() : looked.value()}, "", dir};

    const std::tm* local = std::localtime(&when);
    if (!local) return {{BackedUp::no_local_time}, "", dir};
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);

    for (int n = 1; n <= most_per_second; ++n) {
        const std::string name = name_for(dir, stamp, kind, n);
        // Created only when the name is free, the file holds the name until
        // the written one is renamed over it; another program running at the
        // same moment cannot take it.
        errno = 0;
        std::FILE* claim = std::fopen(name.c_str(), "wbx");
        if (!claim) {
            if (errno == EEXIST) continue;
            return {{BackedUp::not_written, errno}, "", dir};
        }
        std::fclose(claim);
        if (const WriteResult written = write_data_file(name.c_str(), image, split);
            !written.ok()) {
            platform::remove_file(name.c_str());
            return {{BackedUp::not_written, written.error}, "", dir};
        }
        return {{BackedUp::ok}, name, dir};
    }
    return {{BackedUp::no_free_name}, "", dir};
}

std::string describe(const Backup& backup) {
    switch (backup.step) {
    case BackedUp::ok:
    case BackedUp::off:
        return "";
    case BackedUp::no_home:
        return "NO HOME DIRECTORY";
    case BackedUp::dir_not_made:
        return "CANNOT CREATE " + backup.dir;
    case BackedUp::no_local_time:
        return "NO LOCAL TIME";
    case BackedUp::not_written:
        return "CANNOT WRITE IN " + backup.dir;
    case BackedUp::no_free_name:
        break;
    }
    return "NO FREE NAME IN " + backup.dir;
}

Backup back_up_unsaved_work(const Document& doc, const Settings& settings) {
    if (!doc.data_edited) return {};
    std::array<uint8_t, eeprom_size> image;
    image = doc.format(doc.curr_file, settings.privilege);
    return save_backup(image, doc.hardware.split, "unsaved");
}
