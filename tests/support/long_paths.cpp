#include "tests/support/long_paths.h"
#ifdef _WIN32

#include "legacy/windows_api.h"

#include <stdexcept>

#include "legacy/codepage.h"
#include "legacy/windows_text.h"

namespace fixtures {

void makeDirectories(const std::string& utf8) {
  const std::wstring wide = L"\\\\?\\" + *legacy::wideFromUtf8(utf8);
  // Every prefix that ends before a separator, after the drive's "\\?\C:\".
  for (std::size_t at = wide.find(L'\\', 7); at != std::wstring::npos; at = wide.find(L'\\', at + 1)) {
    // The result is ignored because a prefix that already exists fails too; only the last level is
    // checked.
    CreateDirectoryW(wide.substr(0, at).c_str(), nullptr);
  }
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    throw std::runtime_error("cannot create " + utf8 + ": " + std::to_string(GetLastError()));
  }
}

void removeDirectory(const std::string& utf8) {
  RemoveDirectoryW((L"\\\\?\\" + *legacy::wideFromUtf8(utf8)).c_str());
}

std::string makeDirectoryOfLength(const std::string& base, std::size_t length) {
  std::string directory = base;
  std::size_t have = legacy::utf8Length(directory);
  if (have >= length) throw std::runtime_error("the base is longer than the directory asked for");
  while (have < length) {
    // Each folder adds its name and its separator; no name shorter than 1 or longer than 200.
    std::size_t rest = length - have;
    // The cut leaves room for another name: 202 left becomes 100 + 1 twice, 203 becomes 150 + 1
    // and 51 + 1. Only a base one short of the length gives 0.
    std::size_t name = rest - 1 > 200 ? (rest - 1 > 201 ? 150 : 100) : rest - 1;
    if (name == 0) throw std::runtime_error("no room for a folder name");
    directory += std::string(name, 'D') + '\\';
    have += name + 1;
  }
  makeDirectories(directory.substr(0, directory.size() - 1));
  return directory;
}

}  // namespace fixtures

#endif
