#include "screens/files/backup_line.h"

#include "files/backup.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/wire_record.h"
#include "tui/screen.h"

#include <ctime>
#include <string>

namespace {

constexpr const char* message_head = "  BACKUP NOT SAVED: ";
// The message line's last column stays empty: writing it would scroll the line.
constexpr size_t message_room = platform::screen_cols - 1;

// The reason as the line after its head has room for: a directory at its
// end is cut to its tail.
std::string fitted(const std::string& reason, const std::string& dir) {
    const size_t room = message_room - std::char_traits<char>::length(message_head);
    if (reason.size() <= room || dir.empty() || !reason.ends_with(dir)) return reason;
    const std::string head = reason.substr(0, reason.size() - dir.size());
    return head + "..." + dir.substr(dir.size() - (room - head.size() - 3));
}

} // namespace

std::string back_up_image(std::span<const uint8_t, eeprom_size> image, const char* kind,
                          const Document& doc, const Settings& settings) {
    const Backup backup = save_backup(image, doc.hardware.split, kind, std::time(nullptr),
                                      {"", platform::com_device(settings.com_port)});
    platform::note_wire_backup(backup.path);
    const std::string reason = describe(backup);
    if (reason.empty()) return backup.path;
    // Left for the rest of the transfer; the main loop writes its own
    // message line again afterwards.
    zScreenArea line(platform::screen_rows - 1, 0, 1, platform::screen_cols, settings.msg_atr);
    line.rowcol(0, 0);
    line.cleareol();
    line.puts((message_head + fitted(reason, backup.dir)).c_str());
    return "";
}
