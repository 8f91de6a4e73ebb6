#pragma once
// The test kit's file systems: the engine's FileIo held in memory (paths to bytes, directories
// implied by the paths of the files under them), tables and CTB.TXT alike, and a decorator that
// fails a chosen call, over the memory one or over the system's. Used by the tests and the fuzz
// targets; free of any test framework.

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

// The status of a call that failed with the errno value `code`, of the kind a POSIX file layer
// gives it (EINTR: a call a signal cut short, which the layer above makes again).
inline legacy::FileStatus failureOf(int code) {
  legacy::FileError kind = legacy::FileError::Other;
  switch (code) {
    case EINTR: kind = legacy::FileError::Interrupted; break;
    case ENOENT: kind = legacy::FileError::NotFound; break;
    case EEXIST: kind = legacy::FileError::Exists; break;
    case EACCES:
    case EPERM:
    case EROFS: kind = legacy::FileError::AccessDenied; break;
    case EISDIR: kind = legacy::FileError::NotAFile; break;
    case ESPIPE: kind = legacy::FileError::NotSeekable; break;
    default: break;
  }
  return {kind, code, legacy::describeErrno(code)};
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
        status = failureOf(log_->failWith);
        return -1;
      }
    }
    if (reads_++ == failAt_) {
      status = failureOf(failWith_);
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

// A file system in memory. Each file the output's calls open has a handle of its own. A path in `devices` is a device, one in `directories` a directory. Each file the
// output's calls create gets a serial number of its own, its identity; putInPlace() puts another
// file in a path's place.
class MemoryFileIo final : public legacy::FileIo {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> devices;
  std::set<std::string> directories;
  ReadLog log;           // every read of every file opened
  bool logReads = true;  // off where several threads read at once: the log is not shared safely

  void putInPlace(const std::string& path, std::string bytes) {
    files[path] = std::move(bytes);
    serials_[path] = ++lastSerial_;
  }

  std::unique_ptr<legacy::ReadFile> openOnce(const std::string& path, bool, legacy::FileStatus& status) override {
    auto it = files.find(path);
    if (it == files.end()) {
      status = failureOf(isDirectory(path) ? EISDIR : ENOENT);
      return nullptr;
    }
    status = {};
    return std::make_unique<MemoryReadFile>(it->second, logReads ? &log : nullptr);
  }
  legacy::FileStatus createOnce(const std::string& path, std::string_view content) override {
    if (exists(path)) return failureOf(EEXIST);
    files.emplace(path, std::string(content));
    return {};
  }
  legacy::Probe probe(const std::string& path) override {
    legacy::Probe p;
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    auto it = files.lower_bound(prefix);
    if ((it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0) || directories.count(path) != 0) {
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
  legacy::FileStatus rewriteOnce(const std::string& path, std::string_view content) override {
    auto it = files.find(path);
    if (it == files.end()) return failureOf(ENOENT);
    it->second = std::string(content);
    return {};
  }
  // The time in `written`, the clock's epoch for a file not given one.
  std::map<std::string, std::chrono::system_clock::time_point> written;
  legacy::FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) override {
    if (probe(path).presence == legacy::Presence::Missing) return failureOf(ENOENT);
    const auto it = written.find(path);
    when = it != written.end() ? it->second : std::chrono::system_clock::time_point{};
    return {};
  }
  legacy::FileStatus replace(const std::string& from, const std::string& to) override {
    const auto it = files.find(from);
    if (it == files.end()) return failureOf(ENOENT);
    if (isDirectory(to)) return failureOf(EISDIR);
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
        return failureOf(EEXIST);
    }
    return {};
  }

  // The output.
  legacy::FileHandle openForAppendOnce(const char* path, legacy::FileStatus& status) override {
    if (files.count(path) == 0) {
      status = failureOf(ENOENT);
      return -1;
    }
    return handleFor(path);
  }
  legacy::FileHandle createForAppendOnce(const char* path, legacy::FileStatus& status) override {
    if (exists(path)) {
      status = failureOf(EEXIST);
      return -1;
    }
    files.emplace(path, std::string());
    serials_[path] = ++lastSerial_;
    return handleFor(path);
  }
  bool isDevice(legacy::FileHandle h) override { return devices.count(open_[h].path) != 0; }
  std::int64_t seekEnd(legacy::FileHandle h, legacy::FileStatus&) override {
    Handle& o = open_[h];
    o.position = static_cast<std::int64_t>(files[o.path].size());
    return o.position;
  }
  std::int64_t writeOnce(legacy::FileHandle h, const char* data, std::size_t size, legacy::FileStatus&) override {
    Handle& o = open_[h];
    std::string& f = files[o.path];
    f.resize(std::max<std::size_t>(f.size(), static_cast<std::size_t>(o.position)));
    f.replace(static_cast<std::size_t>(o.position), size, data, size);
    o.position += static_cast<std::int64_t>(size);
    return static_cast<std::int64_t>(size);
  }
  legacy::FileStatus truncate(legacy::FileHandle h, std::int64_t length) override {
    files[open_[h].path].resize(static_cast<std::size_t>(length));
    return {};
  }
  legacy::FileStatus close(legacy::FileHandle h) override {
    open_.erase(h);
    return {};
  }
  legacy::FileStatus remove(const char* path) override {
    serials_.erase(path);
    return files.erase(path) != 0 ? legacy::FileStatus{} : failureOf(ENOENT);
  }
  legacy::FileStatus identify(legacy::FileHandle h, legacy::FileIdentity& identity) override {
    return lookUp(open_[h].path.c_str(), identity);
  }
  legacy::FileStatus lookUp(const char* path, legacy::FileIdentity& identity) override {
    using Kind = legacy::FileIdentity::Kind;
    identity = legacy::FileIdentity{};
    if (directories.count(path) != 0) {
      identity.kind = Kind::Directory;
    } else if (const auto file = files.find(path); file != files.end()) {
      identity.kind = devices.count(path) != 0 ? Kind::Other : Kind::File;
      identity.volume = 1;
      identity.file = serials_.count(path) != 0 ? serials_.at(path) : 0;
      identity.size = static_cast<std::int64_t>(file->second.size());
    }
    return {};
  }

 private:
  legacy::FileHandle handleFor(const char* path) {
    open_[++lastHandle_] = Handle{path, 0};
    return lastHandle_;
  }
  struct Handle {
    std::string path;
    std::int64_t position = 0;
  };
  std::map<legacy::FileHandle, Handle> open_;
  legacy::FileHandle lastHandle_ = 2;
  std::map<std::string, std::uint64_t> serials_;
  std::uint64_t lastSerial_ = 0;
};

// A FileIo over another that fails what a test names: the k-th call (from 1; 0: none, the calls of
// the kind only logged) of one kind with an errno value (EINTR: a call that is interrupted once,
// and made again by the layer above); the
// reads of one table after a number of them succeeded (counted for each open of the file), the
// read/write open of one table or of every one, every open of one table or of every one, every
// create, the existence test of one name; the output's writes that take only so much, a device
// that fills up, a delete that is answered as the test says. It logs the calls of the output and
// of the kinds that can be failed, and the opens and creates asked for. The inner calls' own
// failures come through as they are.
class FaultyFileIo final : public legacy::FileIo {
 public:
  enum class Call {
    None, Open, Create, LockDirectory, Read,                                 // the tables and the lock
    OpenForAppend, CreateForAppend, Seek, Write, Close, LookUp,  // the output
  };

  explicit FaultyFileIo(legacy::FileIo& inner, Call call = Call::None, int k = 1, int error = EIO)
      : inner_(inner), call_(call), k_(k), error_(error) {}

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

  std::size_t maxWrite = 0;    // the most one write of the output takes; 0: no limit
  std::int64_t capacity = -1;  // bytes the output takes in all, then a write takes nothing; -1: no limit
  std::optional<legacy::FileStatus> removeAnswer;  // what every delete answers, the file left as it is

  struct Open {
    std::string path;
    bool writable;
  };
  std::vector<Open> opens;
  std::vector<std::string> created;   // creates asked for, refused ones included
  std::vector<std::string> calls;     // "open", "read", "lockDirectory", the output's calls by name
  std::vector<std::string> appended;  // the paths given to openForAppend

  std::unique_ptr<legacy::ReadFile> openOnce(const std::string& path, bool writable, legacy::FileStatus& status) override {
    {
      const std::lock_guard<std::mutex> hold(logLock_);  // the reconciliation opens from several threads
      opens.push_back({path, writable});
      if (logged(Call::Open)) log("open");
    }
    if (denyAll || (!denyOf.empty() && fileName(path) == denyOf) ||
        (writable && (denyEveryWritable || (!denyWritable.empty() && fileName(path) == denyWritable)))) {
      status = failureOf(EACCES);
      return nullptr;
    }
    if (fails(Call::Open, status)) return nullptr;
    auto file = inner_.openOnce(path, writable, status);
    if (file && !failReadsOf.empty() && fileName(path) == failReadsOf) {
      return std::make_unique<Failing>(std::move(file), goodReads);
    }
    if (file && call_ == Call::Read) return std::make_unique<Counted>(std::move(file), *this);
    return file;
  }
  legacy::FileStatus createOnce(const std::string& path, std::string_view content) override {
    created.push_back(path);
    if (logged(Call::Create)) log("create");
    if (createError != 0) return {createKind, createError, legacy::describeErrno(createError)};
    legacy::FileStatus status;
    if (fails(Call::Create, status)) return status;
    return inner_.createOnce(path, content);
  }
  std::unique_ptr<legacy::DirectoryLock> lockDirectoryOnce(const std::string& directory,
                                                           legacy::FileStatus& status) override {
    if (logged(Call::LockDirectory)) log("lockDirectory");
    if (fails(Call::LockDirectory, status)) return nullptr;
    return inner_.lockDirectoryOnce(directory, status);
  }
  legacy::Probe probe(const std::string& path) override {
    if (!failProbeOf.empty() && fileName(path) == failProbeOf) return legacy::Probe{legacy::Presence::Missing, failureOf(EACCES)};
    return inner_.probe(path);
  }
  bool list(const std::string& d, std::vector<std::string>& names) override { return inner_.list(d, names); }
  legacy::FileStatus rewriteOnce(const std::string& path, std::string_view content) override {
    if (rewriteError != 0) return {legacy::FileError::Other, rewriteError, legacy::describeErrno(rewriteError)};
    return inner_.rewriteOnce(path, content);
  }
  legacy::FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) override {
    if (!failTimeOf.empty() && fileName(path) == failTimeOf) return failureOf(EIO);
    return inner_.lastWritten(path, when);
  }
  legacy::FileStatus replace(const std::string& from, const std::string& to) override {
    if (replaceError != 0) return {legacy::FileError::Other, replaceError, legacy::describeErrno(replaceError)};
    return inner_.replace(from, to);
  }
  legacy::FileStatus makeDirectory(const std::string& path) override { return inner_.makeDirectory(path); }

  // The output.
  legacy::FileHandle openForAppendOnce(const char* path, legacy::FileStatus& status) override {
    log("openForAppend");
    appended.push_back(path);
    if (fails(Call::OpenForAppend, status)) return -1;
    return inner_.openForAppendOnce(path, status);
  }
  legacy::FileHandle createForAppendOnce(const char* path, legacy::FileStatus& status) override {
    log("createForAppend");
    if (fails(Call::CreateForAppend, status)) return -1;
    return inner_.createForAppendOnce(path, status);
  }
  bool isDevice(legacy::FileHandle file) override {
    log("isDevice");
    return inner_.isDevice(file);
  }
  std::int64_t seekEnd(legacy::FileHandle file, legacy::FileStatus& status) override {
    log("seekEnd");
    if (fails(Call::Seek, status)) return -1;
    return inner_.seekEnd(file, status);
  }
  std::int64_t writeOnce(legacy::FileHandle file, const char* data, std::size_t size,
                         legacy::FileStatus& status) override {
    log("write");
    if (fails(Call::Write, status)) return -1;
    if (maxWrite > 0 && size > maxWrite) size = maxWrite;
    if (capacity >= 0) {
      if (capacity == 0) return 0;
      size = std::min(size, static_cast<std::size_t>(capacity));
      capacity -= static_cast<std::int64_t>(size);
    }
    return inner_.writeOnce(file, data, size, status);
  }
  legacy::FileStatus truncate(legacy::FileHandle file, std::int64_t length) override {
    log("truncate");
    return inner_.truncate(file, length);
  }
  legacy::FileStatus close(legacy::FileHandle file) override {
    log("close");
    legacy::FileStatus status = inner_.close(file);  // closed in any case: no handle is leaked
    fails(Call::Close, status);
    return status;
  }
  legacy::FileStatus identify(legacy::FileHandle file, legacy::FileIdentity& identity) override {
    log("identify");
    return inner_.identify(file, identity);
  }
  legacy::FileStatus lookUp(const char* path, legacy::FileIdentity& identity) override {
    log("lookUp");
    legacy::FileStatus status;
    if (fails(Call::LookUp, status)) return status;
    return inner_.lookUp(path, identity);
  }
  legacy::FileStatus remove(const char* path) override {
    log("remove");
    if (removeAnswer) return *removeAnswer;
    return inner_.remove(path);
  }

 private:
  static std::string_view fileName(std::string_view path) { return path.substr(legacy::fileNameStart(path)); }
  void log(const char* call) { calls.emplace_back(call); }
  // The tables' calls are logged only in a test that fails their kind: the reconciliation reads
  // from several threads.
  bool logged(Call call) const { return call == call_; }
  // Whether this is the call to fail; if so, `status` says how: of the kind a POSIX layer gives
  // the errno value, in the words the system has for the code, as the run's messages show it.
  bool fails(Call call, legacy::FileStatus& status) {
    if (call != call_ || ++seen_ != k_) return false;
    status = {failureOf(error_).error, error_, legacy::describeSystemError(error_)};
    return true;
  }
  class Failing final : public legacy::ReadFile {
   public:
    Failing(std::unique_ptr<legacy::ReadFile> f, int good) : file_(std::move(f)), good_(good) {}
    std::int64_t readOnce(std::uint64_t offset, char* buffer, std::size_t size, legacy::FileStatus& status) override {
      if (good_-- <= 0) {
        status = failureOf(EIO);
        return -1;
      }
      return file_->readOnce(offset, buffer, size, status);
    }
    std::int64_t size() override { return file_->size(); }

   private:
    std::unique_ptr<legacy::ReadFile> file_;
    int good_;
  };
  // A file whose reads count towards the k-th read of all, for Call::Read.
  class Counted final : public legacy::ReadFile {
   public:
    Counted(std::unique_ptr<legacy::ReadFile> f, FaultyFileIo& io) : file_(std::move(f)), io_(io) {}
    std::int64_t readOnce(std::uint64_t offset, char* buffer, std::size_t size, legacy::FileStatus& status) override {
      io_.log("read");
      if (io_.fails(Call::Read, status)) return -1;
      return file_->readOnce(offset, buffer, size, status);
    }
    std::int64_t size() override { return file_->size(); }

   private:
    std::unique_ptr<legacy::ReadFile> file_;
    FaultyFileIo& io_;
  };
  legacy::FileIo& inner_;
  Call call_;
  int k_;
  int error_;
  int seen_ = 0;
  std::mutex logLock_;
};

}  // namespace testkit
