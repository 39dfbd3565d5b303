// What a path names, looked at without opening it, so that a caller can
// refuse a FIFO or a directory before a library opens the path and blocks
// or fails obscurely. Symbolic links are followed.
#pragma once

#include <string>

namespace platform {

enum class FileKind { missing, regular, directory, other, unknown };

// `error` is the errno when the kind is unknown (the path could not be
// looked at: no permission on a directory on the way, a loop).
FileKind file_kind(const std::string& path, int& error);

} // namespace platform
