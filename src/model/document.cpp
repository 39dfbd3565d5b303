/*
 * Moves data between the document's model and its byte image, leaving eeprom_data to the caller.
 */
#include "model/document.h"

void Document::extract(std::span<const uint8_t, eeprom_size> image) {
    Decoded decoded = ::extract(image, hardware);
    hardware = decoded.hardware;
    // Only the channels are replaced; cur_field keeps its column.
    globals.chan = decoded.chan;
    globals.cur_chan = globals.top_chan = 0;
}

Image Document::format(const char* name, int privilege) const {
    return ::format(hardware, globals.chan, name, privilege);
}
