#pragma once
// TrocaCaractere: the legacy system's own character replacement, with its handling of blanks.

#include <string>
#include <string_view>

namespace generator {

// Builds the result from the first n characters of s (n at most s.size()): each character equal
// to c (both compared without trailing blanks) is replaced by r without its trailing blanks. The
// result loses its trailing blanks before every append and is cut to 300 characters, so a blank
// among the first n-1 characters never reaches it; a blank in the last position that c does not
// match stays.
std::string TrocaCaractere(std::string_view s, std::size_t n, std::string_view c, std::string_view r);

}  // namespace generator
