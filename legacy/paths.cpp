#include "legacy/paths.h"

#include <vector>

#include "legacy/file_io.h"

namespace legacy {

std::string withTrailingSeparator(std::string directory) {
  if (!directory.empty() && !isPathSeparator(directory.back())) directory += kPathSeparator;
  return directory;
}

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path = withTrailingSeparator(std::string(directory));
  path += name;
  return path;
}

std::size_t fileNameStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isPathSeparator(path[i - 1])) return i;
  }
  return 0;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

namespace {

// The entry of `directory` that matches `name` ignoring ASCII case. Of several (possible on a
// case-sensitive file system), the smallest in byte order, so that every run picks the same one.
bool findIgnoringCase(FileIo& io, const std::string& directory, std::string_view name, std::string& found) {
  std::vector<std::string> names;
  if (!io.list(directory.empty() ? std::string(".") : directory, names)) return false;
  bool any = false;
  for (const std::string& n : names) {
    if (equalsIgnoringAsciiCase(n, name) && (!any || n < found)) {
      found = n;
      any = true;
    }
  }
  return any;
}

}  // namespace

std::string resolvePath(FileIo& io, const std::string& root, std::string_view relative) {
  std::string result = root;
  std::size_t pos = 0;
  while (pos < relative.size()) {
    std::size_t end = pos;
    while (end < relative.size() && !isPathSeparator(relative[end])) ++end;
    const std::string_view component = relative.substr(pos, end - pos);
    if (!component.empty() && component != "." && component != "..") {
      const std::string directory = result;
      std::string candidate = directory;
      candidate += component;
      std::string match;
      if (io.exists(candidate)) {
        result = std::move(candidate);
      } else if (findIgnoringCase(io, directory, component, match)) {
        result = directory + match;
      } else {
        // Nothing matches: the rest of the path stays as formed.
        result.append(relative.substr(pos));
        return result;
      }
    } else {
      result += component;
    }
    if (end < relative.size()) result += relative[end];  // the separator as written
    pos = end + 1;
  }
  return result;
}

}  // namespace legacy
