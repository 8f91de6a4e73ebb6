// GravaLinha's calls over the Windows wide-character file calls (CreateFileW, WriteFile,
// SetFilePointerEx, SetEndOfFile, CloseHandle, DeleteFileW), in place of the legacy program's
// OpenFile, _llseek, _lwrite and _lclose; and how a path is prepared for them. Paths are UTF-8
// inside the program and become UTF-16 here, at the seam.

#include "legacy/windows_api.h"

#include <cstring>
#include <string>

#include "generator/grava_linha.h"
#include "generator/grava_linha_platform.h"

namespace generator {

namespace {

// The longest path the wide calls take with the long-path prefix, in UTF-16 units.
constexpr std::size_t kLongestPath = 32767;
// From this length on a full path needs the long-path prefix: the plain form holds MAX_PATH
// units with the terminating zero.
constexpr std::size_t kPrefixFrom = MAX_PATH;

HANDLE asHandle(int file) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)); }
int asInt(HANDLE handle) { return static_cast<int>(reinterpret_cast<INT_PTR>(handle)); }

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

// A UTF-8 path as the wide calls take it. A path of the usual length is converted in place, so
// that the one-line form, which opens the file for every line, allocates nothing.
class WidePath {
 public:
  explicit WidePath(const char* utf8) {
    const std::size_t size = std::strlen(utf8);
    if (size == 0) {
      ok_ = true;
      return;
    }
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(size), short_,
                                      static_cast<int>(kShort - 1));
    if (n > 0) {
      short_[n] = L'\0';
      ok_ = true;
    } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      ok_ = widen(utf8, long_);
      text_ = long_.c_str();
    }
  }
  // False for bytes that are not UTF-8.
  bool ok() const { return ok_; }
  const wchar_t* c_str() const { return text_; }

 private:
  static constexpr std::size_t kShort = MAX_PATH + 1;
  wchar_t short_[kShort] = {};
  std::wstring long_;
  const wchar_t* text_ = short_;
  bool ok_ = false;
};

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileIdentity::Kind::Directory
                                                                    : FileIdentity::Kind::File;
  id.volume = info.dwVolumeSerialNumber;
  id.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return id;
}

class Win32OutputIo final : public OutputIo {
 public:
  int openExisting(const char* path) override { return open(path, OPEN_EXISTING); }

  // CREATE_NEW makes a missing file only, in one step: an existing one is never emptied, and
  // one that is read-only or held by another program comes out of the call unchanged.
  int createNew(const char* path) override { return open(path, CREATE_NEW); }

  bool isDevice(int file) override { return GetFileType(asHandle(file)) == FILE_TYPE_CHAR; }

  std::int64_t seekEnd(int file) override {
    // At full width: a CTB.TXT beyond 2 or 4 GiB is moved to its real end.
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(asHandle(file), zero, &position, FILE_END)) return failed(-1);
    return static_cast<std::int64_t>(position.QuadPart);
  }

  std::int64_t write(int file, const char* data, std::size_t size) override {
    // The handle is shared for reading only, so no other program moves the end: the file
    // pointer, set at the end by the open's move, stays there from one line to the next.
    DWORD written = 0;
    if (!WriteFile(asHandle(file), data, static_cast<DWORD>(size), &written, nullptr)) return failed(-1);
    return static_cast<std::int64_t>(written);
  }

  int truncate(int file, std::int64_t length) override {
    LARGE_INTEGER at{};
    at.QuadPart = length;
    if (!SetFilePointerEx(asHandle(file), at, nullptr, FILE_BEGIN) || !SetEndOfFile(asHandle(file))) return failed(-1);
    return 0;
  }

  int close(int file) override { return CloseHandle(asHandle(file)) ? 0 : failed(-1); }

  RemoveResult remove(const char* path) override {
    const WidePath wide(path);
    if (!wide.ok()) {
      setLastError(ERROR_NO_UNICODE_TRANSLATION);
      return RemoveResult::NotChecked;
    }
    // DeleteFileW refuses a read-only file with "access denied": the file stays as it was.
    if (DeleteFileW(wide.c_str())) return RemoveResult::Removed;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return RemoveResult::Absent;
    setLastError(static_cast<int>(code));
    return RemoveResult::NotRemoved;
  }

  bool identify(int file, FileIdentity& identity) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(asHandle(file), &info)) return failed(-1) == 0;
    identity = identityOf(info);
    return true;
  }

  bool lookUp(const char* path, FileIdentity& identity) override {
    const WidePath wide(path);
    if (!wide.ok()) {
      setLastError(ERROR_NO_UNICODE_TRANSLATION);
      return false;
    }
    // Attributes only: an open that no sharing mode refuses and that changes nothing; backup
    // semantics let it open a directory too.
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        identity = FileIdentity{};
        return true;
      }
      setLastError(static_cast<int>(code));
      return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    if (!known) setLastError(static_cast<int>(GetLastError()));
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (!known) return false;
    identity = identityOf(info);
    if (type != FILE_TYPE_DISK) identity.kind = FileIdentity::Kind::Other;
    return true;
  }

 private:
  int open(const char* path, DWORD disposition) {
    const WidePath wide(path);
    if (!wide.ok()) {
      setLastError(ERROR_NO_UNICODE_TRANSLATION);
      return -1;
    }
    // Shared for reading only: a viewer may read CTB.TXT while it grows, but no other program
    // writes into it, cuts it, renames or deletes it while it is open.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(-1);
    return asInt(handle);
  }

  int failed(int result) {
    setLastError(static_cast<int>(GetLastError()));
    return result;
  }
};

}  // namespace

OutputIo& systemOutputIo() {
  static Win32OutputIo io;
  return io;
}

namespace grava_platform {

int prepareTarget(std::string_view path, std::string& name, bool& portName) {
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (path.find('\0') != std::string_view::npos) return ERROR_INVALID_NAME;
  std::wstring wide;
  if (!widen(path, wide)) return ERROR_NO_UNICODE_TRANSLATION;
  if (wide.size() >= kLongestPath) return ERROR_FILENAME_EXCED_RANGE;
  // The full path: a bare or relative name is the one in the current directory, and a path of
  // MAX_PATH or more takes the long-path prefix, which only a full path may carry. Device names
  // (COM1, LPT1, NUL) come back as \\.\NAME and are opened as given.
  std::wstring full(kLongestPath, L'\0');
  const DWORD fullLength = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (fullLength == 0) {
    const DWORD code = GetLastError();
    return code != 0 ? static_cast<int>(code) : ERROR_INVALID_NAME;
  }
  if (fullLength >= full.size()) return ERROR_FILENAME_EXCED_RANGE;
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
  return 0;
}

// A Windows handle that cannot move answers the seek with an error like any other.
bool cannotSeek(int) { return false; }

bool alreadyExists(int code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

// WriteFile is not interrupted by signals.
bool interrupted(int) { return false; }

}  // namespace grava_platform

}  // namespace generator
