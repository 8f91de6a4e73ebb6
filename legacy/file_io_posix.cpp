// POSIX file layer under the table driver: open/pread/fstat/opendir, written by hand in place of
// the platform's file access.
#include "legacy/file_io.h"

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
    default:
      // ENAMETOOLONG among them: a path too long fails, it is never cut.
      return FileError::Other;
  }
}

FileStatus failure(FileError error, int code) { return FileStatus{error, code, describeErrno(code)}; }
FileStatus failure(int code) { return failure(classify(code), code); }

// Writes all of `content` to fd; 0, or the system's error code.
int writeAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

class PosixReadFile : public ReadFile {
 public:
  explicit PosixReadFile(int fd) : fd_(fd) {}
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

 private:
  int fd_;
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
  std::unique_ptr<ReadFile> open(const std::string& path, bool writable, FileStatus& status) override {
    // Always read-only: a table is never opened in a way that could change it. O_NONBLOCK keeps
    // a FIFO from hanging the open; it does nothing to a regular file.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd;
    do {
      fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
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
    return std::make_unique<PosixReadFile>(fd);
  }

  FileStatus create(const std::string& path, std::string_view content) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(errno);
    int code = writeAll(fd, content);
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code != 0) {
      // A half-written table would be read as a broken one at the next open: leave none behind.
      std::remove(path.c_str());
      return failure(code);
    }
    return FileStatus{};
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

  std::unique_ptr<DirectoryLock> lockDirectory(const std::string& directory, FileStatus& status) override {
    // The directory itself is locked, so that no file is left behind in it. flock belongs to
    // the open file description: two windows of one process exclude each other as two programs
    // do, and the kernel drops it when the process ends.
    int fd;
    do {
      fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      status = failure(errno);
      return nullptr;
    }
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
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

  FileStatus rewrite(const std::string& path, std::string_view content) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(errno);
    int code = writeAll(fd, content);
    if (::close(fd) != 0 && code == 0) code = errno;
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
};

}  // namespace

std::string describeSystemError(int code) { return describeErrno(code); }

FileIo& systemFileIo() {
  static PosixFileIo io;
  return io;
}

}  // namespace legacy

