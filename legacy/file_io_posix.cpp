// POSIX file layer of the engine: open/pread/fstat/opendir for the tables, open/lseek/write/
// ftruncate/close/unlink for CTB.TXT, written by hand in place of the platform's file access.
// One system call per call: an interrupted one is made again above, in file_io.cpp.
#include "legacy/file_io.h"
#include "legacy/written_file.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace legacy {

namespace {

FileError classify(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return FileError::NotFound;
    case EEXIST:
      return FileError::Exists;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return FileError::AccessDenied;
    case EISDIR:
      return FileError::NotAFile;
    case EINTR:
      return FileError::Interrupted;
    case ESPIPE:
      return FileError::NotSeekable;
    default:
      // ENAMETOOLONG among them: a path too long fails, it is never cut.
      return FileError::Other;
  }
}

FileStatus failure(FileError error, int code) { return FileStatus{error, code, describeErrno(code)}; }
FileStatus failure(int code) { return failure(classify(code), code); }

// Writes all of `content` to fd, going on after partial writes; 0, or the system's error code
// (EINTR too: the whole create or rewrite is then made again).
int writeAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

class PosixReadFile : public ReadFile {
 public:
  PosixReadFile(int fd, std::int64_t sizeAtOpen) : fd_(fd), sizeAtOpen_(sizeAtOpen) {}
  ~PosixReadFile() override { ::close(fd_); }

  std::int64_t readOnce(std::uint64_t offset, char* buffer, std::size_t size, FileStatus& status) override {
    const ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
    if (n < 0) status = failure(errno);
    return n;
  }

  std::int64_t size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
  }
  std::int64_t sizeAtOpen() override { return sizeAtOpen_; }

 private:
  int fd_;
  std::int64_t sizeAtOpen_;
};

class PosixDirectoryLock : public DirectoryLock {
 public:
  explicit PosixDirectoryLock(int fd) : fd_(fd) {}
  ~PosixDirectoryLock() override { ::close(fd_); }  // the close drops the lock

 private:
  int fd_;
};

class PosixFileIo : public FileIo {
 public:
  std::unique_ptr<ReadFile> openOnce(const std::string& path, bool writable, FileStatus& status) override {
    // Always read-only: a table is never opened in a way that could change it. O_NONBLOCK keeps
    // a FIFO from hanging the open; it does nothing to a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      status = failure(errno);
      return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      status = failure(errno);
      ::close(fd);
      return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
      status = failure(FileError::NotAFile, S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
      ::close(fd);
      return nullptr;
    }
    // The shared read/write mode is a question, not a descriptor: may this process write the
    // file (effective ids, read-only mounts included)? Asked of the path just opened; a change
    // between the two calls can only move the notice, never open anything for writing.
    if (writable && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      status = failure(errno);
      ::close(fd);
      return nullptr;
    }
    status = FileStatus{};
    return std::make_unique<PosixReadFile>(fd, static_cast<std::int64_t>(st.st_size));
  }

