// Backups of what a dealer could otherwise lose: every image read from or
// written to a radio, and unsaved work when the program is told to end.
// They go, as data files, to $XDG_DATA_HOME/tavo/backups (default
// ~/.local/share/tavo/backups); TAVO_BACKUPS=off turns them off. The program
// never deletes one.
#pragma once

#include "files/file_io.h"
#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

// False when TAVO_BACKUPS is "off" (any case).
bool backups_enabled();

// The backup directory from the environment; empty when neither an absolute
// XDG_DATA_HOME nor an absolute HOME is set.
std::string backup_dir();

// How far a backup got: ok with the file written, off when backups are
// off; the others say where it stopped, with the errno when one is known.
enum class BackedUp { ok, off, no_home, dir_not_made, no_local_time, not_written, no_free_name };
struct Backup : FileResult<BackedUp> {
    std::string path; // the file written; empty when none was
    std::string dir;  // the backup directory, when one was found
};

// Why no backup was written, in upper case, whole ("CANNOT WRITE IN
// /home/ann/.local/share/tavo/backups"); empty when one was or backups are
// off.
std::string describe(const Backup& backup);

// Which radio and which port a backup came through, when they are known.
struct BackupLabel {
    std::string tag;    // the radio's tag (letters, digits, . _ -)
    std::string device; // the port's device, /dev/ttyUSB1
};

// The name of the n-th backup of `kind` taken in the second `stamp`
// (20261231-171002): 20261231-171002-read-FB07-ttyUSB1.ch, then -2.ch and
// on when that is taken. The tag and the device's name are left out when
// not known; the device is named by its path under /dev, a slash as a dash
// (pts-3), any other device by its last component, a character that does
// not belong in a file name as an underscore. Whatever is kept beside a
// backup is named from this too.
std::string backup_file_name(const std::string& stamp, const char* kind, const BackupLabel& label,
                             int n);

// Writes `image` and `split` whole as a new data file in the backup directory
// (made with its parents), named by backup_file_name for the local date and
// time `when`. An existing file is never replaced.
Backup save_backup(std::span<const uint8_t, eeprom_size> image, double split, const char* kind,
                   std::time_t when = std::time(nullptr), const BackupLabel& label = {});

// The record of the line that goes beside a backup: the backup's own name
// with ".wire" in place of ".ch".
std::string wire_record_path(const std::string& backup_path);

// Writes the record of a transfer's line, `text`, as a new file in the
// backup directory: beside `backup` when one was made and that name is
// free, otherwise named as a backup of `kind` on `label` made `when` would
// be. An existing file is never replaced.
Backup save_wire_record(const std::string& text, const std::string& backup, const char* kind,
                        const BackupLabel& label, std::time_t when = std::time(nullptr));

// For the termination hook: keeps the current data as an -unsaved backup
// when they have changes not saved; what was written, or why nothing was.
Backup back_up_unsaved_work(const Document& doc, const Settings& settings);
