// The hash of Windows' CNG (bcrypt.dll).
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>

#include "reconcile/sha256.h"

namespace reconcile {

struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool failed = false;
};

namespace {
bool succeeded(NTSTATUS status) { return status >= 0; }
}  // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->failed = !succeeded(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
                   !succeeded(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0));
}

Sha256::~Sha256() {
  if (state_->hash != nullptr) BCryptDestroyHash(state_->hash);
  if (state_->algorithm != nullptr) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

void Sha256::update(const void* data, std::size_t size) {
  // The call takes a 32-bit length: a larger piece goes in several.
  auto* p = static_cast<UCHAR*>(const_cast<void*>(data));
  while (!state_->failed && size > 0) {
    const ULONG take = static_cast<ULONG>(std::min<std::size_t>(size, std::uint32_t{1} << 30));
    state_->failed = !succeeded(BCryptHashData(state_->hash, p, take, 0));
    p += take;
    size -= take;
  }
}

bool Sha256::finish(unsigned char (&digest)[kDigestSize]) {
  return !state_->failed && succeeded(BCryptFinishHash(state_->hash, digest, kDigestSize, 0));
}

}  // namespace reconcile
