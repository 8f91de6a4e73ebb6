// How GravaLinha prepares a path for the Windows wide-character file calls (the calls are the file
// layer's, legacy/file_io_win32.cpp): the full path, the long-path prefix where the path needs it,
// and the legacy program's port names. Paths are UTF-8 inside the program and become UTF-16 at
// the seam.

#include "legacy/windows_api.h"

#include <string>

#include "generator/grava_linha_platform.h"

namespace generator {

namespace {

// The longest path the wide calls take with the long-path prefix, in UTF-16 units.
constexpr std::size_t kLongestPath = 32767;
// From this length on a full path needs the long-path prefix: the plain form holds MAX_PATH
// units with the terminating zero.
constexpr std::size_t kPrefixFrom = MAX_PATH;

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool widen(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                             n) == n;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

legacy::FileStatus refused(legacy::FileError error, DWORD code) {
  return legacy::FileStatus{error, static_cast<int>(code), legacy::describeSystemError(static_cast<int>(code))};
}

}  // namespace

namespace grava_platform {

legacy::FileStatus prepareTarget(std::string_view path, std::string& name, bool& portName) {
  if (path.empty()) return refused(legacy::FileError::NotFound, ERROR_PATH_NOT_FOUND);
  if (path.find('\0') != std::string_view::npos) return refused(legacy::FileError::Other, ERROR_INVALID_NAME);
  std::wstring wide;
  if (!widen(path, wide)) return refused(legacy::FileError::Other, ERROR_NO_UNICODE_TRANSLATION);
  if (wide.size() >= kLongestPath) return refused(legacy::FileError::Other, ERROR_FILENAME_EXCED_RANGE);
  // The full path: a bare or relative name is the one in the current directory, and a path of
  // MAX_PATH or more takes the long-path prefix, which only a full path may carry. Device names
  // (COM1, LPT1, NUL) come back as \\.\NAME and are opened as given.
  std::wstring full(kLongestPath, L'\0');
  const DWORD fullLength = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (fullLength == 0) {
    const DWORD code = GetLastError();
    return refused(legacy::FileError::Other, code != 0 ? code : ERROR_INVALID_NAME);
  }
  if (fullLength >= full.size()) return refused(legacy::FileError::Other, ERROR_FILENAME_EXCED_RANGE);
  full.resize(fullLength);
  const bool device = full.compare(0, 4, L"\\\\.\\") == 0;
  const bool prefixed = full.compare(0, 4, L"\\\\?\\") == 0;
  if (device) {
    name.assign(path);
  } else if (prefixed || full.size() < kPrefixFrom) {
    name = narrow(full);
  } else if (full.compare(0, 2, L"\\\\") == 0) {
    name = narrow(L"\\\\?\\UNC\\" + full.substr(2));  // \\server\share\... as \\?\UNC\server\share\...
  } else {
    name = narrow(L"\\\\?\\" + full);
  }
  // The legacy program's port test: the path begins with "COM" or "LPT" in upper case.
  const std::string_view head = path.substr(0, 3);
  portName = head == "COM" || head == "LPT";
  return legacy::FileStatus{};
}

}  // namespace grava_platform

}  // namespace generator
