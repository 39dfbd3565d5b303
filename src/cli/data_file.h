// Data files as the tool reads them: the bytes as they are, for checking,
// and decoded into hardware and globals as opening the file on the screen
// decodes it.
#pragma once

#include "files/file_io.h"
#include "files/files.h"
#include "model/document.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// True when something, a file or not, has this name.
bool path_exists(const std::string& path);

// The file's first data_file_size bytes at most; empty when the file cannot
// be read, and `why` then says so: "does not exist", "is not a file", or
// "cannot be read" and the cause.
std::optional<FileBytes> read_file_bytes(const std::string& path, std::string& why);

// The split a band's defaults give: 0.0 MHz for VHF, 5.0 MHz for UHF.
double default_split(int band);

// Reads a file that is to be decoded or sent as a data file: 78 bytes, or
// 70, the image without its split, which the full screen loads too. Empty
// when it cannot be read or has another length; `why` then says so ("is not
// a data file (17402 bytes; a data file has 78)").
std::optional<FileBytes> read_data_file(const std::string& path, std::string& why);

// Loads the bytes read into `doc` as a document of its own: the image with
// extract, then the split after it as opening the file does (a value that is
// no number keeps the band's default, one out of range is held to -99.9 ..
// +99.9 MHz). The bytes hold at least the image.
void load_data(const FileBytes& file, Document& doc);

// Reads the file and loads it with load_data. A file shorter than the image
// is not loaded; `why` then says so. The bytes read are handed back in
// `read` when it is given.
bool load_data_file(const std::string& path, Document& doc, std::string& why,
                    FileBytes* read = nullptr);
