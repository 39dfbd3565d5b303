// Shared by the file, directory and printer code: failures injected by tests
// and the offer of a device error to the installed handler.
#pragma once

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/printer_result.h"

#include <cerrno>
#include <string_view>

namespace platform::detail {

enum class Device { file, printer };

// The errno of an injected failure due now for `op` on `name` (or on
// `other_name`, the second name of a rename), or 0; each answer uses one up.
int injected_failure(FileOp op, std::string_view name, std::string_view other_name = {});

// Offers a failure with errno `err` to the device-error handler when it is a
// device error, with the reason when it is one of `printer`'s. True when the
// handler asked for the operation to be repeated.
bool offer_retry(int err, FileOp op, Device device, const PrinterTarget* printer);

// Runs `call` (a system call answering -1 with errno set on failure) until it
// succeeds or fails for good; a signal that interrupts it and ends the
// program ends it from here. An injected failure takes the place of a call,
// so both meet the handler in the same way. On failure errno holds the error.
// A printer's operation names the printer, whose failures carry a reason.
template <class Call>
auto retrying(FileOp op, Device device, std::string_view name, Call call,
              std::string_view other_name = {}, const PrinterTarget* printer = nullptr)
    -> decltype(call()) {
    for (;;) {
        int err = injected_failure(op, name, other_name);
        if (err == 0) {
            auto result = call();
            if (result != -1) return result;
            err = errno;
            if (err == EINTR) {
                // A signal that ends the program ends it here, not after
                // the call has been started again.
                end_if_told();
                continue;
            }
        }
        if (!offer_retry(err, op, device, printer)) {
            errno = err;
            return -1;
        }
    }
}

} // namespace platform::detail
