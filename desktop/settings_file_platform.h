#pragma once
// What the settings file asks of the system it runs on, defined in settings_file_posix.cpp or
// settings_file_win32.cpp (CMake builds the one for the target).

#include <string>
#include <string_view>

namespace desktop::settings_platform {

// The end of a line in the system's text files.
extern const std::string_view kLineEnd;

// The user's configuration folder (UTF-8), below which the program keeps its own. Only an
// absolute path from the environment counts; an unset, empty or relative one is passed over.
std::string configurationFolder();

}  // namespace desktop::settings_platform
