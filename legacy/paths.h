#pragma once
// Paths as the run forms them: the one place for the separator, the trailing separator of a
// directory, joining a name to it, and the case-insensitive look-up of a formed path (the legacy
// files come from a DOS drive, where case never mattered).

#include <string>
#include <string_view>

namespace legacy {

class FileIo;

// The separator the system writes between components: '/', or '\' on Windows (paths_posix.cpp,
// paths_win32.cpp).
extern const char kPathSeparator;

// '/' separates components everywhere; on Windows '\' does too.
inline bool isPathSeparator(char c) { return c == '/' || c == kPathSeparator; }

// The directory as every path is formed from it: with its trailing separator. An empty directory
// stays empty (a bare file name, the current directory); it never becomes the root of the file
// system, where a run would read and create tables.
std::string withTrailingSeparator(std::string directory);

// The directory, with or without its trailing separator, followed by the name.
std::string joinPath(std::string_view directory, std::string_view name);

// Where the last component of a path begins (0 when the path has no separator).
std::size_t fileNameStart(std::string_view path);

// Compares two names ignoring the case of ASCII letters, as DOS compares file and column names.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Maps a formed path onto the file system the way the legacy system expects it on a DOS drive:
// every component after `root` whose exact name is missing is matched case-insensitively against
// the directory's entries (an exact match always wins). Returns the path as found, or the formed
// path unchanged from the first component that matches nothing. `root` is used as given.
std::string resolvePath(FileIo& io, const std::string& root, std::string_view relative);

}  // namespace legacy
