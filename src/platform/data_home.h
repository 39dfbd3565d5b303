// Where the program keeps what it makes for the user: the backups, the
// ledger.
#pragma once

#include <string>

namespace platform {

// $XDG_DATA_HOME/tavo, or ~/.local/share/tavo when XDG_DATA_HOME is unset
// or relative (so the place never depends on the working directory); empty
// when neither it nor HOME is set.
std::string data_home();

} // namespace platform
