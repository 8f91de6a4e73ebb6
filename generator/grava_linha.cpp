// GravaLinha's algorithm, the same on every system: open (or create a missing file), move to the
// end, one write of the line with its CR LF, close; a run's LineAppender opens once, at its
// first line, and closes at its end. The calls are the file layer's (legacy::FileIo, WriteFile),
// and each failure hands back the status of the call that failed.

#include "generator/grava_linha.h"

#include <array>
#include <cstring>
#include <utility>

#include "generator/grava_linha_platform.h"

namespace generator {

namespace {

using legacy::FileError;
using legacy::FileStatus;

// The text with its line end fills at most this many bytes (the legacy system's 2000-character buffer).
constexpr std::size_t kLineBuffer = 2000;
constexpr std::size_t kMaxText = kLineBuffer - 2;

std::string_view withoutTrailingBlanks(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  return path;
}

// The step code of a call, with its status handed to the caller that asked for it.
GravaStatus result(GravaStatus status, FileStatus&& why, FileStatus* failure) {
  // A line written, after lines written, leaves nothing to say: the usual case moves no text.
  if (failure != nullptr && (status != kGravaOk || !failure->ok())) *failure = std::move(why);
  return status;
}

// Writes all of data, going on after partial writes (an interrupted one is made again by the file
// layer). The bytes written; `status` says why fewer.
std::size_t writeAll(legacy::WriteFile& file, const char* data, std::size_t size, FileStatus& status) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n = file.write(data + done, size - done, status);
    if (n <= 0) break;  // an error, or nothing taken and no error: give up rather than spin
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Opens the target and moves to its end. `fresh`: the file is created, never opened; a file of
// the name that is there is left alone (`survived`), but for a device, which is there by nature.
// Otherwise an existing file is opened, and a missing one created.
GravaStatus openAtEnd(legacy::FileIo& io, const OutputTarget& target, bool fresh, LineAppender::Open& open,
                      bool& survived, FileStatus& status) {
  if (!target.valid()) {
    status = target.error();
    return kGravaOpenFailed;
  }
  if (fresh) {
    open.file = io.createForAppend(target.name(), status);
    if (!open.file.isOpen()) {
      if (status.error != FileError::Exists) return kGravaOpenFailed;
      FileStatus reopened;
      open.file = io.openForAppend(target.name(), reopened);
      if (!open.file.isOpen() || !open.file.isDevice()) {
        open.file.close();
        survived = true;
        return kGravaOpenFailed;
      }
      status = FileStatus{};
      open.device = true;
    }
  } else {
    open.file = io.openForAppend(target.name(), status);
    if (!open.file.isOpen()) open.file = io.createForAppend(target.name(), status);
    if (!open.file.isOpen()) return kGravaOpenFailed;
  }

  // A port is written where it stands. The name test alone would also take COMPRAS\CTB.TXT for a
  // port and write every line over the first; the handle tells a real port from such a file.
  open.stream = target.portName() && open.file.isDevice();
  if (open.stream) open.device = true;
  open.start = 0;
  if (!open.stream) {
    open.start = open.file.seekEnd(status);
    if (open.start < 0) {
      // A stream that cannot move (a pipe, a terminal) says so in the seek made anyway: no call
      // of its own to tell it from a file. A device that can move loses nothing.
      if (status.error != FileError::NotSeekable) {
        open.file.close();  // the seek's failure is the one to tell
        return kGravaSeekFailed;
      }
      status = FileStatus{};
      open.stream = true;
      open.start = 0;
    }
  }
  open.end = open.start;
  return kGravaOk;
}

// One line to an open target, at its end. A line that does not go in whole is cut off again and
// the file closed.
GravaStatus appendTo(LineAppender::Open& open, const char* bytes, std::size_t count, FileStatus& status) {
  const std::size_t done = writeAll(open.file, bytes, count, status);
  if (done < count) {
    // The file only ever holds whole lines: cut off the part of this one that got in. The
    // write's failure is the one to tell, not the clean-up's.
    if (!open.stream) open.file.truncate(open.end);
    open.file.close();
    return kGravaShortWrite;
  }
  open.end += static_cast<std::int64_t>(count);
  return kGravaOk;
}

}  // namespace

OutputTarget::OutputTarget(std::string_view path) : prepared_(true) {
  error_ = grava_platform::prepareTarget(withoutTrailingBlanks(path), name_, portName_);
  if (!error_.ok()) name_.clear();
}

GravaStatus GravaBytes(const char* bytes, std::size_t count, const OutputTarget& target, legacy::FileIo& io,
                       FileStatus* failure) {
  LineAppender::Open open;
  bool survived = false;
  FileStatus status;
  if (const GravaStatus opened = openAtEnd(io, target, false, open, survived, status); opened != kGravaOk) {
    return result(opened, std::move(status), failure);
  }
  if (const GravaStatus written = appendTo(open, bytes, count, status); written != kGravaOk) {
    return result(written, std::move(status), failure);
  }
  status = open.file.close();
  return result(status.ok() ? kGravaOk : kGravaCloseFailed, std::move(status), failure);
}

void LineAppender::reset(OutputTarget target) {
  close();
  target_ = std::move(target);
  file_ = Open{};
  opened_ = false;
  survived_ = false;
  identified_ = FileStatus{};
  found_ = legacy::FileIdentity{};
}

GravaStatus LineAppender::append(const char* bytes, std::size_t count, FileStatus* failure) {
  FileStatus status;
  if (!opened_) {
    opened_ = true;
    if (const GravaStatus opened = openAtEnd(io_, target_, true, file_, survived_, status); opened != kGravaOk) {
      return result(opened, std::move(status), failure);
    }
    // Taken while the file is surely the one just created.
    if (!file_.device) identified_ = file_.file.identify(identity_);
  }
  if (!file_.file.isOpen()) return result(kGravaOpenFailed, std::move(status), failure);
  const GravaStatus written = appendTo(file_, bytes, count, status);
  return result(written, std::move(status), failure);
}

GravaStatus LineAppender::close(FileStatus* failure) {
  FileStatus status = file_.file.close();
  return result(status.ok() ? kGravaOk : kGravaCloseFailed, std::move(status), failure);
}

TargetCheck LineAppender::check(FileStatus* failure) {
  if (!opened_ || file_.device) return TargetCheck::Same;
  if (!identified_.ok()) {
    if (failure != nullptr) *failure = identified_;
    return TargetCheck::NotChecked;
  }
  if (FileStatus looked = io_.lookUp(target_.name(), found_); !looked.ok()) {
    if (failure != nullptr) *failure = std::move(looked);
    return TargetCheck::NotChecked;
  }
  using Kind = legacy::FileIdentity::Kind;
  if (found_.kind == Kind::Missing) return TargetCheck::Removed;
  if (found_.kind != Kind::File || found_.volume != identity_.volume || found_.file != identity_.file) {
    return TargetCheck::Replaced;
  }
  return found_.size == file_.end ? TargetCheck::Same : TargetCheck::Changed;
}

GravaStatus GravaLinha(std::string_view text, std::string_view path, legacy::FileIo& io, FileStatus* failure) {
  // A longer text would not fit the line buffer with its line end; nothing is written.
  if (text.size() > kMaxText) return result(kGravaShortWrite, FileStatus{}, failure);
  std::array<char, kLineBuffer> line;
  std::memcpy(line.data(), text.data(), text.size());
  line[text.size()] = '\r';
  line[text.size() + 1] = '\n';
  return GravaBytes(line.data(), text.size() + 2, OutputTarget(path), io, failure);
}

}  // namespace generator
