// The hash of libcrypto, through its EVP interface.
#include <openssl/evp.h>

#include "reconcile/sha256.h"

namespace reconcile {

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  bool failed = false;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  // The null test comes first, so a failed allocation never reaches the init. Either failure stays
  // in the flag, and later calls then skip the library.
  state_->failed = state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1;
}

Sha256::~Sha256() { EVP_MD_CTX_free(state_->context); }

void Sha256::update(const void* data, std::size_t size) {
  if (!state_->failed && size > 0) state_->failed = EVP_DigestUpdate(state_->context, data, size) != 1;
}

bool Sha256::finish(unsigned char (&digest)[kDigestSize]) {
  unsigned int size = 0;
  // An earlier failure ends here as false, which hex() turns into an empty string.
  return !state_->failed && EVP_DigestFinal_ex(state_->context, digest, &size) == 1 && size == kDigestSize;
}

}  // namespace reconcile
