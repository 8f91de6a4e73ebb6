#pragma once
// UTF-8, the program's text inside, and UTF-16, the text of the Windows wide calls: the one
// conversion at the seam to the system (Windows builds only).

#include <optional>
#include <string>
#include <string_view>

namespace legacy {

// Nothing when `utf8` is not valid UTF-8: an invalid byte never becomes another character.
std::optional<std::wstring> wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

}  // namespace legacy
