/*
 * Checks the hash against known digests, feeding each text whole to one object and in pieces to a
 * second, since hex() ends the object it is called on. Both must give the same digest, so a result
 * that depended on how the input was cut would show.
 */
#include "reconcile/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The standard's vectors, and the lengths where the padding takes one block or two; each fed
// whole and in uneven pieces that straddle the blocks.
TEST(Sha256, TheStandardsVectors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
  };
  for (const auto& [text, digest] : cases) {
    SCOPED_TRACE(testing::Message() << "length " << text.size());
    reconcile::Sha256 whole;
    whole.update(text.data(), text.size());
    EXPECT_EQ(whole.hex(), digest);
    reconcile::Sha256 pieces;
    // The steps run 1, 4, 13, 40, 24 and so on; at moves by the old step before the next is worked
    // out. The empty text gets no update at all.
    for (std::size_t at = 0, step = 1; at < text.size(); at += step, step = step * 3 % 97 + 1)
      pieces.update(text.data() + at, std::min(step, text.size() - at));
    EXPECT_EQ(pieces.hex(), digest);
  }
}

}  // namespace
