#include "reconcile/file_facts.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace reconcile {

std::int64_t FingerprintingFile::readOnce(std::uint64_t offset, char* buffer, std::size_t size,
                                          legacy::FileStatus& status) {
  const std::int64_t n = inner_.readOnce(offset, buffer, size, status);
  if (n > 0 && offset <= hashed_ && offset + static_cast<std::uint64_t>(n) > hashed_) {
    const std::uint64_t skip = hashed_ - offset;
    hash_.update(buffer + skip, static_cast<std::size_t>(static_cast<std::uint64_t>(n) - skip));
    hashed_ = offset + static_cast<std::uint64_t>(n);
  }
  return n;
}

std::string FingerprintingFile::finish() {
  std::vector<char> block(std::size_t{1} << 20);
  for (;;) {
    const std::int64_t n = inner_.readAt(hashed_, block.data(), block.size());
    if (n < 0) return {};
    if (n == 0) break;
    hash_.update(block.data(), static_cast<std::size_t>(n));
    hashed_ += static_cast<std::uint64_t>(n);
  }
  return hash_.hex();
}

FileFacts factsOf(legacy::FileIo& io, const std::string& path, std::string name, bool fingerprints) {
  FileFacts f;
  f.name = std::move(name);
  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  if (!file) {
    f.error = status.text;
    return f;
  }
  f.size = file->size();
  if (fingerprints) {
    FingerprintingFile hashing(*file);
    f.sha256 = hashing.finish();
    if (f.sha256.empty()) f.error = "não pôde ser lido até o fim";
  } else {
    f.error = kNotFingerprinted;
  }
  f.modified = modifiedText(path);
  return f;
}

std::string modifiedText(const std::string& path) {
  // The file layer has no time query; this one question goes to the system's directory entry.
  std::error_code ec;
  const std::filesystem::file_time_type t = std::filesystem::last_write_time(std::filesystem::u8path(path), ec);
  if (ec) return {};
  return localTimeText(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(t)));
}

bool TablesRead::claim(const std::string& path) {
  const std::lock_guard<std::mutex> hold(lock_);
  return claimed_.insert(path).second;
}

void TablesRead::add(FileFacts facts) {
  const std::lock_guard<std::mutex> hold(lock_);
  facts_.push_back(std::move(facts));
}

std::vector<FileFacts> TablesRead::take() {
  const std::lock_guard<std::mutex> hold(lock_);
  std::vector<FileFacts> out = std::move(facts_);
  std::sort(out.begin(), out.end(), [](const FileFacts& a, const FileFacts& b) { return a.name < b.name; });
  return out;
}

}  // namespace reconcile
