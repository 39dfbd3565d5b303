/*
 * Turns the moments of a transfer into ledger records: a begun record at the start, the image and
 * backup path held when the image crosses, and a result built from the begun record at the end.
 * The callbacks from watch() capture this object, so it must outlive the watch, and the settings
 * it refers to must outlive it.
 */
#include "app/transfer_ledger.h"

#include "platform/console.h"
#include "platform/serial.h"

#include <algorithm>
#include <cctype>

ScreenLedger::ScreenLedger(const Settings& settings, const char* action, const std::string& file)
    : settings_(settings) {
    label_.program = "tavo";
    label_.version = TAVO_VERSION;
    label_.device = platform::com_device(settings.com_port);
    label_.action = action;
    label_.file = file;
}

TransferWatch ScreenLedger::watch(BackUp back_up) {
    TransferWatch w;
    w.starting = [this] { starting(); };
    w.crossed = [this, back_up](std::span<const uint8_t, eeprom_size> image) {
        // Copied because the result record needs the bytes after this callback's span may be gone.
        image_.assign(image.begin(), image.end());
        if (back_up) backup_ = back_up(image);
    };
    w.ended = [this](const std::string& failure) { ended(failure); };
    return w;
}

void ScreenLedger::failed(const std::string& why) {
    std::string upper = why;
    for (char& c : upper)
        c = char(std::toupper(uint8_t(c)));
    // The head and the cause always show; the path gives way at its front.
    const std::string head = "LEDGER NOT WRITTEN: ", tail = ": " + upper;
    constexpr size_t room = platform::screen_cols - 3; // the indent and the last column
    std::string path = path_;
    if (head.size() + path.size() + tail.size() > room) {
        // The test comes before the subtraction because size_t would wrap below zero. With room
        // 77, the 20-character head and an 11-character tail, the last 43 characters of the path
        // stay behind the dots; with no room left, just the dots do.
        const size_t left =
            room > head.size() + tail.size() + 3 ? room - head.size() - tail.size() - 3 : 0;
        path = "..." + path.substr(path.size() - std::min(left, path.size()));
    }
    failure_ = head + path + tail;
    // The line shown before goes first, putting back what it covered.
    shown_.reset();
    shown_ = std::make_unique<zReasonLine>(failure_, settings_.msg_atr);
}

void ScreenLedger::starting() {
    const LedgerPlace place = ledger_place();
    if (place.off) return;
    path_ = place.path;
    std::string why = "no home directory to keep it in";
    if (!path_.empty()) ledger_ = Ledger::open(path_, why, place.is_default);
    if (!ledger_) return failed(why);
    begun_ = begun_record(label_);
    if (why = ledger_->append(begun_); !why.empty()) return failed(why);
    // Set after the append succeeds, so ended() writes no result without its begun record.
    begun_open_ = true;
}

void ScreenLedger::ended(const std::string& failure) {
    if (!begun_open_) return;
    // Cleared first, so a second call adds no second result.
    begun_open_ = false;
    Record result = result_record(begun_);
    result.outcome = failure.empty() ? outcome_done : outcome_failed;
    result.reason = failure;
    result.image = image_;
    result.backup = backup_;
    if (const std::string why = ledger_->append(result); !why.empty()) failed(why);
}
