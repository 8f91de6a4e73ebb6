#pragma once
// The test kit's file systems: the table driver's FileIo and GravaLinha's OutputIo held in memory
// (paths to bytes, directories implied by the paths of the files under them), and decorators that
// fail a chosen call of either, over the memory ones or over the system's. Used by the tests and
// the fuzz targets; free of any test framework.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generator/grava_linha.h"
#include "legacy/file_io.h"
#include "legacy/paths.h"

namespace testkit {

// The reads made of memory files (offset, size), across files, and the one that is to fail, with
// the system's error it gives (EINTR: a read a signal cut short, which the caller makes again).
struct ReadLog {
  std::vector<std::pair<std::uint64_t, std::size_t>> reads;
  int failAt = -1;  // index in `reads` of the read that fails
  int failWith = EIO;
};

// The status of a read that failed with the system's error `code`.
inline legacy::FileStatus readFailure(int code) {
  return {code == EINTR ? legacy::FileError::Interrupted : legacy::FileError::Other, code, legacy::describeErrno(code)};
}

// A file's bytes in memory, read at most `piece` bytes at a time (as a slow or network file
// answers), the read numbered `failAt` (from 0) failing. Built from a temporary it keeps the
// bytes; built from a string it reads that string as it stands at each read.
class MemoryReadFile final : public legacy::ReadFile {
 public:
  explicit MemoryReadFile(std::string&& bytes, std::size_t piece = SIZE_MAX, int failAt = -1, int failWith = EIO)
      : owned_(std::move(bytes)), bytes_(&owned_), piece_(piece), failAt_(failAt), failWith_(failWith) {}
  MemoryReadFile(const std::string& bytes, ReadLog* log) : bytes_(&bytes), piece_(SIZE_MAX), log_(log) {}
  std::int64_t readOnce(std::uint64_t offset, char* buffer, std::size_t size, legacy::FileStatus& status) override {
    if (log_ != nullptr) {
      log_->reads.emplace_back(offset, size);
      if (static_cast<int>(log_->reads.size()) - 1 == log_->failAt) {
        status = readFailure(log_->failWith);
        return -1;
      }
    }
    if (reads_++ == failAt_) {
      status = readFailure(failWith_);
      return -1;
    }
    if (offset >= bytes_->size()) return 0;
    const std::size_t n = std::min({size, piece_, bytes_->size() - static_cast<std::size_t>(offset)});
    std::memcpy(buffer, bytes_->data() + offset, n);
    return static_cast<std::int64_t>(n);
  }
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_->size()); }

 private:
  std::string owned_;
  const std::string* bytes_;
  std::size_t piece_;
  int failAt_ = -1;
  int failWith_ = EIO;
  int reads_ = 0;
  ReadLog* log_ = nullptr;
};

class MemoryFileIo final : public legacy::FileIo {
 public:
  std::map<std::string, std::string> files;
  ReadLog log;           // every read of every file opened
  bool logReads = true;  // off where several threads read at once: the log is not shared safely

