// Win32 file layer of the engine: CreateFileW/ReadFile/GetFileSizeEx/FindFirstFileW for the
// tables, and for CTB.TXT CreateFileW/WriteFile/SetFilePointerEx/SetEndOfFile/CloseHandle/
// DeleteFileW in place of the legacy program's OpenFile, _llseek, _lwrite and _lclose; written by
// hand in place of the platform's file access. The POSIX layer is in file_io_posix.cpp. Paths are
// UTF-8 inside the program and become the system's wide paths here, at the seam.

#include "legacy/windows_api.h"

#include <cstring>
#include <optional>
#include <string>

#include "legacy/file_io.h"
#include "legacy/paths.h"
#include "legacy/windows_text.h"
#include "legacy/written_file.h"

namespace legacy {

namespace {

// The longest name of one file or folder on the file systems of Windows (NTFS, FAT, exFAT, ReFS).
constexpr std::size_t kMaxComponent = 255;

// The longest path the wide calls take in their long form (\\?\), terminating zero aside.
constexpr std::size_t kMaxWidePath = 32767 - 1;

// The system's form of a UTF-8 path, or nothing when the text is not UTF-8 or the path cannot
// be made absolute. A path that does not fit MAX_PATH (or the call's `shortLimit`) gets the long
// form (\\?\C:\... or \\?\UNC\server\share\...), made from its absolute form, since the long
// form takes the path as it stands: no '/' read as a separator, no "." or ".." resolved.
std::optional<std::wstring> systemPath(const std::string& utf8, DWORD& code, std::size_t shortLimit = MAX_PATH) {
  code = ERROR_SUCCESS;
  std::optional<std::wstring> converted = wideFromUtf8(utf8);
  if (!converted) {
    code = ERROR_NO_UNICODE_TRANSLATION;
    return std::nullopt;
  }
  std::wstring& wide = *converted;
  // A longer name cannot exist: it is refused as too long, as the ANSI calls refused a long path,
  // never left to a layer that might answer "not found" and have a table created somewhere.
  std::size_t component = 0;
  for (const wchar_t c : wide) {
    component = (c == L'\\' || c == L'/') ? 0 : component + 1;
    if (component > kMaxComponent) {
      code = ERROR_FILENAME_EXCED_RANGE;
      return std::nullopt;
    }
  }
  if (wide.size() < shortLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  if (wide.size() > kMaxWidePath) {
    code = ERROR_FILENAME_EXCED_RANGE;
    return std::nullopt;
  }
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) {
    code = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    return std::nullopt;
  }
  std::wstring full(needed, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (got == 0 || got >= needed) {
    code = got == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    return std::nullopt;
  }
  full.resize(got);
  std::wstring longForm = full.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
  if (longForm.size() > kMaxWidePath) {
    code = ERROR_FILENAME_EXCED_RANGE;
    return std::nullopt;
  }
  return longForm;
}

bool isDirectoryAttribute(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileStatus failure(FileError error, DWORD code) {
  return FileStatus{error, static_cast<int>(code), describeSystemError(static_cast<int>(code))};
}

// Something that is not a file on a disk where a table should be. Windows answers an open of a
// directory with "access denied" and opens a device without complaint; neither says what is wrong.
FileStatus notAFile(const char* what, DWORD code) {
  return FileStatus{FileError::NotAFile, static_cast<int>(code), std::string(what) + " (" + std::to_string(code) + ")"};
}

// The kind of a Windows error code, for a call that is not asked what stands at the path.
FileError kindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return FileError::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileError::Exists;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return FileError::AccessDenied;
    default:
      // ERROR_FILENAME_EXCED_RANGE among them: a path too long fails, it is never cut.
      return FileError::Other;
  }
}

FileStatus failure(DWORD code) { return failure(kindOf(code), code); }

FileStatus failureOf(const std::wstring& path, DWORD code) {
  // The read-only fallback must not be tried on a directory.
  if (code == ERROR_ACCESS_DENIED && isDirectoryAttribute(GetFileAttributesW(path.c_str()))) {
    return notAFile("É um diretório", code);
  }
  return failure(code);
}

// A NUL inside the path would name another file than the one asked for.
bool unusable(const std::string& path) { return path.empty() || path.find('\0') != std::string::npos; }

// The system's path for `path`, or the failure that keeps it from being one.
std::optional<std::wstring> usablePath(const std::string& path, FileStatus& status, std::size_t shortLimit = MAX_PATH) {
  if (unusable(path)) {
    status = failure(FileError::NotFound, ERROR_INVALID_NAME);
    return std::nullopt;
  }
  DWORD code = ERROR_SUCCESS;
  std::optional<std::wstring> wide = systemPath(path, code, shortLimit);
  if (!wide) status = failure(FileError::Other, code);
  return wide;
}

// Writes all of `content` to handle; ERROR_SUCCESS, or the system's error code.
DWORD writeAll(HANDLE handle, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const std::size_t rest = content.size() - done;
    const DWORD chunk = rest > 0x40000000u ? 0x40000000u : static_cast<DWORD>(rest);
    DWORD written = 0;
    if (!::WriteFile(handle, content.data() + done, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return ERROR_SUCCESS;
}

// A UTF-8 path as the wide calls take it, for the output's calls. A path of the usual length is
// converted in place, so that the one-line GravaLinha, which opens the file for every line,
// allocates nothing.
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
      std::optional<std::wstring> wide = wideFromUtf8(utf8);
      if (wide) {
        long_ = std::move(*wide);
        text_ = long_.c_str();
        ok_ = true;
      }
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

HANDLE asHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle asFileHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileIdentity::Kind::Directory
                                                                    : FileIdentity::Kind::File;
  id.volume = info.dwVolumeSerialNumber;
  id.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return id;
}

class Win32ReadFile : public ReadFile {
 public:
  explicit Win32ReadFile(HANDLE handle) : handle_(handle) {}
  ~Win32ReadFile() override { CloseHandle(handle_); }
  Win32ReadFile(const Win32ReadFile&) = delete;
  Win32ReadFile& operator=(const Win32ReadFile&) = delete;

  std::int64_t readOnce(std::uint64_t offset, char* buffer, std::size_t size, FileStatus& status) override {
    // ReadFile counts in DWORDs; the driver's blocks are far smaller, but a caller may ask more.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    // The handle is this reader's alone: the file pointer set, then a plain read. (A read given
    // its offset in an OVERLAPPED costs a call to the Wine server each.)
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) {
      status = failure(FileError::Other, GetLastError());
      return -1;
    }
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, chunk, &got, nullptr)) {
      const DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) return 0;
      status = failure(FileError::Other, code);
      return -1;
    }
    return static_cast<std::int64_t>(got);
  }

  std::int64_t size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return -1;
    return static_cast<std::int64_t>(size.QuadPart);
  }

 private:
  HANDLE handle_;
};

