/*
 * Writes a file through a buffer of one block and keeps the first error, which stops further
 * appends and is returned by finish(). An object comes from create(), createBeside() or rewrite(),
 * is filled with append() and must be ended with finish(); destroying it or assigning over it
 * while its file is open abandons the output. A failed or abandoned file is removed only if this
 * object created it, so one opened by rewrite() stays.
 */
#include "legacy/streamed_file.h"

#include <cerrno>
#include <string>
#include <utility>

namespace legacy {

StreamedFile::StreamedFile(FileIo& io, const std::string& path, WriteFile file, bool created)
    : io_(&io), path_(path), file_(std::move(file)), created_(created) {
  buffer_.reserve(kBlock);
}

StreamedFile StreamedFile::create(FileIo& io, const std::string& path, FileStatus& status) {
  WriteFile file = io.createForAppend(path.c_str(), status);
  if (!file.isOpen()) return {};
  return StreamedFile(io, path, std::move(file), true);
}

namespace {

// With k = 2, "a/CTB.TXT" gives "a/CTB.2.TXT"; the dot in "a.b/CTB" belongs to the directory, so
// that gives "a.b/CTB.2".
std::string numbered(const std::string& path, int k) {
  if (k == 0) return path;
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string n = "." + std::to_string(k);
  return extension ? path.substr(0, dot) + n + path.substr(dot) : path + n;
}

}  // namespace

StreamedFile StreamedFile::createBeside(FileIo& io, const std::string& path, FileStatus& status) {
  // A name that is taken is someone else's, or left by a run that was stopped: the next one.
  constexpr int kTries = 100;
  for (int k = 0;; ++k) {
    StreamedFile file = create(io, numbered(path, k), status);
    // Only a taken name leads to another try; k ends at 99, and any other error is returned at
    // once.
    if (file.isOpen() || status.error != FileError::Exists || k + 1 == kTries) {
      if (!file.isOpen()) file.path_ = numbered(path, k);
      return file;
    }
  }
}

StreamedFile StreamedFile::rewrite(FileIo& io, const std::string& path, FileStatus& status) {
  WriteFile file = io.openForAppend(path.c_str(), status);
  if (!file.isOpen()) return {};
  // The old content is gone from here on; a later failure does not bring it back.
  status = file.truncate(0);
  if (!status.ok()) return {};
  return StreamedFile(io, path, std::move(file), false);
}

StreamedFile::StreamedFile(StreamedFile&& other) noexcept
    : io_(std::exchange(other.io_, nullptr)),
      path_(std::move(other.path_)),
      file_(std::move(other.file_)),
      created_(std::exchange(other.created_, false)),
      buffer_(std::move(other.buffer_)),
      status_(std::move(other.status_)) {}

StreamedFile& StreamedFile::operator=(StreamedFile&& other) noexcept {
  if (this != &other) {
    // Must come before io_ and path_ are replaced, since removing the old file needs both.
    abandon();
    io_ = std::exchange(other.io_, nullptr);
    path_ = std::move(other.path_);
    file_ = std::move(other.file_);
    created_ = std::exchange(other.created_, false);
    buffer_ = std::move(other.buffer_);
    status_ = std::move(other.status_);
  }
  return *this;
}

StreamedFile::~StreamedFile() { abandon(); }

void StreamedFile::abandon() {
  if (!file_.isOpen()) return;
  // Closed before removal, because Windows generally refuses to delete an open file. Bytes still
  // in the buffer are dropped.
  file_.close();
  if (created_) io_->remove(path_.c_str());
}

bool StreamedFile::append(std::string_view bytes) {
  if (!status_.ok() || !file_.isOpen()) return false;
  // Earlier bytes go out first, which keeps the order and the buffer within kBlock.
  if (buffer_.size() + bytes.size() > kBlock && !flush()) return false;
  if (bytes.size() >= kBlock) {
    // A piece of a block or more goes out as it is.
    buffer_.assign(bytes);
    return flush();
  }
  buffer_ += bytes;
  return true;
}

bool StreamedFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    // A write may take only part: if 6 of 10 bytes go, the next round offers the last 4.
    const std::int64_t n = file_.write(buffer_.data() + done, buffer_.size() - done, status_);
    if (n <= 0) {
      // A write that takes nothing and reports nothing is a device that is full.
      if (status_.ok()) status_ = FileStatus{FileError::Other, ENOSPC, describeErrno(ENOSPC)};
      buffer_.clear();
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

FileStatus StreamedFile::finish() {
  if (!file_.isOpen()) {
    // An earlier failure is returned again rather than hidden by the "not open" error.
    return status_.ok() ? FileStatus{FileError::Other, 0, "O arquivo não está aberto"} : status_;
  }
  if (status_.ok()) flush();
  const FileStatus closed = file_.close();
  // An error on closing counts too, but does not replace an earlier one.
  if (status_.ok()) status_ = closed;
  if (!status_.ok() && created_) io_->remove(path_.c_str());
  return status_;
}

}  // namespace legacy
