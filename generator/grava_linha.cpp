// GravaLinha's algorithm, the same on every system: open (or create a missing file), move to the
// end, one write of the line with its CR LF, close. The calls are OutputIo's.

#include "generator/grava_linha.h"

#include <array>
#include <cstring>

#include "generator/grava_linha_platform.h"

namespace generator {

namespace {

// The text with its line end fills at most this many bytes (the legacy system's 2000-character buffer).
constexpr std::size_t kLineBuffer = 2000;
constexpr std::size_t kMaxText = kLineBuffer - 2;

std::string_view withoutTrailingBlanks(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  return path;
}

// Writes all of data, going on after partial writes and interrupted calls. The bytes written.
std::size_t writeAll(OutputIo& io, int handle, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n = io.write(handle, data + done, size - done);
    if (n < 0) {
      if (grava_platform::interrupted(io.lastError())) continue;
      break;
    }
    if (n == 0) break;  // nothing taken and no error: give up rather than spin
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Closes a handle after a failure, keeping the error of the call that failed.
void closeAfterFailure(OutputIo& io, int handle) {
  const int code = io.lastError();
  io.close(handle);
  io.setLastError(code);
}

}  // namespace

OutputTarget::OutputTarget(std::string_view path) {
  error_ = grava_platform::prepareTarget(withoutTrailingBlanks(path), name_, portName_);
  if (error_ != 0) name_.clear();
}

GravaStatus GravaBytes(const char* bytes, std::size_t count, const OutputTarget& target, OutputIo& io) {
  io.setLastError(target.valid() ? 0 : target.error());
  if (!target.valid()) return kGravaOpenFailed;

  int handle = io.openExisting(target.name());
  if (handle < 0) handle = io.createNew(target.name());
  if (handle < 0) return kGravaOpenFailed;

  // A port is written where it stands. The name test alone would also take COMPRAS\CTB.TXT for a
  // port and write every line over the first; the handle tells a real port from such a file.
  bool stream = target.portName() && io.isDevice(handle);
  std::int64_t end = 0;
  if (!stream) {
    end = io.seekEnd(handle);
    if (end < 0) {
      // A stream that cannot move (a pipe, a terminal) says so in the seek made anyway: no call
      // of its own per line to tell it from a file. A device that can move loses nothing.
      if (!grava_platform::cannotSeek(io.lastError())) {
        closeAfterFailure(io, handle);
        return kGravaSeekFailed;
      }
      stream = true;
    }
  }

  if (writeAll(io, handle, bytes, count) < count) {
    // The file only ever holds whole lines: cut off the part of this one that got in.
    const int code = io.lastError();
    if (!stream) io.truncate(handle, end);
    io.setLastError(code);
    closeAfterFailure(io, handle);
    return kGravaShortWrite;
  }

  if (io.close(handle) != 0) return kGravaCloseFailed;
  return kGravaOk;
}

GravaStatus GravaLinha(std::string_view text, std::string_view path, OutputIo& io) {
  // A longer text would not fit the line buffer with its line end; nothing is written.
  if (text.size() > kMaxText) {
    io.setLastError(0);
    return kGravaShortWrite;
  }
  std::array<char, kLineBuffer> line;
  std::memcpy(line.data(), text.data(), text.size());
  line[text.size()] = '\r';
  line[text.size() + 1] = '\n';
  return GravaBytes(line.data(), text.size() + 2, OutputTarget(path), io);
}

}  // namespace generator