  std::unique_ptr<legacy::ReadFile> open(const std::string& path, bool, legacy::FileStatus& status) override {
    auto it = files.find(path);
    if (it == files.end()) {
      const bool dir = isDirectory(path);
      status = legacy::FileStatus{dir ? legacy::FileError::NotAFile : legacy::FileError::NotFound,
                                  dir ? EISDIR : ENOENT, legacy::describeErrno(dir ? EISDIR : ENOENT)};
      return nullptr;
    }
    status = {};
    return std::make_unique<MemoryReadFile>(it->second, logReads ? &log : nullptr);
  }
  legacy::FileStatus create(const std::string& path, std::string_view content) override {
    if (exists(path)) return legacy::FileStatus{legacy::FileError::Exists, EEXIST, legacy::describeErrno(EEXIST)};
    files.emplace(path, std::string(content));
    return {};
  }
  legacy::Probe probe(const std::string& path) override {
    legacy::Probe p;
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    auto it = files.lower_bound(prefix);
    if (it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
      p.presence = legacy::Presence::Directory;
    } else if (files.count(path) != 0) {
      p.presence = legacy::Presence::File;
    }
    return p;
  }
  bool list(const std::string& directory, std::vector<std::string>& names) override {
    std::string prefix = directory;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    std::set<std::string> seen;
    for (auto it = files.lower_bound(prefix); it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
      const std::string rest = it->first.substr(prefix.size());
      seen.insert(rest.substr(0, rest.find('/')));
    }
    names.assign(seen.begin(), seen.end());
    return !names.empty();
  }
  legacy::FileStatus rewrite(const std::string& path, std::string_view content) override {
    auto it = files.find(path);
    if (it == files.end()) return legacy::FileStatus{legacy::FileError::NotFound, ENOENT, legacy::describeErrno(ENOENT)};
    it->second = std::string(content);
    return {};
  }
  // The time in `written`, the clock's epoch for a file not given one.
  std::map<std::string, std::chrono::system_clock::time_point> written;
  legacy::FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) override {
    if (probe(path).presence == legacy::Presence::Missing)
      return legacy::FileStatus{legacy::FileError::NotFound, ENOENT, legacy::describeErrno(ENOENT)};
    const auto it = written.find(path);
    when = it != written.end() ? it->second : std::chrono::system_clock::time_point{};
    return {};
  }
  legacy::FileStatus replace(const std::string& from, const std::string& to) override {
    const auto it = files.find(from);
    if (it == files.end()) return legacy::FileStatus{legacy::FileError::NotFound, ENOENT, legacy::describeErrno(ENOENT)};
    if (isDirectory(to)) return legacy::FileStatus{legacy::FileError::NotAFile, EISDIR, legacy::describeErrno(EISDIR)};
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return {};
  }
  // Directories are there as soon as a file is under them; only a file of the name of one of
  // them is in the way.
  legacy::FileStatus makeDirectory(const std::string& path) override {
    for (std::size_t end = 1; end <= path.size(); ++end) {
      if ((end == path.size() || path[end] == '/') && files.count(path.substr(0, end)) != 0)
        return legacy::FileStatus{legacy::FileError::Exists, EEXIST, legacy::describeErrno(EEXIST)};
    }
    return {};
  }
};

// A FileIo over another that fails what a test names: the reads of one table after a number of
// them succeeded (counted for each open of the file), the read/write open of one table or of
// every one, every open of one table or of every one, every create, the existence test of one
// name, or every replace; and a log of the opens and creates asked for.
class FaultyFileIo final : public legacy::FileIo {
 public:
  explicit FaultyFileIo(legacy::FileIo& inner) : inner_(inner) {}

  std::string failReadsOf;  // file name, as HISTOR.DBF
  int goodReads = 0;
  std::string denyWritable;  // file name whose read/write open is refused with EACCES
  bool denyEveryWritable = false;
  bool denyAll = false;  // every open refused with EACCES
  std::string denyOf;    // file name whose every open is refused with EACCES
  int createError = 0;   // every create refused with this error code, of this kind
  legacy::FileError createKind = legacy::FileError::AccessDenied;
  std::string failProbeOf;  // file or directory name whose existence test fails with EACCES
  int rewriteError = 0;     // every rewrite refused with this errno
  std::string failTimeOf;   // file name whose time of last write cannot be had (EIO)
  int replaceError = 0;     // every replace refused with this errno

  struct Open {
    std::string path;
    bool writable;
  };
  std::vector<Open> opens;
  std::vector<std::string> created;  // creates asked for, refused ones included

