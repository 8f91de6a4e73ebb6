// GravaLinha's calls over the Windows calls the legacy program makes: OpenFile, _llseek, _lwrite
// and _lclose, with CreateFileA for a missing file and DeleteFileA for the old output; and how a
// path is prepared for OpenFile.

#include "legacy/windows_api.h"

#include <array>
#include <cstring>

#include "generator/grava_linha.h"
#include "generator/grava_linha_platform.h"

namespace generator {

namespace {

// OpenFile keeps the full path of what it opens in its OFSTRUCT, OFS_MAXPATHNAME characters with
// the terminating zero: the longest path it can open. A longer one is refused, never cut.
constexpr std::size_t kOpenPathLimit = OFS_MAXPATHNAME;

HANDLE asHandle(int file) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)); }

class Win32OutputIo final : public OutputIo {
 public:
  int openExisting(const char* path) override {
    OFSTRUCT record{};
    record.cBytes = sizeof record;
    const HFILE file = OpenFile(path, &record, OF_WRITE);
    if (file == HFILE_ERROR) setLastError(static_cast<int>(record.nErrCode != 0 ? record.nErrCode : GetLastError()));
    return file;
  }

  int createNew(const char* path) override {
    // Not OpenFile's OF_CREATE: that empties a file of the name that exists. The first open also
    // fails for an existing file that is read-only or held by another program, and such a file
    // must come out of the call unchanged. CREATE_NEW makes a missing file only, in one step.
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(HFILE_ERROR);
    // The HFILE that _llseek, _lwrite and _lclose take is the handle itself, as OpenFile returns it.
    return static_cast<int>(reinterpret_cast<INT_PTR>(handle));
  }

  bool isDevice(int file) override { return GetFileType(asHandle(file)) == FILE_TYPE_CHAR; }

  std::int64_t seekEnd(int file) override {
    // _llseek answers in 32 bits; the offset the file is cut back to after a short write is asked
    // of the handle at full width.
    if (_llseek(file, 0, FILE_END) == HFILE_ERROR) return failed(-1);
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(asHandle(file), zero, &position, FILE_CURRENT)) return failed(-1);
    return static_cast<std::int64_t>(position.QuadPart);
  }

  std::int64_t write(int file, const char* data, std::size_t size) override {
    // Never called with 0 bytes: _lwrite of nothing cuts the file at the current position.
    const UINT written = _lwrite(file, data, static_cast<UINT>(size));
    if (written == static_cast<UINT>(HFILE_ERROR)) return failed(-1);
    return static_cast<std::int64_t>(written);
  }

  int truncate(int file, std::int64_t length) override {
    LARGE_INTEGER at{};
    at.QuadPart = length;
    if (!SetFilePointerEx(asHandle(file), at, nullptr, FILE_BEGIN) || !SetEndOfFile(asHandle(file))) return failed(-1);
    return 0;
  }

  int close(int file) override { return _lclose(file) == 0 ? 0 : failed(-1); }

  RemoveResult remove(const char* path) override {
    // DeleteFileA refuses a read-only file with "access denied": the file stays as it was.
    if (DeleteFileA(path)) return RemoveResult::Removed;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return RemoveResult::Absent;
    setLastError(static_cast<int>(code));
    return RemoveResult::NotRemoved;
  }

 private:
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
  if (path.size() >= kOpenPathLimit) return ERROR_FILENAME_EXCED_RANGE;
  const std::string target(path);
  // OpenFile is handed the full path. Given a bare or relative name it would look for an existing
  // file along the search path, the program's own directory first, and append to a file there
  // instead of the one in the current directory. The full path is also what has to fit the
  // OFSTRUCT. Device names (COM1, LPT1, NUL) come back as \\.\NAME and are opened as given.
  std::array<char, kOpenPathLimit> full;
  const DWORD fullLength = GetFullPathNameA(target.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (fullLength == 0) {
    const DWORD code = GetLastError();
    return code != 0 ? static_cast<int>(code) : ERROR_INVALID_NAME;
  }
  if (fullLength >= full.size()) return ERROR_FILENAME_EXCED_RANGE;
  const bool device = std::strncmp(full.data(), "\\\\.\\", 4) == 0;
  name = device ? target : std::string(full.data(), fullLength);
  // The legacy program's port test: the path begins with "COM" or "LPT" in upper case.
  const std::string_view head = path.substr(0, 3);
  portName = head == "COM" || head == "LPT";
  return 0;
}

// A Windows handle that cannot move answers the seek with an error like any other.
bool cannotSeek(int) { return false; }

// _lwrite is not interrupted by signals.
bool interrupted(int) { return false; }

}  // namespace grava_platform

}  // namespace generator
