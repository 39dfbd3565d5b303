/*
 * Puts a recorder in place of the current serial port for the object's life and saves each record
 * it hands over.
 */
#include "files/wire_recording.h"

#include "platform/serial.h"

WireRecording::WireRecording(std::function<void(const std::string& why)> failed)
    : failed_(std::move(failed)) {
    if (!backups_enabled()) return;
    previous_ = &platform::serial();
    recorder_ = std::make_unique<platform::WireRecorder>(
        *previous_, [this](const platform::WireRecord& record, const std::string& beside) {
            // A record that sent nothing was a read.
            bool sent = false;
            for (const platform::WireEvent& e : record.events)
                sent = sent || e.kind == platform::WireEvent::tx;
            const Backup written =
                save_wire_record(platform::wire_text(record), beside, sent ? "write" : "read",
                                 {"", record.device});
            if (!written.path.empty()) last_path_ = written.path;
            if (const std::string why = describe(written); !why.empty() && failed_) failed_(why);
        });
    platform::set_serial(recorder_.get());
}

// recorder_ is null when backups were off, and the port is then left alone. Otherwise the old port
// is back in use before the recorder goes, since members are destroyed after this body.
WireRecording::~WireRecording() {
    if (recorder_) platform::set_serial(previous_);
}