  std::unique_ptr<legacy::ReadFile> open(const std::string& path, bool writable, legacy::FileStatus& status) override {
    {
      const std::lock_guard<std::mutex> hold(logLock_);  // the reconciliation opens from several threads
      opens.push_back({path, writable});
    }
    if (denyAll || (!denyOf.empty() && fileName(path) == denyOf) ||
        (writable && (denyEveryWritable || (!denyWritable.empty() && fileName(path) == denyWritable)))) {
      status = {legacy::FileError::AccessDenied, EACCES, legacy::describeErrno(EACCES)};
      return nullptr;
    }
    auto file = inner_.open(path, writable, status);
    if (file && !failReadsOf.empty() && fileName(path) == failReadsOf) {
      return std::make_unique<Failing>(std::move(file), goodReads);
    }
    return file;
  }
  legacy::FileStatus create(const std::string& path, std::string_view content) override {
    created.push_back(path);
    if (createError != 0) return {createKind, createError, legacy::describeErrno(createError)};
    return inner_.create(path, content);
  }
  legacy::Probe probe(const std::string& path) override {
    if (!failProbeOf.empty() && fileName(path) == failProbeOf)
      return legacy::Probe{legacy::Presence::Missing,
                           {legacy::FileError::AccessDenied, EACCES, legacy::describeErrno(EACCES)}};
    return inner_.probe(path);
  }
  bool list(const std::string& d, std::vector<std::string>& names) override { return inner_.list(d, names); }
  legacy::FileStatus rewrite(const std::string& path, std::string_view content) override {
    if (rewriteError != 0) return {legacy::FileError::Other, rewriteError, legacy::describeErrno(rewriteError)};
    return inner_.rewrite(path, content);
  }
  legacy::FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) override {
    if (!failTimeOf.empty() && fileName(path) == failTimeOf)
      return {legacy::FileError::Other, EIO, legacy::describeErrno(EIO)};
    return inner_.lastWritten(path, when);
  }
  legacy::FileStatus replace(const std::string& from, const std::string& to) override {
    if (replaceError != 0) return {legacy::FileError::Other, replaceError, legacy::describeErrno(replaceError)};
    return inner_.replace(from, to);
  }
  legacy::FileStatus makeDirectory(const std::string& path) override { return inner_.makeDirectory(path); }

 private:
  static std::string_view fileName(std::string_view path) { return path.substr(legacy::fileNameStart(path)); }
  class Failing final : public legacy::ReadFile {
   public:
    Failing(std::unique_ptr<legacy::ReadFile> f, int good) : file_(std::move(f)), good_(good) {}
    std::int64_t readOnce(std::uint64_t offset, char* buffer, std::size_t size, legacy::FileStatus& status) override {
      if (good_-- <= 0) {
        status = readFailure(EIO);
        return -1;
      }
      return file_->readOnce(offset, buffer, size, status);
    }
    std::int64_t size() override { return file_->size(); }

   private:
    std::unique_ptr<legacy::ReadFile> file_;
    int good_;
  };
  legacy::FileIo& inner_;
  std::mutex logLock_;
};

// GravaLinha's calls over files held in memory. GravaLinha holds one file open at a time, so
// one handle serves. A path in `devices` is a device, one in `directories` a directory. Each file
// the calls create gets a serial number of its own, its identity; replace() puts another file
// in a path's place.
class MemoryOutputIo final : public generator::OutputIo {
 public:
#ifdef _WIN32
  static constexpr int kAlreadyExists = 80;  // ERROR_FILE_EXISTS
#else
  static constexpr int kAlreadyExists = EEXIST;
#endif
  std::map<std::string, std::string> files;
  std::set<std::string> devices;
  std::set<std::string> directories;

  void replace(const std::string& path, std::string bytes) {
    files[path] = std::move(bytes);
    serials_[path] = ++lastSerial_;
  }

  int openExisting(const char* path) override {
    if (files.count(path) == 0) {
      setLastError(ENOENT);
      return -1;
    }
    return handleFor(path);
  }
  int createNew(const char* path) override {
    if (directories.count(path) != 0 || !files.emplace(path, std::string()).second) {
      setLastError(kAlreadyExists);
      return -1;
    }
    serials_[path] = ++lastSerial_;
    return handleFor(path);
  }
  bool isDevice(int) override { return devices.count(current_) != 0; }
  std::int64_t seekEnd(int) override {
    position_ = static_cast<std::int64_t>(files[current_].size());
    return position_;
  }
  std::int64_t write(int, const char* data, std::size_t size) override {
    std::string& f = files[current_];
    f.resize(std::max<std::size_t>(f.size(), static_cast<std::size_t>(position_)));
    f.replace(static_cast<std::size_t>(position_), size, data, size);
    position_ += static_cast<std::int64_t>(size);
    return static_cast<std::int64_t>(size);
  }
  int truncate(int, std::int64_t length) override {
    files[current_].resize(static_cast<std::size_t>(length));
    return 0;
  }
  int close(int) override { return 0; }
  generator::RemoveResult remove(const char* path) override {
    serials_.erase(path);
    return files.erase(path) != 0 ? generator::RemoveResult::Removed : generator::RemoveResult::Absent;
  }
  bool identify(int, generator::FileIdentity& identity) override { return lookUp(current_.c_str(), identity); }
  bool lookUp(const char* path, generator::FileIdentity& identity) override {
    identity = generator::FileIdentity{};
    if (directories.count(path) != 0) {
      identity.kind = generator::FileIdentity::Kind::Directory;
    } else if (const auto file = files.find(path); file != files.end()) {
      identity.kind = devices.count(path) != 0 ? generator::FileIdentity::Kind::Other : generator::FileIdentity::Kind::File;
      identity.volume = 1;
      identity.file = serials_.count(path) != 0 ? serials_.at(path) : 0;
      identity.size = static_cast<std::int64_t>(file->second.size());
    }
    return true;
  }

