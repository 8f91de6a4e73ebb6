// GravaLinha over the Windows calls the legacy program makes: OpenFile, _llseek, _lwrite and
// _lclose, written by hand for this program; the POSIX version lives in grava_linha.cpp.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <cstring>

#include "generator/grava_linha.h"

namespace generator {

namespace {

// The text with its line end fills at most this many bytes (the legacy system's 2000-character buffer).
constexpr std::size_t kLineBuffer = 2000;
constexpr std::size_t kMaxText = kLineBuffer - 2;

// OpenFile keeps the full path of what it opens in its OFSTRUCT, OFS_MAXPATHNAME characters with
// the terminating zero: the longest path it can open. A longer one is refused, never cut.
constexpr std::size_t kOpenPathLimit = OFS_MAXPATHNAME;

HANDLE asHandle(int file) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)); }

class Win32OutputIo final : public OutputIo {
 public:
  int openExisting(const char* path) override {
    OFSTRUCT record{};
    record.cBytes = sizeof record;
    return OpenFile(path, &record, OF_WRITE);
  }

  int createNew(const char* path) override {
    // Not OpenFile's OF_CREATE: that empties a file of the name that exists. The first open also
    // fails for an existing file that is read-only or held by another program, and such a file
    // must come out of the call unchanged. CREATE_NEW makes a missing file only, in one step.
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return HFILE_ERROR;
    // The HFILE that _llseek, _lwrite and _lclose take is the handle itself, as OpenFile returns it.
    return static_cast<int>(reinterpret_cast<INT_PTR>(handle));
  }

  bool isDevice(int file) override { return GetFileType(asHandle(file)) == FILE_TYPE_CHAR; }

  std::int64_t seekEnd(int file) override {
    // _llseek answers in 32 bits; the offset the file is cut back to after a short write is asked
    // of the handle at full width.
    if (_llseek(file, 0, FILE_END) == HFILE_ERROR) return -1;
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(asHandle(file), zero, &position, FILE_CURRENT)) return -1;
    return static_cast<std::int64_t>(position.QuadPart);
  }

  std::int64_t write(int file, const char* data, std::size_t size) override {
    // Never called with 0 bytes: _lwrite of nothing cuts the file at the current position.
    const UINT written = _lwrite(file, data, static_cast<UINT>(size));
    if (written == static_cast<UINT>(HFILE_ERROR)) return -1;
    return static_cast<std::int64_t>(written);
  }

  int truncate(int file, std::int64_t length) override {
    LARGE_INTEGER at{};
    at.QuadPart = length;
    if (!SetFilePointerEx(asHandle(file), at, nullptr, FILE_BEGIN) || !SetEndOfFile(asHandle(file))) return -1;
    return 0;
  }

  int close(int file) override { return _lclose(file); }
};

// The legacy program's port test: the path begins with "COM" or "LPT" in upper case.
bool hasPortName(std::string_view target) {
  const std::string_view head = target.substr(0, 3);
  return head == "COM" || head == "LPT";
}

// Writes all of data, going on after partial writes. The bytes written.
std::size_t writeAll(OutputIo& io, int file, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n = io.write(file, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

OutputIo& systemOutputIo() {
  static Win32OutputIo io;
  return io;
}

std::uint8_t GravaLinha(std::string_view text, std::string_view path, OutputIo& io) {
  // A longer text would not fit the line buffer with its line end; nothing is written.
  if (text.size() > kMaxText) return kGravaShortWrite;

  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  if (path.empty() || path.size() >= kOpenPathLimit || path.find('\0') != std::string_view::npos) {
    return kGravaOpenFailed;
  }
  std::array<char, kOpenPathLimit> target;
  std::memcpy(target.data(), path.data(), path.size());
  target[path.size()] = '\0';

  // OpenFile is handed the full path. Given a bare or relative name it would look for an existing
  // file along the search path, the program's own directory first, and append to a file there
  // instead of the one in the current directory. The full path is also what has to fit the
  // OFSTRUCT. Device names (COM1, LPT1, NUL) come back as \\.\NAME and are opened as given.
  std::array<char, kOpenPathLimit> full;
  const DWORD fullLength = GetFullPathNameA(target.data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (fullLength == 0 || fullLength >= full.size()) return kGravaOpenFailed;
  const bool device = std::strncmp(full.data(), "\\\\.\\", 4) == 0;
  const char* name = device ? target.data() : full.data();

  std::array<char, kLineBuffer> line;
  std::memcpy(line.data(), text.data(), text.size());
  line[text.size()] = '\r';
  line[text.size() + 1] = '\n';
  const std::size_t count = text.size() + 2;

  int file = io.openExisting(name);
  if (file < 0) file = io.createNew(name);
  if (file < 0) return kGravaOpenFailed;

  // A port is written where it stands. The name test alone would also take COMPRAS\CTB.TXT for a
  // port and write every line over the first; the handle tells a real port from such a file.
  const bool port = hasPortName(path) && io.isDevice(file);
  std::int64_t end = 0;
  if (!port) {
    end = io.seekEnd(file);
    if (end < 0) {
      io.close(file);
      return kGravaSeekFailed;
    }
  }

  if (writeAll(io, file, line.data(), count) < count) {
    // The file only ever holds whole lines: cut off the part of this one that got in.
    if (!port) io.truncate(file, end);
    io.close(file);
    return kGravaShortWrite;
  }

  if (io.close(file) != 0) return kGravaCloseFailed;
  return kGravaOk;
}

}  // namespace generator

#endif  // _WIN32
