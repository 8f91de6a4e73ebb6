// GravaLinha's calls over POSIX open/lseek/write/ftruncate/close/unlink/fstat, in place of the
// Windows file calls; and how a path is prepared for them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>

#include "generator/grava_linha.h"
#include "generator/grava_linha_platform.h"
#include "legacy/file_io.h"

namespace generator {

namespace {

class PosixOutputIo final : public OutputIo {
 public:
  int openExisting(const char* path) override {
    return checked(::open(path, O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC));
  }
  int createNew(const char* path) override {
    // O_EXCL: only a missing file is created; an existing one is never emptied. O_APPEND: every
    // line goes to the end as the file stands, so a file cut by someone else during a run is
    // not filled with a hole, and its length tells it.
    return checked(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
  }
  bool isDevice(int handle) override {
    struct stat st {};
    return ::fstat(handle, &st) == 0 && S_ISCHR(st.st_mode);
  }
  std::int64_t seekEnd(int handle) override { return checked(::lseek(handle, 0, SEEK_END)); }
  std::int64_t write(int handle, const char* data, std::size_t size) override {
    return checked(::write(handle, data, size));
  }
  int truncate(int handle, std::int64_t length) override { return checked(::ftruncate(handle, length)); }
  int close(int handle) override { return checked(::close(handle)); }

  RemoveResult remove(const char* path) override {
    struct stat st {};
    if (::lstat(path, &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return RemoveResult::Absent;
      setLastError(errno);
      return RemoveResult::NotChecked;
    }
    // Write-protected: what Windows refuses to delete, refused here by the mode bits, which say
    // the same for root as for anyone. Anything else (a link, a directory) is left to unlink.
    if (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      setLastError(EACCES);
      return RemoveResult::NotRemoved;
    }
    // std::remove would take an empty directory away as well; unlink answers EISDIR for one.
    if (S_ISDIR(st.st_mode)) {
      setLastError(EISDIR);
      return RemoveResult::NotRemoved;
    }
    if (std::remove(path) == 0) return RemoveResult::Removed;
    if (errno == ENOENT) return RemoveResult::Absent;  // gone meanwhile
    setLastError(errno);
    return RemoveResult::NotRemoved;
  }

  bool identify(int handle, FileIdentity& identity) override {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return checked(-1) == 0;
    identity = identityOf(st);
    return true;
  }
  bool lookUp(const char* path, FileIdentity& identity) override {
    struct stat st {};
    if (::stat(path, &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return checked(-1) == 0;
      identity = FileIdentity{};
      return true;
    }
    identity = identityOf(st);
    return true;
  }

 private:
  static FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.kind = S_ISREG(st.st_mode)   ? FileIdentity::Kind::File
              : S_ISDIR(st.st_mode) ? FileIdentity::Kind::Directory
                                    : FileIdentity::Kind::Other;
    id.volume = static_cast<std::uint64_t>(st.st_dev);
    id.file = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    return id;
  }
  template <class T>
  T checked(T result) {
    if (result < 0) setLastError(errno);
    return result;
  }
};

}  // namespace

OutputIo& systemOutputIo() {
  static PosixOutputIo io;
  return io;
}

namespace grava_platform {

int prepareTarget(std::string_view path, std::string& name, bool& portName) {
  if (path.empty()) return ENOENT;
  // A NUL inside would name another file than the one asked for.
  if (path.find('\0') != std::string_view::npos) return EINVAL;
  // The path is never cut: one the system cannot name fails to open.
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;
  name.assign(path);
  // No port names on POSIX: a stream is told by its seek (cannotSeek).
  portName = false;
  return 0;
}

bool cannotSeek(int code) { return code == ESPIPE; }

bool alreadyExists(int code) { return code == EEXIST; }

bool interrupted(int code) { return code == EINTR; }

}  // namespace grava_platform

}  // namespace generator
