#pragma once
// Character sets of the legacy texts: the DOS code pages a DOS program wrote, and Windows-1252,
// the code page of the integration file.

#include <optional>
#include <string>
#include <string_view>

namespace legacy {

// Code page of the legacy tables' texts. None: texts are taken byte for byte.
enum class Codepage { None, Cp850, Cp437 };

// "cp850", "cp437" (case-insensitive); nothing for any other name.
std::optional<Codepage> parseCodepage(std::string_view name);
std::string_view codepageName(Codepage cp);

// One DOS byte as Windows-1252. False when the character has no Windows-1252 equivalent; out is
// then '?'. With Codepage::None every byte maps to itself.
bool dosToWindows1252(Codepage cp, unsigned char in, char& out);

// Windows-1252 text as UTF-8 (for the log). Bytes that Windows-1252 leaves undefined become U+FFFD.
std::string windows1252ToUtf8(std::string_view text);

}  // namespace legacy
