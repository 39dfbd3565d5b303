/*
 * Turns an errno from a failed printer operation into a DOS critical-error code with a reason, and
 * such a reason into one line of text. printer_failure takes the code from the errno and the
 * operation, while fault_of sorts the same errno by the kind of target, so the two are chosen
 * independently. describe works from the reason alone, which is why the errno and the group travel
 * inside it.
 */
#include "platform/printer_result.h"

#include "platform/port_result.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {

bool is_fifo(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

PrinterFault fault_of(const PrinterTarget& target, FileOp op, int err) {
    // A command's errno is not read as a device's: ENOENT on open gives cannot_run here, while for
    // a device path it gives no_device.
    if (target.command) {
        if (op == FileOp::open) return PrinterFault::cannot_run;
        return err == EPIPE ? PrinterFault::stopped_reading : PrinterFault::other;
    }
    switch (err) {
    case ENOENT:
    case ENODEV:
        return PrinterFault::no_device;
    case ENXIO:
        // A FIFO opened for writing without blocking answers ENXIO while
        // nobody has it open for reading.
        return is_fifo(target.device) ? PrinterFault::no_reader : PrinterFault::no_device;
    case EACCES:
    case EPERM:
        return PrinterFault::permission;
    default:
        return PrinterFault::other;
    }
}

} // namespace

std::string describe(const PrinterReason& reason) {
    std::string text = reason.device + ": ";
    switch (reason.fault) {
    case PrinterFault::none:
        return "";
    case PrinterFault::no_device:
        return text + "no such device";
    case PrinterFault::permission:
        return text + permission_words(reason.group);
    case PrinterFault::no_reader:
        return text + "not ready (nobody is reading)";
    case PrinterFault::cannot_run:
        return text + "cannot be run (" + error_words(reason.error) + ")";
    case PrinterFault::stopped_reading:
        return text + "stopped reading";
    case PrinterFault::exited:
        return text + "exited with status " + std::to_string(reason.error);
    case PrinterFault::killed:
        return text + "ended by signal " + std::to_string(reason.error);
    case PrinterFault::other:
        break;
    }
    return text + error_words(reason.error);
}

PrinterResult printer_failure(const PrinterTarget& target, FileOp op, int err) {
    PrinterResult result;
    // ENOSPC decides the code whatever the operation. On a device write it has no fault of its
    // own, so the reason is other and the text comes from error_words.
    if (err == ENOSPC)
        result.code = dos_out_of_paper;
    else
        result.code = op == FileOp::open ? dos_not_ready : dos_write_fault;
    result.reason = {fault_of(target, op, err), target.device, err, ""};
    if (result.reason.fault == PrinterFault::permission)
        result.reason.group = opening_group(target.device);
    return result;
}

} // namespace platform
