#pragma once
// Text at the edge of the Win32 calls: the program keeps UTF-8 inside and speaks UTF-16 to the
// W calls. The engine opens its files with the ANSI calls, so a path handed to it is converted to
// the ANSI code page (UTF-8 itself where the manifest's activeCodePage is honoured).

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// The path in the ANSI code page, or nothing when a character has no exact equivalent there
// (a best-fit substitute could name another file).
std::optional<std::string> toAnsi(std::wstring_view utf16);

}  // namespace win32
