#include "reconcile/file_facts.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace reconcile {

namespace {

// Copies waiting for the hashing thread at the most: the check never runs further ahead of the
// hash than this many reads (a few megabytes).
constexpr std::size_t kPendingReads = 8;

// Reads `file` from `offset` to its end a block at a time, each block to `take`; false when a read
// failed.
template <class F>
bool readOnFrom(legacy::ReadFile& file, std::uint64_t offset, F take) {
  std::vector<char> block(std::size_t{1} << 20);
  for (;;) {
    const std::int64_t n = file.readAt(offset, block.data(), block.size());
    if (n < 0) return false;
    if (n == 0) return true;
    take(block.data(), static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
}

}  // namespace

FingerprintingFile::~FingerprintingFile() { stop(); }

std::int64_t FingerprintingFile::readOnce(std::uint64_t offset, char* buffer, std::size_t size,
                                          legacy::FileStatus& status) {
  const std::int64_t n = inner_.readOnce(offset, buffer, size, status);
  if (n > 0 && offset <= handed_ && offset + static_cast<std::uint64_t>(n) > handed_) {
    const std::uint64_t skip = handed_ - offset;
    hashNext(buffer + skip, static_cast<std::size_t>(static_cast<std::uint64_t>(n) - skip));
  }
  return n;
}

void FingerprintingFile::hashNext(const char* data, std::size_t size) {
  handed_ += size;
  std::unique_lock<std::mutex> hold(lock_);
  if (!hasher_.joinable()) {
    hasher_ = std::thread([this] {
      std::unique_lock<std::mutex> hashing(lock_);
      for (;;) {
        changed_.wait(hashing, [this] { return !pending_.empty() || stopping_; });
        if (pending_.empty()) return;
        std::vector<char> bytes = std::move(pending_.front());
        pending_.pop_front();
        hashing.unlock();
        hash_.update(bytes.data(), bytes.size());
        hashing.lock();
        spare_.push_back(std::move(bytes));
        changed_.notify_all();
      }
    });
  }
  changed_.wait(hold, [this] { return pending_.size() < kPendingReads; });
  std::vector<char> copy;
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  hold.unlock();
  copy.assign(data, data + size);
  hold.lock();
  pending_.push_back(std::move(copy));
  changed_.notify_all();
}

void FingerprintingFile::stop() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    changed_.notify_all();
  }
  if (hasher_.joinable()) hasher_.join();
}

std::string FingerprintingFile::finish() {
  const bool whole = readOnFrom(inner_, handed_, [this](const char* data, std::size_t size) { hashNext(data, size); });
  stop();
  return whole ? hash_.hex() : std::string();
}

namespace {

// The facts of a file read: its digest, or empty when it could not be read to its end.
FileFacts facts(legacy::FileIo& io, const std::string& path, std::string name, std::int64_t size,
                std::optional<std::string> sha256) {
  FileFacts f;
  f.name = std::move(name);
  f.size = size;
  if (!sha256) {
    f.error = kNotFingerprinted;
  } else if (sha256->empty()) {
    f.error = "não pôde ser lido até o fim";
  } else {
    f.sha256 = std::move(*sha256);
  }
  std::chrono::system_clock::time_point when;
  if (io.lastWritten(path, when).ok()) {
    f.written = when;
    f.modified = localTimeText(when);
  }
  return f;
}

}  // namespace

FileFacts factsOf(legacy::FileIo& io, const std::string& path, std::string name, bool fingerprints) {
  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  if (!file) {
    FileFacts f;
    f.name = std::move(name);
    f.error = status.text;
    return f;
  }
  if (!fingerprints) return facts(io, path, std::move(name), file->size(), std::nullopt);
  // Hashed on the thread that asks, which has nothing else to do meanwhile: a table is read whole
  // here, after its rows were.
  Sha256 hash;
  const bool whole = readOnFrom(*file, 0, [&](const char* data, std::size_t size) { hash.update(data, size); });
  return facts(io, path, std::move(name), file->size(), whole ? hash.hex() : std::string());
}

FileFacts factsOf(legacy::FileIo& io, const std::string& path, std::string name, legacy::ReadFile& file,
                  FingerprintingFile* hashing) {
  return facts(io, path, std::move(name), file.size(),
               hashing != nullptr ? std::optional<std::string>(hashing->finish()) : std::nullopt);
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
