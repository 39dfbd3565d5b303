// Reading TAVO.CFG whatever the file holds.
//
// Input: the file's bytes.
//
// Properties: the display type is one the configuration menu can switch
// between; a whole file of a known type gives exactly its colour sets, any
// other gives the MONO sets; and afterwards TAVO.CFG is a whole file that
// reads back as what is in force. The file is read in text mode, as DOS
// read it: a CR LF is one line feed.
#include "app/config.h"
#include "model/settings.h"
#include "support.h"

#include <cstring>
#include <string>

namespace {

std::string text_mode(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file(config_name, bytes);

    Settings settings;
    read_config(settings);
    fuzz::check(settings.vdu_type == 0 || settings.vdu_type == 1,
                "a display type the menu cannot switch");

    const std::string text = text_mode(bytes);
    const auto* read = reinterpret_cast<const uint8_t*>(text.data());
    const bool usable =
        text.size() >= size_t(config_size) && (read[0] == 0 || read[0] == 1) && read[1] == 0;
    for (int s = 0; s < colour_set_count; ++s) {
        const uint8_t* expected = usable ? read + 2 + 5 * s : mono_sets[size_t(s)].data();
        fuzz::check(std::memcmp(settings.colour_sets()[size_t(s)], expected, 5) == 0,
                    "colour sets other than the file's or the MONO ones");
    }

    const std::string stored = text_mode(fuzz::read_file(config_name));
    fuzz::check(stored.size() >= size_t(config_size), "TAVO.CFG left short");
    fuzz::check(uint8_t(stored[0]) == settings.vdu_type && stored[1] == 0,
                "TAVO.CFG names another type");
    for (int s = 0; s < colour_set_count; ++s)
        fuzz::check(std::memcmp(stored.data() + 2 + 5 * s, settings.colour_sets()[size_t(s)], 5) ==
                        0,
                    "TAVO.CFG holds other colour sets");
    return 0;
}