class Win32DirectoryLock : public DirectoryLock {
 public:
  explicit Win32DirectoryLock(HANDLE handle) : handle_(handle) {}
  ~Win32DirectoryLock() override { CloseHandle(handle_); }  // the close lets the next run in
  Win32DirectoryLock(const Win32DirectoryLock&) = delete;
  Win32DirectoryLock& operator=(const Win32DirectoryLock&) = delete;

 private:
  HANDLE handle_;
};

class Win32FileIo : public FileIo {
 public:
  std::unique_ptr<ReadFile> openOnce(const std::string& path, bool writable, FileStatus& status) override {
    const std::optional<std::wstring> wide = usablePath(path, status);
    if (!wide) return nullptr;
    // Shared the way the legacy programs open their tables: others may read and write meanwhile.
    // Always for reading only: a table is never opened in a way that could change it.
    HANDLE handle = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      status = failureOf(*wide, GetLastError());
      return nullptr;
    }
    // NUL, CON, COM1 and their kind open as devices; a table is only ever a file on a disk.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      CloseHandle(handle);
      status = notAFile("É um dispositivo, não um arquivo em disco", ERROR_BAD_FILE_TYPE);
      return nullptr;
    }
    // The shared read/write mode is a question, not a handle: a file with the read-only
    // attribute is the one a write open would be refused on.
    if (writable) {
      const DWORD attributes = GetFileAttributesW(wide->c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        CloseHandle(handle);
        status = failure(FileError::AccessDenied, ERROR_ACCESS_DENIED);
        return nullptr;
      }
    }
    status = FileStatus{};
    return std::make_unique<Win32ReadFile>(handle);
  }

  FileStatus createOnce(const std::string& path, std::string_view content) override {
    FileStatus status;
    const std::optional<std::wstring> wide = usablePath(path, status);
    if (!wide) return status;
    // CREATE_NEW: only a missing file is made; a file that appeared meanwhile is left alone.
    HANDLE handle = CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failureOf(*wide, GetLastError());
    const DWORD code = closeWritten(
        writeAll(handle, content), true, [handle] { return CloseHandle(handle) ? ERROR_SUCCESS : GetLastError(); },
        [&wide] { DeleteFileW(wide->c_str()); });
    return code != ERROR_SUCCESS ? failureOf(*wide, code) : FileStatus{};
  }

  Probe probe(const std::string& path) override {
    Probe p;
    if (unusable(path)) return p;
    // "DIR\" asks for a directory: a file of that name is as missing as on POSIX, where the
    // trailing separator makes the test fail with ENOTDIR.
    std::string bare = path;
    const bool wantsDirectory = bare.size() > 1 && isPathSeparator(bare.back()) && bare[bare.size() - 2] != ':';
    if (wantsDirectory) bare.pop_back();
    FileStatus status;
    const std::optional<std::wstring> wide = usablePath(bare, status);
    if (!wide) {
      p.status = status;
      return p;
    }
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (isDirectoryAttribute(attributes)) {
        p.presence = Presence::Directory;
      } else if (!wantsDirectory) {
        p.presence = Presence::File;
      }
      return p;
    }
    const FileStatus failed = failureOf(*wide, GetLastError());
    if (failed.error != FileError::NotFound) p.status = failed;
    return p;
  }

  std::unique_ptr<DirectoryLock> lockDirectoryOnce(const std::string& directory, FileStatus& status) override {
    // The directory itself is held, so that nothing is created, opened or deleted in it for the
    // lock: a file of any name there may be the user's. The handle asks to add files (what a run
    // does there anyway) and shares everything but that: a second run's open fails with a
    // sharing violation, while listing, reading and creating files in the directory go on as
    // before. The system drops the handle with the process, however it ends, so no lock outlives
    // its run.
    std::string bare = directory;
    if (bare.size() > 1 && isPathSeparator(bare.back()) && bare[bare.size() - 2] != ':') bare.pop_back();
    const std::optional<std::wstring> wide = usablePath(bare, status);
    if (!wide) return nullptr;
    HANDLE handle = CreateFileW(wide->c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      status = code == ERROR_SHARING_VIOLATION ? failure(FileError::InUse, code) : failureOf(*wide, code);
      return nullptr;
    }
    status = FileStatus{};
    return std::make_unique<Win32DirectoryLock>(handle);
  }

  bool list(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    std::string pattern = directory.empty() ? std::string(".") : directory;
    if (pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
    pattern += '*';
    if (!directory.empty() && unusable(directory)) return false;
    DWORD code = ERROR_SUCCESS;
    const std::optional<std::wstring> wide = systemPath(pattern, code);
    if (!wide) return false;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(wide->c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
      // An empty directory still has "." and ".."; only a root can list nothing at all.
      return GetLastError() == ERROR_FILE_NOT_FOUND && isDirectory(directory.empty() ? "." : directory);
    }
    do {
      const std::wstring_view name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(utf8FromWide(entry.cFileName));
    } while (FindNextFileW(find, &entry));
    code = GetLastError();
    FindClose(find);
    return code == ERROR_NO_MORE_FILES;
  }

  FileStatus rewriteOnce(const std::string& path, std::string_view content) override {
    FileStatus status;
    const std::optional<std::wstring> wide = usablePath(path, status);
    if (!wide) return status;
    // TRUNCATE_EXISTING: a file that went missing meanwhile is not made again.
    HANDLE handle =
        CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failureOf(*wide, GetLastError());
    const DWORD code = closeWritten(
        writeAll(handle, content), false, [handle] { return CloseHandle(handle) ? ERROR_SUCCESS : GetLastError(); },
        [] {});
    return code != ERROR_SUCCESS ? failureOf(*wide, code) : FileStatus{};
  }

  FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) override {
    FileStatus status;
    const std::optional<std::wstring> wide = usablePath(path, status);
    if (!wide) return status;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) return failureOf(*wide, GetLastError());
    // FILETIME counts 100-nanosecond ticks from 1601-01-01; the system clock counts from 1970-01-01.
    constexpr std::int64_t kTicksTo1970 = 116444736000000000;
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    const std::chrono::duration<std::int64_t, std::ratio<1, 10000000>> since(ticks - kTicksTo1970);
    when = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
    return FileStatus{};
  }

  FileStatus replace(const std::string& from, const std::string& to) override {
    FileStatus status;
    const std::optional<std::wstring> source = usablePath(from, status);
    if (!source) return status;
    const std::optional<std::wstring> target = usablePath(to, status);
    if (!target) return status;
    // Written through: the move is on the disk when the call returns, not in a cache that a
    // power cut could lose after the old file is gone.
    if (!MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return failureOf(*target, GetLastError());
    }
    return FileStatus{};
  }

  FileStatus makeDirectory(const std::string& path) override {
    std::string bare = path;
    while (bare.size() > 1 && isPathSeparator(bare.back()) && bare[bare.size() - 2] != ':') bare.pop_back();
    // CreateDirectoryW takes the short form only where an 8.3 name still fits below the directory.
    constexpr std::size_t kShortDirectory = MAX_PATH - 12;
    FileStatus status;
    const std::optional<std::wstring> wide = usablePath(bare, status, kShortDirectory);
    if (!wide) return status;
    // The directories that are there are found first and never made again (a drive's root, a
    // share): only the missing ones are created, from the top down.
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      return isDirectoryAttribute(attributes) ? FileStatus{} : failure(FileError::Exists, ERROR_ALREADY_EXISTS);
    }
    const DWORD missing = GetLastError();
    if (missing != ERROR_FILE_NOT_FOUND && missing != ERROR_PATH_NOT_FOUND) return failureOf(*wide, missing);
    std::size_t cut = bare.size();
    while (cut > 0 && !isPathSeparator(bare[cut - 1])) --cut;
    if (cut > 0) {
      std::string above = bare.substr(0, cut);
      while (above.size() > 1 && isPathSeparator(above.back()) && above[above.size() - 2] != ':') above.pop_back();
      if (above.size() < bare.size()) {
        const FileStatus made = makeDirectory(above);
        if (!made.ok()) return made;
      }
    }
    if (!CreateDirectoryW(wide->c_str(), nullptr)) {
      const DWORD code = GetLastError();
      // Made meanwhile by someone else: there, as asked.
      if (code == ERROR_ALREADY_EXISTS && isDirectoryAttribute(GetFileAttributesW(wide->c_str()))) return FileStatus{};
      return failureOf(*wide, code);
    }
    return FileStatus{};
  }

  // The output. Windows calls are not interrupted by signals: none of these gives Interrupted.

  FileHandle openForAppendOnce(const char* path, FileStatus& status) override {
    return openFile(path, OPEN_EXISTING, status);
  }
  // CREATE_NEW makes a missing file only, in one step: an existing one is never emptied, and
  // one that is read-only or held by another program comes out of the call unchanged.
  FileHandle createForAppendOnce(const char* path, FileStatus& status) override {
    return openFile(path, CREATE_NEW, status);
  }

  std::int64_t writeOnce(FileHandle file, const char* data, std::size_t size, FileStatus& status) override {
    // The handle is shared for reading only, so no other program moves the end: the file
    // pointer, set at the end by the open's move, stays there from one line to the next.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(asHandle(file), data, chunk, &written, nullptr)) {
      status = failure(GetLastError());
      return -1;
    }
    return static_cast<std::int64_t>(written);
  }

  std::int64_t seekEnd(FileHandle file, FileStatus& status) override {
    // At full width: a CTB.TXT beyond 2 or 4 GiB is moved to its real end. A handle that cannot
    // move answers with an error like any other: a port is told by its name and its handle.
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(asHandle(file), zero, &position, FILE_END)) {
      status = failure(GetLastError());
      return -1;
    }
    return static_cast<std::int64_t>(position.QuadPart);
  }

  FileStatus truncate(FileHandle file, std::int64_t length) override {
    LARGE_INTEGER at{};
    at.QuadPart = length;
    if (!SetFilePointerEx(asHandle(file), at, nullptr, FILE_BEGIN) || !SetEndOfFile(asHandle(file))) {
      return failure(GetLastError());
    }
    return FileStatus{};
  }

  FileStatus close(FileHandle file) override {
    return CloseHandle(asHandle(file)) ? FileStatus{} : failure(GetLastError());
  }

  bool isDevice(FileHandle file) override { return GetFileType(asHandle(file)) == FILE_TYPE_CHAR; }

  FileStatus identify(FileHandle file, FileIdentity& identity) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(asHandle(file), &info)) return failure(GetLastError());
    identity = identityOf(info);
    return FileStatus{};
  }

  FileStatus remove(const char* path) override {
    const WidePath wide(path);
    // Bytes that are not UTF-8 name no file: whether one is there cannot be told.
    if (!wide.ok()) return failure(FileError::Other, ERROR_NO_UNICODE_TRANSLATION);
    // DeleteFileW refuses a read-only file with "access denied": the file stays as it was.
    if (DeleteFileW(wide.c_str())) return FileStatus{};
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return failure(FileError::NotFound, code);
    // It was there and the system kept it, whatever its reason.
    return failure(FileError::AccessDenied, code);
  }

  FileStatus lookUp(const char* path, FileIdentity& identity) override {
    const WidePath wide(path);
    if (!wide.ok()) return failure(FileError::Other, ERROR_NO_UNICODE_TRANSLATION);
    // Attributes only: an open that no sharing mode refuses and that changes nothing; backup
    // semantics let it open a directory too.
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        identity = FileIdentity{};
        return FileStatus{};
      }
      return failure(code);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    const FileStatus status = known ? FileStatus{} : failure(GetLastError());
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (!known) return status;
    identity = identityOf(info);
    if (type != FILE_TYPE_DISK) identity.kind = FileIdentity::Kind::Other;
    return FileStatus{};
  }

 private:
  static FileHandle openFile(const char* path, DWORD disposition, FileStatus& status) {
    const WidePath wide(path);
    if (!wide.ok()) {
      status = failure(FileError::Other, ERROR_NO_UNICODE_TRANSLATION);
      return -1;
    }
    // Shared for reading only: a viewer may read CTB.TXT while it grows, but no other program
    // writes into it, cuts it, renames or deletes it while it is open.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      status = failure(GetLastError());
      return -1;
    }
    return asFileHandle(handle);
  }
};

}  // namespace

