#pragma once
// What the report's head says of each file read: size, modification time and SHA-256.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "legacy/file_io.h"
#include "reconcile/reconcile.h"
#include "reconcile/sha256.h"

namespace reconcile {

// A file read through the file layer whose bytes are hashed as they are read in order, so that
// CTB.TXT is read once for both the check and its fingerprint: the fingerprint is that of the
// bytes checked, whatever happens to the file meanwhile. The hashing runs on a thread of its own,
// on copies of the bytes read, so that it costs the check hardly any time where there is a
// processor to spare.
class FingerprintingFile : public legacy::ReadFile {
 public:
  explicit FingerprintingFile(legacy::ReadFile& inner) : inner_(inner) {}
  ~FingerprintingFile() override;
  FingerprintingFile(const FingerprintingFile&) = delete;
  FingerprintingFile& operator=(const FingerprintingFile&) = delete;
  std::int64_t readOnce(std::uint64_t offset, char* buffer, std::size_t size, legacy::FileStatus& status) override;
  std::int64_t size() override { return inner_.size(); }
  // Hashes what has not been read yet; the digest, or empty when a read failed.
  std::string finish();

 private:
  // Hands the bytes that follow the last ones handed over to the hashing thread.
  void hashNext(const char* data, std::size_t size);
  // Waits until every byte handed over is hashed, and ends the thread.
  void stop();

  legacy::ReadFile& inner_;
  std::uint64_t handed_ = 0;  // bytes handed to the hashing thread, from the start of the file
  Sha256 hash_;               // the hashing thread's own, until stop()
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::vector<char>> pending_;  // copies waiting to be hashed, in order
  std::vector<std::vector<char>> spare_;   // copies already hashed, to be filled again
  bool stopping_ = false;
  std::thread hasher_;
};

// The facts of the file at `path`, named `name` in the report; read whole for its hash unless
// fingerprints is false.
FileFacts factsOf(legacy::FileIo& io, const std::string& path, std::string name, bool fingerprints);
// The same of `file`, already open at `path`: its hash finished by `hashing` (which has seen what
// was read of it), or none when hashing is nullptr.
FileFacts factsOf(legacy::FileIo& io, const std::string& path, std::string name, legacy::ReadFile& file,
                  FingerprintingFile* hashing);

// What the report says in place of a SHA-256 it was asked not to compute.
inline constexpr const char* kNotFingerprinted = "SHA-256 não calculado (--sem-sha256)";

// The tables the readers opened, each fingerprinted once whatever the number of readers.
class TablesRead {
 public:
  // True for the first reader to ask about `path`: that reader fingerprints it.
  bool claim(const std::string& path);
  void add(FileFacts facts);
  std::vector<FileFacts> take();

 private:
  std::mutex lock_;
  std::set<std::string> claimed_;
  std::vector<FileFacts> facts_;
};

}  // namespace reconcile
