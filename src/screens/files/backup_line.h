// A backup that could not be kept, said on the message line.
#pragma once

#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"

#include <cstdint>
#include <span>
#include <string>

// What the program hands the transfers: keeps the image that crossed the
// lead, `kind` "read" or "write", with the current split; when it cannot,
// the message line says why, the directory cut to its tail to fit, and the
// transfer goes on. Answers the backup's path, empty when none was written.
std::string back_up_image(std::span<const uint8_t, eeprom_size> image, const char* kind,
                          const Document& doc, const Settings& settings);
