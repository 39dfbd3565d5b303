// Reading TAVO.CFG whatever the file holds.
//
// Input: the file's bytes.
//
// Properties: the display type is one the configuration menu can switch
// between; a whole file of a known type gives exactly its colour sets, any
// other gives the MONO sets; and afterwards TAVO.CFG is a whole file that
// reads back as what is in force.
#include "app/config.h"
#include "app/settings.h"
#include "support.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file(config_name, bytes);

    read_config();
    fuzz::check(vdu_type == 0 || vdu_type == 1, "a display type the menu cannot switch");

    const bool usable =
        size >= size_t(config_size) && (data[0] == 0 || data[0] == 1) && data[1] == 0;
    for (int s = 0; s < colour_set_count; ++s) {
        const uint8_t* expected = usable ? data + 2 + 5 * s : mono_sets[size_t(s)].data();
        fuzz::check(std::memcmp(attribute_sets[size_t(s)], expected, 5) == 0,
                    "colour sets other than the file's or the MONO ones");
    }

    const std::string stored = fuzz::read_file(config_name);
    fuzz::check(stored.size() >= size_t(config_size), "TAVO.CFG left short");
    fuzz::check(uint8_t(stored[0]) == vdu_type && stored[1] == 0, "TAVO.CFG names another type");
    for (int s = 0; s < colour_set_count; ++s)
        fuzz::check(std::memcmp(stored.data() + 2 + 5 * s, attribute_sets[size_t(s)], 5) == 0,
                    "TAVO.CFG holds other colour sets");
    return 0;
}
