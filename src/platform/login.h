// Who runs the program, for the records that say who did what.
#pragma once

#include <string>

namespace platform {

// The login name of the real user: the password database's name, else
// LOGNAME or USER, else the user's number.
std::string login_name();

} // namespace platform