  FileStatus createOnce(const std::string& path, std::string_view content) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return failure(errno);
    const int code = closeWritten(
        writeAll(fd, content), true, [fd] { return ::close(fd) == 0 ? 0 : errno; },
        [&path] { std::remove(path.c_str()); });
    return code != 0 ? failure(code) : FileStatus{};
  }

  Probe probe(const std::string& path) override {
    Probe p;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      p.presence = S_ISDIR(st.st_mode) ? Presence::Directory : Presence::File;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      p.status = failure(errno);
    }
    return p;
  }

  std::unique_ptr<DirectoryLock> lockDirectoryOnce(const std::string& directory, FileStatus& status) override {
    // The directory itself is locked, so that no file is left behind in it. flock belongs to
    // the open file description: two windows of one process exclude each other as two programs
    // do, and the kernel drops it when the process ends.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      status = failure(errno);
      return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      ::close(fd);
      status = failure(code == EWOULDBLOCK ? FileError::InUse : classify(code), code);
      return nullptr;
    }
    status = FileStatus{};
    return std::make_unique<PosixDirectoryLock>(fd);
  }

  bool list(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return true;
  }

  FileStatus rewriteOnce(const std::string& path, std::string_view content) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return failure(errno);
    const int code = closeWritten(
        writeAll(fd, content), false, [fd] { return ::close(fd) == 0 ? 0 : errno; }, [] {});
    return code != 0 ? failure(code) : FileStatus{};
  }

  FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return failure(errno);
    const auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    when = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
    return FileStatus{};
  }

  FileStatus replace(const std::string& from, const std::string& to) override {
    // rename is the one step: a file at `to` is swapped for the new one, or left as it was.
    if (::rename(from.c_str(), to.c_str()) != 0) return failure(errno);
    return FileStatus{};
  }

  FileStatus makeDirectory(const std::string& path) override {
    std::string bare = path;
    while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    // The directories that are there are found first and never made again, as mkdir -p does:
    // on a read-only or foreign parent a mkdir of a directory that is there could fail.
    struct stat st;
    if (::stat(bare.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? FileStatus{} : failure(FileError::Exists, EEXIST);
    if (errno != ENOENT && errno != ENOTDIR) return failure(errno);
    const std::size_t cut = bare.find_last_of('/');
    if (cut != std::string::npos && cut > 0) {
      const FileStatus above = makeDirectory(bare.substr(0, cut));
      if (!above.ok()) return above;
    }
    if (::mkdir(bare.c_str(), 0777) != 0) {
      const int code = errno;
      // Made meanwhile by someone else: there, as asked.
      if (code == EEXIST && ::stat(bare.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return FileStatus{};
      return failure(code);
    }
    return FileStatus{};
  }

  // The output.

  FileHandle openForAppendOnce(const char* path, FileStatus& status) override {
    return opened(::open(path, O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC), status);
  }
  FileHandle createForAppendOnce(const char* path, FileStatus& status) override {
    // O_EXCL: only a missing file is created; an existing one is never emptied. O_APPEND: every
    // line goes to the end as the file stands, so a file cut by someone else during a run is
    // not filled with a hole, and its length tells it.
    return opened(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666), status);
  }
  std::int64_t writeOnce(FileHandle file, const char* data, std::size_t size, FileStatus& status) override {
    const ssize_t n = ::write(static_cast<int>(file), data, size);
    if (n < 0) status = failure(errno);
    return n;
  }
  std::int64_t seekEnd(FileHandle file, FileStatus& status) override {
    // A pipe or a terminal answers ESPIPE (NotSeekable): no call of its own tells a stream.
    const off_t at = ::lseek(static_cast<int>(file), 0, SEEK_END);
    if (at < 0) status = failure(errno);
    return at;
  }
  FileStatus truncate(FileHandle file, std::int64_t length) override {
    return ::ftruncate(static_cast<int>(file), static_cast<off_t>(length)) == 0 ? FileStatus{} : failure(errno);
  }
  FileStatus close(FileHandle file) override {
    return ::close(static_cast<int>(file)) == 0 ? FileStatus{} : failure(errno);
  }
  bool isDevice(FileHandle file) override {
    struct stat st {};
    return ::fstat(static_cast<int>(file), &st) == 0 && S_ISCHR(st.st_mode);
  }
  FileStatus identify(FileHandle file, FileIdentity& identity) override {
    struct stat st {};
    if (::fstat(static_cast<int>(file), &st) != 0) return failure(errno);
    identity = identityOf(st);
    return FileStatus{};
  }

  FileStatus remove(const char* path) override {
    struct stat st {};
    if (::lstat(path, &st) != 0) {
      // Whether anything is there could not be told: never taken for "it stays".
      const int code = errno;
      return failure(code == ENOENT || code == ENOTDIR ? FileError::NotFound : FileError::Other, code);
    }
    // Write-protected: what Windows refuses to delete, refused here by the mode bits, which say
    // the same for root as for anyone. Anything else (a link, a directory) is left to unlink.
    if (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      return failure(FileError::AccessDenied, EACCES);
    }
    // std::remove would take an empty directory away as well; unlink answers EISDIR for one.
    if (S_ISDIR(st.st_mode)) return failure(FileError::NotAFile, EISDIR);
    if (::unlink(path) == 0) return FileStatus{};
    const int code = errno;
    if (code == ENOENT) return failure(FileError::NotFound, code);  // gone meanwhile
    // It was there and the system kept it, whatever its reason.
    return failure(code == EISDIR ? FileError::NotAFile : FileError::AccessDenied, code);
  }

  FileStatus lookUp(const char* path, FileIdentity& identity) override {
    struct stat st {};
    if (::stat(path, &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return failure(errno);
      identity = FileIdentity{};
      return FileStatus{};
    }
    identity = identityOf(st);
    return FileStatus{};
  }

 private:
  static FileHandle opened(int fd, FileStatus& status) {
    if (fd < 0) status = failure(errno);
    return fd;
  }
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
};

}  // namespace

std::string describeSystemError(int code) { return describeErrno(code); }

FileIo& systemFileIo() {
  static PosixFileIo io;
  return io;
}

}  // namespace legacy

