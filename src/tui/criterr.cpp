#include "tui/criterr.h"

#include "platform/dos.h"

ce_handler_t zCEHandler::useptr = nullptr;
int16_t crit_err_flag = 0;

namespace {

// What was hooked before the first handler, put back by the last previous().
platform::DeviceErrorHandler before_hook = nullptr;

// The platform calls this for every device error while the hook is in place.
int entry(int drive, int ax, int code, const char* reason) {
    // Without a handler nothing can be asked: the operation fails.
    return zCEHandler::useptr ? zCEHandler::useptr(drive, ax, code, reason) : platform::answer_fail;
}

} // namespace

zCEHandler::zCEHandler(ce_handler_t handler) {
    if (!useptr) {
        before_hook = platform::device_error_handler();
        platform::set_device_error_handler(entry);
    }
    saved = useptr;
    useptr = handler;
}

void zCEHandler::previous() {
    if (saved) {
        useptr = saved;
        return;
    }
    useptr = nullptr;
    platform::set_device_error_handler(before_hook);
    before_hook = nullptr;
}
