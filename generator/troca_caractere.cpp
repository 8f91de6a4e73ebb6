#include "generator/troca_caractere.h"

#include <algorithm>

namespace generator {
namespace {

constexpr std::size_t kMaxResult = 300;

std::string_view withoutTrailingBlanks(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

}  // namespace

// Step by step. The trimming of P before every append is what drops inner blanks even
// when C does not match them; it is the legacy routine's behaviour and the stated contract.
std::string TrocaCaractere(std::string_view s, std::size_t n, std::string_view c, std::string_view r) {
  n = std::min(n, s.size());
  const std::string_view search = withoutTrailingBlanks(c);
  const std::string_view replacement = withoutTrailingBlanks(r);
  std::string p;
  for (std::size_t i = 0; i < n; ++i) {
    if (p.size() > kMaxResult) p.resize(kMaxResult);
    p.resize(withoutTrailingBlanks(p).size());
    const std::string_view ch = withoutTrailingBlanks(s.substr(i, 1));
    if (ch == search) {
      p.append(replacement);
    } else {
      p.push_back(s[i]);
    }
  }
  return p;
}

}  // namespace generator
