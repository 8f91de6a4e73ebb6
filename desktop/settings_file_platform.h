#pragma once
// What the settings file asks of the system it runs on, defined in settings_file_posix.cpp or
// settings_file_win32.cpp (CMake builds the one for the target).

#include <filesystem>
#include <string_view>

namespace desktop::settings_platform {

// The end of a line in the system's text files.
extern const std::string_view kLineEnd;

// The user's configuration folder, below which the program keeps its own.
std::filesystem::path configurationFolder();

// The absolute path an environment variable holds; empty when it is unset, empty or relative
// (settings_file.cpp).
std::filesystem::path fromEnvironment(const char* name);

}  // namespace desktop::settings_platform
