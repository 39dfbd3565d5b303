#include "platform/device_error.h"

#include <string>
#include <vector>

namespace platform {

namespace {

struct Injection {
    FileOp op;
    int err;
    int times;
    std::string name_part;
};

std::vector<Injection> injections;
DeviceErrorHandler handler = nullptr;

// The DOS critical-error code for a failure of a file, or -1 when it is no
// device error (a missing file, no permission, a full disk: the caller
// reports those).
int file_code(int err, FileOp op) {
    const bool writing = op == FileOp::write || op == FileOp::close;
    switch (err) {
    case EROFS:
        return dos_write_protected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return dos_not_ready;
    case EIO:
        if (op == FileOp::read) return dos_read_fault;
        return writing ? dos_write_fault : dos_general_failure;
    default:
        return -1;
    }
}

} // namespace

void set_device_error_handler(DeviceErrorHandler h) {
    handler = h;
}
DeviceErrorHandler device_error_handler() {
    return handler;
}

void inject_failure(FileOp op, int err, int times, const char* name_part) {
    if (times > 0) injections.push_back({op, err, times, name_part ? name_part : ""});
}

void clear_injected_failures() {
    injections.clear();
}

namespace detail {

int injected_failure(FileOp op, std::string_view name, std::string_view other_name) {
    for (auto it = injections.begin(); it != injections.end(); ++it) {
        if (it->op != op) continue;
        const std::string& part = it->name_part;
        if (!part.empty() && name.find(part) == std::string_view::npos &&
            other_name.find(part) == std::string_view::npos)
            continue;
        const int err = it->err;
        if (--it->times == 0) injections.erase(it);
        return err;
    }
    return 0;
}

bool offer_retry(int err, FileOp op, Device device, const PrinterTarget* printer) {
    // Every failure of a printer is a device error.
    const PrinterResult failed =
        printer ? printer_failure(*printer, op, err) : PrinterResult{file_code(err, op), {}};
    if (failed.code < 0 || !handler) return false;
    // AX as DOS passes it: bit 15 for a character device, bit 8 for a write.
    int ax = 0;
    if (device == Device::printer) ax |= 0x8000;
    if (op == FileOp::write || op == FileOp::close) ax |= 0x0100;
    return handler(0, ax, failed.code, describe(failed.reason).c_str()) == answer_retry;
}

} // namespace detail
} // namespace platform
