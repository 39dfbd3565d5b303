// What a radio does wrong on purpose when it sends.
#pragma once

#include "image.h"

#include <cstddef>
#include <optional>
#include <string>

namespace radio_sim {

struct Faults {
    bool bad_sum = false;
    size_t silent_after = image_size; // how many bytes go out
    std::optional<size_t> change_byte;
};

// The image as a radio with these faults holds it: the byte changed (and the
// sum made right for it), the sum wrong.
void spoil(const Faults& faults, Image& image);

// The faults as the report names them: " with byte K changed" and so on,
// empty for none.
std::string described(const Faults& faults);

} // namespace radio_sim
