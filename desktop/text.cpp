#include "desktop/text.h"

namespace desktop {
namespace {

// Length of the UTF-8 sequence that starts at s[i], or 1 for a byte that starts no valid one.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (n <= 1 || i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

std::size_t charCount(std::string_view utf8) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); i += sequenceLength(utf8, i)) ++chars;
  return chars;
}

std::string_view leftChars(std::string_view utf8, std::size_t chars) {
  std::size_t i = 0;
  for (; i < utf8.size() && chars > 0; --chars) i += sequenceLength(utf8, i);
  return utf8.substr(0, i);
}

}  // namespace desktop
