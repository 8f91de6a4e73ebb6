#include "reconcile/file_facts.h"

#include <algorithm>
#include <chrono>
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
  if (!fingerprints) return factsOf(io, path, std::move(f.name), *file, nullptr);
  FingerprintingFile hashing(*file);
  return factsOf(io, path, std::move(f.name), *file, &hashing);
}

FileFacts factsOf(legacy::FileIo& io, const std::string& path, std::string name, legacy::ReadFile& file,
                  FingerprintingFile* hashing) {
  FileFacts f;
  f.name = std::move(name);
  f.size = file.size();
  if (hashing != nullptr) {
    f.sha256 = hashing->finish();
    if (f.sha256.empty()) f.error = "não pôde ser lido até o fim";
  } else {
    f.error = kNotFingerprinted;
  }
  f.modified = modifiedText(io, path);
  return f;
}

std::string modifiedText(legacy::FileIo& io, const std::string& path) {
  std::chrono::system_clock::time_point when;
  if (!io.lastWritten(path, when).ok()) return {};
  return localTimeText(when);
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
