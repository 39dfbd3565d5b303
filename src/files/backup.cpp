/*
 * Writes radio images and line records as new files in the backup directory, and tells in a Backup
 * how far each attempt got. save_backup and save_wire_record take the directory and the time stamp
 * from backup_place, then try numbered names until one can be created; back_up_unsaved_work
 * formats the document and hands it to save_backup. Nothing is kept between calls: the switch, the
 * directory and the free name are looked up anew each time.
 */
#include "files/backup.h"

#include "files/files.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/data_home.h"
#include "platform/dos.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

// Names tried for one kind in one second before giving up.
constexpr int most_per_second = 999;

// The device as a part of a file name.
std::string device_part(const std::string& device) {
    constexpr std::string_view dev = "/dev/";
    // "/dev/pts/3" gives "pts/3" and "/tmp/x/port" gives "port". Without a slash find_last_of
    // gives npos, and npos + 1 is 0, so the whole name is taken.
    std::string name = device.starts_with(dev) ? device.substr(dev.size())
                                               : device.substr(device.find_last_of('/') + 1);
    for (char& c : name) {
        if (c == '/') c = '-';
        // The test against 0x80 keeps out letters that a locale may add; each byte of a UTF-8
        // letter becomes an underscore.
        const bool kept = std::isalnum(uint8_t(c)) && uint8_t(c) < 0x80;
        if (!kept && c != '.' && c != '_' && c != '-') c = '_';
    }
    constexpr size_t longest = 32;
    // The end is kept, because the number that tells two ports apart usually stands there.
    if (name.size() > longest) name = name.substr(name.size() - longest);
    return name;
}

// Creates `name` with `text`, only when the name is free. 0, EEXIST or the errno.
int write_new_file(const std::string& name, const std::string& text) {
    errno = 0;
    // The "x" makes fopen fail with EEXIST when the name exists, so testing and creating are one
    // step.
    std::FILE* f = std::fopen(name.c_str(), "wbx");
    if (!f) return errno;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Taken before fclose, which may change errno. fclose has to succeed too, since buffered text
    // may reach the disk only then.
    const int err = errno;
    if (std::fclose(f) == 0 && written) return 0;
    // A partly written file is removed, so it neither passes for a record nor holds the name.
    platform::remove_file(name.c_str());
    // 0 would tell the callers that the file was written, so an unknown cause becomes EIO.
    return err ? err : EIO;
}

} // namespace

bool backups_enabled() {
    const char* value = std::getenv("TAVO_BACKUPS");
    if (!value) return true;
    const std::string_view off = "off";
    std::string_view v = value;
    // With both ends given, std::equal also compares the lengths: "OFF" turns backups off,
    // "offline" does not.
    return !std::equal(v.begin(), v.end(), off.begin(), off.end(),
                       [](char a, char b) { return std::tolower(uint8_t(a)) == b; });
}

std::string backup_dir() {
    const std::string home = platform::data_home();
    // Without a home the result stays empty, so that "/backups" at the root is not used by
    // mistake.
    return home.empty() ? "" : home + "/backups";
}

std::string backup_file_name(const std::string& stamp, const char* kind, const BackupLabel& label,
                             int n) {
    std::string name = stamp + "-" + kind;
    // The tag goes in as the caller gives it; only the device is cleaned here. The third
    // unlabelled "unsaved" backup of a second ends in "-unsaved-3.ch".
    if (!label.tag.empty()) name += "-" + label.tag;
    if (const std::string device = device_part(label.device); !device.empty()) name += "-" + device;
    if (n > 1) name += "-" + std::to_string(n);
    return name + ".ch";
}

