// GravaLinha over POSIX open/lseek/write/ftruncate/close, in place of the Windows OpenFile,
// _llseek, _lwrite and _lclose; the Win32 version lives in its own file.
#ifndef _WIN32

#include "generator/grava_linha.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

namespace generator {

namespace {

// The text with its line end fills at most this many bytes (the legacy system's 2000-character buffer).
constexpr std::size_t kLineBuffer = 2000;
constexpr std::size_t kMaxText = kLineBuffer - 2;

class PosixOutputIo final : public OutputIo {
 public:
  int openExisting(const char* path) override {
    return ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  int createNew(const char* path) override {
    // O_EXCL: only a missing file is created; an existing one is never emptied.
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  }
  bool isDevice(int handle) override {
    struct stat st {};
    return ::fstat(handle, &st) == 0 && S_ISCHR(st.st_mode);
  }
  std::int64_t seekEnd(int handle) override { return ::lseek(handle, 0, SEEK_END); }
  std::int64_t write(int handle, const char* data, std::size_t size) override {
    return ::write(handle, data, size);
  }
  int truncate(int handle, std::int64_t length) override { return ::ftruncate(handle, length); }
  int close(int handle) override { return ::close(handle); }
};

// Writes all of data, going on after partial writes and interrupted calls. The bytes written.
std::size_t writeAll(OutputIo& io, int handle, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n = io.write(handle, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;  // nothing taken and no error: give up rather than spin
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

OutputIo& systemOutputIo() {
  static PosixOutputIo io;
  return io;
}

std::uint8_t GravaLinha(std::string_view text, std::string_view path, OutputIo& io) {
  // A longer text would not fit the line buffer with its line end; nothing is written.
  if (text.size() > kMaxText) return kGravaShortWrite;

  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  // The path is never cut: one the system cannot name fails to open. A NUL inside would name
  // another file than the one asked for.
  std::array<char, PATH_MAX> target;
  if (path.empty() || path.size() >= target.size() || path.find('\0') != std::string_view::npos) {
    return kGravaOpenFailed;
  }
  std::memcpy(target.data(), path.data(), path.size());
  target[path.size()] = '\0';

  std::array<char, kLineBuffer> line;
  std::memcpy(line.data(), text.data(), text.size());
  line[text.size()] = '\r';
  line[text.size() + 1] = '\n';
  const std::size_t count = text.size() + 2;

  int handle = io.openExisting(target.data());
  if (handle < 0) handle = io.createNew(target.data());
  if (handle < 0) return kGravaOpenFailed;

  // A device (the POSIX counterpart of the COM/LPT ports) is written where it stands.
  const bool device = io.isDevice(handle);
  std::int64_t end = 0;
  if (!device) {
    end = io.seekEnd(handle);
    if (end < 0) {
      io.close(handle);
      return kGravaSeekFailed;
    }
  }

  if (writeAll(io, handle, line.data(), count) < count) {
    // The file only ever holds whole lines: cut off the part of this one that got in.
    if (!device) io.truncate(handle, end);
    io.close(handle);
    return kGravaShortWrite;
  }

  if (io.close(handle) != 0) return kGravaCloseFailed;
  return kGravaOk;
}

}  // namespace generator

#endif  // _WIN32
