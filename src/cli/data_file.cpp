/*
 * Reads data files in two steps: read_file_bytes fetches the bytes and words any failure, and the
 * others build on it. read_data_file is strict and accepts only the two known lengths, while
 * load_data_file takes any file long enough for the image and decodes it through load_data.
 * Failures come back as an empty result or false with `why` filled in, phrased to follow the
 * file's name.
 */
#include "cli/data_file.h"

#include "cli/commands.h"
#include "files/files.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

bool path_exists(const std::string& path) {
    // With the error_code a failed lookup gives false and does not throw.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::optional<FileBytes> read_file_bytes(const std::string& path, std::string& why) {
    // Read as the screen reads a data file: never a FIFO or a device.
    FileRead read = read_data_bytes(path.c_str());
    if (read.result.ok()) return std::move(read.file);
    const int error = read.result.error;
    if (read.result.step == Reading::not_opened && error == ENOENT)
        why = "does not exist";
    else if (read.result.step == Reading::not_opened && (error == EISDIR || error == EINVAL))
        why = "is not a file";
    else
        why = "cannot be read" + because(read.result);
    return std::nullopt;
}

double default_split(int band) {
    Hardware defaults;
    defaults.set_defaults(band == 0 ? 0 : 1);
    return defaults.split;
}

std::optional<FileBytes> read_data_file(const std::string& path, std::string& why) {
    auto file = read_file_bytes(path, why);
    if (!file) return std::nullopt;
    // Fewer bytes than the size promised: the file was cut short since.
    const bool cut = file->bytes.size() < std::min<uintmax_t>(file->size, data_file_size);
    const uintmax_t size = cut ? file->bytes.size() : file->size;
    if (size == eeprom_size || size == data_file_size) return file;
    why = "is not a data file (" + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
          "; a data file has " + std::to_string(data_file_size) + ")";
    return std::nullopt;
}

void load_data(const FileBytes& file, Document& doc) {
    doc = Document{};
    load_data_bytes(doc, file.bytes, SplitWhenNone::band_default);
}

bool load_data_file(const std::string& path, Document& doc, std::string& why, FileBytes* read) {
    const auto file = read_file_bytes(path, why);
    if (!file) return false;
    if (file->bytes.size() < eeprom_size) {
        why = "is too short to hold the radio's 70-byte image";
        return false;
    }
    load_data(*file, doc);
    // Copied only after loading, so a failed call leaves the caller's `read` untouched.
    if (read) *read = *file;
    return true;
}
