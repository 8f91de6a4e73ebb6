#pragma once
// In-memory file systems for the fuzz targets: the table driver's FileIo and GravaLinha's
// OutputIo over a map of paths to bytes, so that a run touches no disk and every input can be
// replayed exactly. Directories are implied by the paths of the files under them.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generator/grava_linha.h"
#include "legacy/file_io.h"

namespace fuzzing {

class MemoryFileIo final : public legacy::FileIo {
 public:
  std::map<std::string, std::string> files;

  std::unique_ptr<legacy::ReadFile> open(const std::string& path, bool, legacy::FileStatus& status) override {
    auto it = files.find(path);
    if (it == files.end()) {
      const bool dir = isDirectory(path);
      status = legacy::FileStatus{dir ? legacy::FileError::NotAFile : legacy::FileError::NotFound,
                                  dir ? EISDIR : ENOENT, legacy::describeErrno(dir ? EISDIR : ENOENT)};
      return nullptr;
    }
    status = {};
    return std::make_unique<File>(it->second);
  }
  legacy::FileStatus create(const std::string& path, std::string_view content) override {
    if (exists(path)) return legacy::FileStatus{legacy::FileError::Other, EEXIST, legacy::describeErrno(EEXIST)};
    files.emplace(path, std::string(content));
    return {};
  }
  bool exists(const std::string& path) override { return files.count(path) != 0 || isDirectory(path); }
  bool isDirectory(const std::string& path) override {
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    auto it = files.lower_bound(prefix);
    return it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0;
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

 private:
  class File final : public legacy::ReadFile {
   public:
    explicit File(const std::string& bytes) : bytes_(bytes) {}
    std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
      if (offset >= bytes_.size()) return 0;
      const std::size_t n = std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset));
      std::memcpy(buffer, bytes_.data() + offset, n);
      return static_cast<std::int64_t>(n);
    }
    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }

   private:
    const std::string& bytes_;
  };
};

// GravaLinha's calls over files held in memory. GravaLinha holds one file open at a time, so
// one handle serves.
class MemoryOutputIo final : public generator::OutputIo {
 public:
  std::map<std::string, std::string> files;

  int openExisting(const char* path) override {
    if (files.count(path) == 0) {
      setLastError(ENOENT);
      return -1;
    }
    return handleFor(path);
  }
  int createNew(const char* path) override {
    if (!files.emplace(path, std::string()).second) {
      setLastError(EEXIST);
      return -1;
    }
    return handleFor(path);
  }
  bool isDevice(int) override { return false; }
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
    return files.erase(path) != 0 ? generator::RemoveResult::Removed : generator::RemoveResult::Absent;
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
};

}  // namespace fuzzing
