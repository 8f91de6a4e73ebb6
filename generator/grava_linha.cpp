// GravaLinha's algorithm, the same on every system: open (or create a missing file), move to the
// end, one write of the line with its CR LF, close; a run's LineAppender opens once, at its
// first line, and closes at its end. The calls are OutputIo's.

#include "generator/grava_linha.h"

#include <array>
#include <cstring>
#include <utility>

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
void closeAfterFailure(OutputIo& io, LineAppender::Open& file) {
  const int code = io.lastError();
  io.close(file.handle);
  io.setLastError(code);
  file.handle = -1;
}

// Opens the target and moves to its end. `fresh`: the file is created, never opened; a file of
// the name that is there is left alone (`survived`), but for a device, which is there by nature.
// Otherwise an existing file is opened, and a missing one created.
GravaStatus openAtEnd(OutputIo& io, const OutputTarget& target, bool fresh, LineAppender::Open& file,
                      bool& survived) {
  io.setLastError(target.valid() ? 0 : target.error());
  if (!target.valid()) return kGravaOpenFailed;

  int handle = -1;
  if (fresh) {
    handle = io.createNew(target.name());
    if (handle < 0) {
      const int code = io.lastError();
      if (!grava_platform::alreadyExists(code)) return kGravaOpenFailed;
      handle = io.openExisting(target.name());
      if (handle < 0 || !io.isDevice(handle)) {
        if (handle >= 0) io.close(handle);
        io.setLastError(code);
        survived = true;
        return kGravaOpenFailed;
      }
      file.device = true;
    }
  } else {
    handle = io.openExisting(target.name());
    if (handle < 0) handle = io.createNew(target.name());
    if (handle < 0) return kGravaOpenFailed;
  }
  file.handle = handle;

  // A port is written where it stands. The name test alone would also take COMPRAS\CTB.TXT for a
  // port and write every line over the first; the handle tells a real port from such a file.
  file.stream = target.portName() && io.isDevice(handle);
  if (file.stream) file.device = true;
  file.start = 0;
  if (!file.stream) {
    file.start = io.seekEnd(handle);
    if (file.start < 0) {
      // A stream that cannot move (a pipe, a terminal) says so in the seek made anyway: no call
      // of its own to tell it from a file. A device that can move loses nothing.
      if (!grava_platform::cannotSeek(io.lastError())) {
        closeAfterFailure(io, file);
        return kGravaSeekFailed;
      }
      file.stream = true;
      file.start = 0;
    }
  }
  file.end = file.start;
  return kGravaOk;
}

// One line to an open target, at its end. A line that does not go in whole is cut off again and
// the file closed.
GravaStatus appendTo(OutputIo& io, LineAppender::Open& file, const char* bytes, std::size_t count) {
  const std::size_t done = writeAll(io, file.handle, bytes, count);
  if (done < count) {
    // The file only ever holds whole lines: cut off the part of this one that got in.
    const int code = io.lastError();
    if (!file.stream) io.truncate(file.handle, file.end);
    io.setLastError(code);
    closeAfterFailure(io, file);
    return kGravaShortWrite;
  }
  file.end += static_cast<std::int64_t>(count);
  return kGravaOk;
}

}  // namespace

OutputTarget::OutputTarget(std::string_view path) {
  error_ = grava_platform::prepareTarget(withoutTrailingBlanks(path), name_, portName_);
  if (error_ != 0) name_.clear();
}

GravaStatus GravaBytes(const char* bytes, std::size_t count, const OutputTarget& target, OutputIo& io) {
  LineAppender::Open file;
  bool survived = false;
  if (const GravaStatus opened = openAtEnd(io, target, false, file, survived); opened != kGravaOk) return opened;
  if (const GravaStatus written = appendTo(io, file, bytes, count); written != kGravaOk) return written;
  if (io.close(file.handle) != 0) return kGravaCloseFailed;
  return kGravaOk;
}

void LineAppender::reset(OutputTarget target) {
  close();
  target_ = std::move(target);
  file_ = Open{};
  opened_ = false;
  survived_ = false;
  identified_ = false;
  found_ = FileIdentity{};
}

GravaStatus LineAppender::append(const char* bytes, std::size_t count) {
  if (!opened_) {
    opened_ = true;
    if (const GravaStatus status = openAtEnd(io_, target_, true, file_, survived_); status != kGravaOk) return status;
    // Taken while the file is surely the one just created.
    identified_ = file_.device || io_.identify(file_.handle, identity_);
    io_.setLastError(0);
  }
  if (file_.handle < 0) return kGravaOpenFailed;
  return appendTo(io_, file_, bytes, count);
}

GravaStatus LineAppender::close() {
  if (file_.handle < 0) return kGravaOk;
  const int handle = std::exchange(file_.handle, -1);
  return io_.close(handle) == 0 ? kGravaOk : kGravaCloseFailed;
}

TargetCheck LineAppender::check() {
  if (!opened_ || file_.device) return TargetCheck::Same;
  if (!identified_ || !io_.lookUp(target_.name(), found_)) return TargetCheck::NotChecked;
  if (found_.kind == FileIdentity::Kind::Missing) return TargetCheck::Removed;
  if (found_.kind != FileIdentity::Kind::File || found_.volume != identity_.volume || found_.file != identity_.file) {
    return TargetCheck::Replaced;
  }
  return found_.size == file_.end ? TargetCheck::Same : TargetCheck::Changed;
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