// Portuguese texts for the Windows error codes a table open, read or create, or a write of the
// output can meet, with the
// number in parentheses, the way describeErrno words the POSIX ones.
std::string describeSystemError(int error) {
  const auto code = static_cast<DWORD>(error);
  const char* text = nullptr;
  switch (code) {
    case ERROR_FILE_NOT_FOUND: text = "O sistema não pode encontrar o arquivo especificado"; break;
    case ERROR_PATH_NOT_FOUND: text = "O sistema não pode encontrar o caminho especificado"; break;
    case ERROR_TOO_MANY_OPEN_FILES: text = "Arquivos abertos demais"; break;
    case ERROR_ACCESS_DENIED: text = "Acesso negado"; break;
    case ERROR_INVALID_HANDLE: text = "Identificador de arquivo inválido"; break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: text = "Memória insuficiente"; break;
    case ERROR_INVALID_DRIVE: text = "O sistema não pode encontrar a unidade especificada"; break;
    case ERROR_WRITE_PROTECT: text = "A mídia está protegida contra gravação"; break;
    case ERROR_NOT_READY: text = "O dispositivo não está pronto"; break;
    case ERROR_READ_FAULT: text = "Erro de leitura no dispositivo"; break;
    case ERROR_WRITE_FAULT: text = "Erro de gravação no dispositivo"; break;
    case ERROR_SHARING_VIOLATION: text = "O arquivo está sendo usado por outro processo"; break;
    case ERROR_LOCK_VIOLATION: text = "Parte do arquivo está bloqueada por outro processo"; break;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: text = "Não há espaço suficiente no disco"; break;
    case ERROR_BAD_NETPATH: text = "O caminho de rede não foi encontrado"; break;
    case ERROR_NETNAME_DELETED: text = "O nome de rede especificado não está mais disponível"; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: text = "O arquivo já existe"; break;
    case ERROR_INVALID_PARAMETER: text = "Parâmetro inválido"; break;
    case ERROR_INVALID_NAME: text = "A sintaxe do nome do arquivo, do diretório ou do volume está incorreta"; break;
    case ERROR_FILENAME_EXCED_RANGE: text = "O nome do arquivo ou a extensão é muito grande"; break;
    case ERROR_NO_UNICODE_TRANSLATION: text = "O caminho contém bytes que não formam um texto UTF-8"; break;
    default: text = "Erro de sistema"; break;
  }
  return std::string(text) + " (" + std::to_string(code) + ")";
}


FileIo& systemFileIo() {
  static Win32FileIo io;
  return io;
}

}  // namespace legacy