namespace {

// The backup directory, made with its parents, and the second `when` as a
// name's stamp; or why there is none (a Backup that failed).
struct Place {
    // When this is set the callers return it as it is; `stamp` is filled only when it is not.
    std::optional<Backup> failed;
    std::string dir;
    std::string stamp;
};

Place backup_place(std::time_t when) {
    const std::string dir = backup_dir();
    if (dir.empty()) return {Backup{{BackedUp::no_home}, "", ""}, "", ""};
    std::error_code made, looked;
    std::filesystem::create_directories(dir, made);
    // What counts is that the directory is there afterwards, whoever made it. The error of the
    // creation is preferred to that of the look, as it tells more about the cause.
    if (!std::filesystem::is_directory(dir, looked))
        return {Backup{{BackedUp::dir_not_made, made ? made.value() : looked.value()}, "", dir},
                dir, ""};
    std::tm local{};
    if (!localtime_r(&when, &local)) return {Backup{{BackedUp::no_local_time}, "", dir}, dir, ""};
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return {std::nullopt, dir, stamp};
}

} // namespace

Backup save_backup(std::span<const uint8_t, eeprom_size> image, double split, const char* kind,
                   std::time_t when, const BackupLabel& label) {
    if (!backups_enabled()) return {{BackedUp::off}, "", ""};
    const Place place = backup_place(when);
    if (place.failed) return *place.failed;
    const std::string& dir = place.dir;

    for (int n = 1; n <= most_per_second; ++n) {
        const std::string name = dir + "/" + backup_file_name(place.stamp, kind, label, n);
        // Created only when the name is free, the file holds the name until
        // the written one is renamed over it; another program running at the
        // same moment cannot take it.
        errno = 0;
        std::FILE* claim = std::fopen(name.c_str(), "wbx");
        if (!claim) {
            // Only a taken name is worth another number; any other error ends the attempt and is
            // reported.
            if (errno == EEXIST) continue;
            return {{BackedUp::not_written, errno}, "", dir};
        }
        std::fclose(claim);
        if (const WriteResult written = write_data_file(name.c_str(), image, split);
            !written.ok()) {
            // Removes the claimed name, so that a failed backup leaves no empty file behind.
            platform::remove_file(name.c_str());
            return {{BackedUp::not_written, written.error}, "", dir};
        }
        return {{BackedUp::ok}, name, dir};
    }
    return {{BackedUp::no_free_name}, "", dir};
}

std::string wire_record_path(const std::string& backup_path) {
    const std::string ext = ".ch";
    const std::string base = backup_path.ends_with(ext)
                                 ? backup_path.substr(0, backup_path.size() - ext.size())
                                 : backup_path;
    return base + ".wire";
}

Backup save_wire_record(const std::string& text, const std::string& backup, const char* kind,
                        const BackupLabel& label, std::time_t when) {
    if (!backups_enabled()) return {{BackedUp::off}, "", ""};
    // The name beside the backup is tried first. If it is taken, the code below looks for a
    // numbered one; any other error ends the attempt here.
    if (!backup.empty()) {
        const std::string name = wire_record_path(backup);
        const int err = write_new_file(name, text);
        if (err == 0) return {{BackedUp::ok}, name, backup_dir()};
        if (err != EEXIST) return {{BackedUp::not_written, err}, "", backup_dir()};
    }
    const Place place = backup_place(when);
    if (place.failed) return *place.failed;
    const std::string& dir = place.dir;
    for (int n = 1; n <= most_per_second; ++n) {
        const std::string name =
            wire_record_path(dir + "/" + backup_file_name(place.stamp, kind, label, n));
        // The number counts on until the .wire name is free, whether or not a .ch file of that
        // number exists.
        const int err = write_new_file(name, text);
        if (err == EEXIST) continue;
        if (err) return {{BackedUp::not_written, err}, "", dir};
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
    // Without unsaved edits no file is written and the Backup returned has an empty path.
    if (!doc.data_edited) return {};
    std::array<uint8_t, eeprom_size> image;
    image = doc.format(doc.curr_file, settings.privilege);
    // The time defaults to now and the label to none, as this copy came through no port.
    return save_backup(image, doc.hardware.split, "unsaved");
}
