// The full screen's records of its RADIO transfers in the ledger. The
// transfer goes on whatever becomes of them: when the ledger cannot be
// written, the message line says so and why.
#pragma once

#include "ledger/ledger.h"
#include "ledger/transfer_records.h"
#include "link/port.h"
#include "model/image.h"
#include "model/settings.h"
#include "tui/reason_line.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class ScreenLedger {
  public:
    // Keeps the image that crossed and answers its backup's path.
    using BackUp = std::function<std::string(std::span<const uint8_t, eeprom_size> image)>;

    // A transfer of `action` on the settings' port, of the data file `file`.
    ScreenLedger(const Settings& settings, const char* action, const std::string& file);

    // The watch to hand the transfer: the begun record as it starts, the
    // backup as the image crosses, the result as it ends.
    TransferWatch watch(BackUp back_up);

    // Why the ledger could not be written, for the message line; empty when
    // it was, or is off.
    const std::string& failure() const { return failure_; }

  private:
    void starting();
    void ended(const std::string& failure);
    void failed(const std::string& why);

    const Settings& settings_;
    TransferLabel label_;
    std::string path_;
    std::unique_ptr<Ledger> ledger_;
    Record begun_;
    bool begun_open_ = false;
    std::vector<uint8_t> image_;
    std::string backup_;
    std::string failure_;
    std::unique_ptr<zReasonLine> shown_; // until the transfer's boxes are gone
};