 private:
  int handleFor(const char* path) {
    current_ = path;
    position_ = 0;
    return kHandle;
  }
  static constexpr int kHandle = 3;
  std::string current_;
  std::int64_t position_ = 0;
  std::map<std::string, std::uint64_t> serials_;
  std::uint64_t lastSerial_ = 0;
};

// An OutputIo over another that logs every call and fails the one a test names: the k-th call
// (from 1) of one kind with an error code, writes that take only so much, a device that fills up,
// a delete that is refused. The inner calls' own errors come through as they are.
class FaultyOutputIo final : public generator::OutputIo {
 public:
  enum class Call { None, OpenExisting, CreateNew, Seek, Write, Close, LookUp };

  explicit FaultyOutputIo(generator::OutputIo& inner, Call call = Call::None, int k = 1, int error = EIO)
      : inner_(inner), call_(call), k_(k), error_(error) {}

  std::size_t maxWrite = 0;    // the most one write takes; 0: no limit
  std::int64_t capacity = -1;  // bytes taken in all, then a write takes nothing; -1: no limit
  std::optional<generator::RemoveResult> removeAnswer;  // with removeError: a delete that fails so
  int removeError = 0;
  std::vector<std::string> calls;
  std::vector<std::string> opened;  // the paths given to openExisting

  int openExisting(const char* path) override {
    log("openExisting");
    opened.push_back(path);
    if (fails(Call::OpenExisting)) return -1;
    return forward(inner_.openExisting(path));
  }
  int createNew(const char* path) override {
    log("createNew");
    if (fails(Call::CreateNew)) return -1;
    return forward(inner_.createNew(path));
  }
  bool isDevice(int handle) override {
    log("isDevice");
    return inner_.isDevice(handle);
  }
  std::int64_t seekEnd(int handle) override {
    log("seekEnd");
    if (fails(Call::Seek)) return -1;
    return forward(inner_.seekEnd(handle));
  }
  std::int64_t write(int handle, const char* data, std::size_t size) override {
    log("write");
    if (fails(Call::Write)) return -1;
    if (maxWrite > 0 && size > maxWrite) size = maxWrite;
    if (capacity >= 0) {
      if (capacity == 0) return 0;
      size = std::min(size, static_cast<std::size_t>(capacity));
      capacity -= static_cast<std::int64_t>(size);
    }
    return forward(inner_.write(handle, data, size));
  }
  int truncate(int handle, std::int64_t length) override {
    log("truncate");
    return forward(inner_.truncate(handle, length));
  }
  int close(int handle) override {
    log("close");
    const int rc = forward(inner_.close(handle));  // closed in any case: no handle is leaked
    if (fails(Call::Close)) return -1;
    return rc;
  }
  bool identify(int handle, generator::FileIdentity& identity) override {
    log("identify");
    return forward(inner_.identify(handle, identity) ? 0 : -1) == 0;
  }
  bool lookUp(const char* path, generator::FileIdentity& identity) override {
    log("lookUp");
    if (fails(Call::LookUp)) return false;
    return forward(inner_.lookUp(path, identity) ? 0 : -1) == 0;
  }
  generator::RemoveResult remove(const char* path) override {
    log("remove");
    if (removeAnswer) {
      setLastError(removeError);
      return *removeAnswer;
    }
    const generator::RemoveResult result = inner_.remove(path);
    if (result == generator::RemoveResult::NotRemoved || result == generator::RemoveResult::NotChecked) {
      setLastError(inner_.lastError());
    }
    return result;
  }

 private:
  void log(const char* call) { calls.emplace_back(call); }
  template <class T>
  T forward(T result) {
    if (result < 0) setLastError(inner_.lastError());
    return result;
  }
  bool fails(Call call) {
    if (call != call_ || ++seen_ != k_) return false;
    setLastError(error_);
    return true;
  }
  generator::OutputIo& inner_;
  Call call_;
  int k_;
  int error_;
  int seen_ = 0;
};

}  // namespace testkit
