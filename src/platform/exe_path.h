// Where the running program's own executable lives, so that files installed
// beside it can be found whatever the working directory.
#pragma once

#include <string>

namespace platform {

// The absolute path of the running executable, symbolic links resolved;
// empty when the system cannot tell.
std::string executable_path();

} // namespace platform
