#pragma once
// Lengths of the windows' texts are counted in characters, not bytes: the log entry holds 300, the
// caption 30, the directory 299. The texts are UTF-8 everywhere in the core.

#include <cstddef>
#include <string_view>

namespace desktop {

// Characters (code points) in a UTF-8 text; a byte that starts no valid sequence counts as one.
std::size_t charCount(std::string_view utf8);

// The first `chars` characters of a UTF-8 text, never cut inside a character.
std::string_view leftChars(std::string_view utf8, std::size_t chars);

}  // namespace desktop
