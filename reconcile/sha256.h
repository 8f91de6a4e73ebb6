#pragma once
// SHA-256, for the fingerprints at the head of the reconciliation's report: an auditor can tell
// later whether CTB.TXT and each table are still the files the report speaks of, with any
// sha256sum. The system's own hash does the work, one file per system under this interface:
// libcrypto (which uses the processor's SHA instructions where it has them), CNG on Windows.

#include <cstddef>
#include <memory>
#include <string>

namespace reconcile {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(const void* data, std::size_t size);
  // The digest in lower-case hex, or empty when the system could not hash. Ends the hash: update()
  // must not follow.
  std::string hex();

 private:
  static constexpr std::size_t kDigestSize = 32;
  // The system's part: ends the hash into digest; false when it could not hash.
  bool finish(unsigned char (&digest)[kDigestSize]);

  struct State;  // the system's hash
  std::unique_ptr<State> state_;
  bool ended_ = false;
};

}  // namespace reconcile
