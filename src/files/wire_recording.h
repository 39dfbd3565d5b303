// The record of the line kept for every transfer, beside its backup: while
// one of these lives, the serial port in use is watched by a recorder, and
// each transfer's record goes to the backup directory as its port closes.
// With backups off (TAVO_BACKUPS=off) nothing is recorded.
#pragma once

#include "files/backup.h"
#include "platform/wire_record.h"

#include <functional>
#include <memory>
#include <string>

class WireRecording {
  public:
    // `failed` is told when a record could not be written, with the reason.
    explicit WireRecording(std::function<void(const std::string& why)> failed = nullptr);
    ~WireRecording(); // the port as it was before
    WireRecording(const WireRecording&) = delete;
    WireRecording& operator=(const WireRecording&) = delete;

    // The file of the last record written; empty before any.
    const std::string& last_path() const { return last_path_; }

  private:
    platform::SerialPort* previous_ = nullptr;
    std::unique_ptr<platform::WireRecorder> recorder_;
    std::function<void(const std::string&)> failed_;
    std::string last_path_;
};
