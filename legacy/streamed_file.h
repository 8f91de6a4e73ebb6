#pragma once
// A file this program writes from its start to its end in pieces, through the file layer: a
// report too large to be built in memory first, a list that outgrows memory. The pieces gather in
// a buffer of its own and go out a block at a time. The first failure stops the writing and is
// kept: finish() gives it, so that a full disk is reported, never taken for a file written.

#include <cstdint>
#include <string>
#include <string_view>

#include "legacy/file_io.h"

namespace legacy {

class StreamedFile {
 public:
  // Bytes gathered before they are written.
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  StreamedFile() = default;
  // A new file at `path`, Exists when the name is taken: nothing is ever opened over a file that
  // is there.
  static StreamedFile create(FileIo& io, const std::string& path, FileStatus& status);
  // A new file at `path`, or, when that name is taken, at the first of path with ".1", ".2"...
  // before its extension that is free (a file that is there is never opened): for a file of its
  // own, put in its place or deleted at the end. path() says which.
  static StreamedFile createBeside(FileIo& io, const std::string& path, FileStatus& status);
  // A file that is there, one this program wrote itself (a report): cut to nothing, then written.
  static StreamedFile rewrite(FileIo& io, const std::string& path, FileStatus& status);

  StreamedFile(StreamedFile&& other) noexcept;
  StreamedFile& operator=(StreamedFile&& other) noexcept;
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;
  // A file left unfinished is closed, and deleted again when this created it.
  ~StreamedFile();

  bool isOpen() const { return file_.isOpen(); }
  const std::string& path() const { return path_; }
  // Adds bytes at the end; false once a write has failed (nothing more is written then).
  bool append(std::string_view bytes);
  // The first failure so far, or ok.
  const FileStatus& status() const { return status_; }
  // Writes what is gathered and closes the file: the first failure of the whole writing, the
  // close's included, or ok. A file this created is deleted again when it failed, as a create's is.
  FileStatus finish();

 private:
  StreamedFile(FileIo& io, const std::string& path, WriteFile file, bool created);
  bool flush();
  void abandon();

  FileIo* io_ = nullptr;
  std::string path_;
  WriteFile file_;
  bool created_ = false;
  std::string buffer_;
  FileStatus status_;
};

}  // namespace legacy
