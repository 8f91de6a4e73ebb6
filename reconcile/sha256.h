#pragma once
// SHA-256 (FIPS 180-4), for the fingerprints at the head of the reconciliation's report: an
// auditor can tell later whether CTB.TXT and each table are still the files the report speaks
// of, with any sha256sum. Written by hand: the program links no crypto library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace reconcile {

class Sha256 {
 public:
  // Which compression is used: the processor's SHA instructions where it has them (x86-64), or
  // the portable code. Both give the same digest; Portable is there so tests check each.
  enum class Engine { Fastest, Portable };
  explicit Sha256(Engine engine = Engine::Fastest);
  // True when this processor has the SHA instructions that Fastest then uses.
  static bool hardwareAvailable();
  void update(const void* data, std::size_t size);
  // The digest in lower-case hex. Ends the hash: update() must not follow.
  std::string hex();

 private:
  void blocks(const unsigned char* p, std::size_t count);

  std::array<std::uint32_t, 8> h_;
  bool hardware_ = false;
  std::array<unsigned char, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;  // bytes
};

}  // namespace reconcile
