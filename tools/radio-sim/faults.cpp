/*
 * Applies faults to an image and words them for the report. The byte change comes first, so
 * bad_sum is worked out from the changed bytes.
 */
#include "faults.h"

namespace radio_sim {

void spoil(const Faults& faults, Image& image) {
    if (faults.change_byte) {
        // The index must be below image_size; 0xFF wraps to 0.
        ++image[*faults.change_byte];
        image[image_size - 1] = sum_of(image.data());
    }
    if (faults.bad_sum) image[image_size - 1] = uint8_t(sum_of(image.data()) + 1);
}

std::string described(const Faults& faults) {
    std::string how;
    if (faults.change_byte) how += " with byte " + std::to_string(*faults.change_byte) + " changed";
    if (faults.bad_sum) how += " with a wrong sum";
    return how;
}

} // namespace radio_sim
