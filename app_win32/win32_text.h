#pragma once
// Text at the edge of the Win32 calls: the program keeps UTF-8 inside, the engine's paths included,
// and speaks UTF-16 to the W calls.

#include <string>
#include <string_view>

namespace win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace win32
