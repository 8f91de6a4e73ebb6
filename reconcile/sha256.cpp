/*
 * Spells the digest that finish() gives as lower-case hex, once per object: a second hex() returns
 * an empty string.
 */
#include "reconcile/sha256.h"

namespace reconcile {

std::string Sha256::hex() {
  unsigned char digest[kDigestSize];
  if (ended_) return {};
  ended_ = true;
  if (!finish(digest)) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char byte : digest) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xf];
  }
  return out;
}

}  // namespace reconcile
