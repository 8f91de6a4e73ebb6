#pragma once
// Test support on Windows: directories with paths of an exact length, beyond MAX_PATH too, made
// through the long path form, which every Windows since XP takes whatever its settings.
#ifdef _WIN32

#include <cstddef>
#include <string>

namespace fixtures {

// Creates `base` + folders of at most 200 characters so that the whole directory, with its
// trailing '\', is `length` characters long (code points of UTF-8 `base`); returns it, with the
// trailing separator. `base` ends with '\'.
std::string makeDirectoryOfLength(const std::string& base, std::size_t length);

// Creates the directory `utf8` (absolute, '\' separated) and every missing one above it.
void makeDirectories(const std::string& utf8);
// Removes the empty directory `utf8` through the long form, which takes any name as it stands.
void removeDirectory(const std::string& utf8);

}  // namespace fixtures

#endif
