#pragma once
// Character sets of the legacy texts: the DOS code pages a DOS program wrote, and Windows-1252,
// the code page of the integration file.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace legacy {

// Code page of the legacy tables' texts. None: texts are taken byte for byte.
enum class Codepage { None, Cp850, Cp860, Cp437 };
inline constexpr Codepage kDosCodepages[] = {Codepage::Cp850, Codepage::Cp860, Codepage::Cp437};

// The page each table's texts are read in: one for the directory, and the tables (by the path they
// are opened with) whose own texts are in another.
struct CodepagePlan {
  CodepagePlan(Codepage page = Codepage::None) : page(page) {}  // NOLINT: one page for every table
  Codepage page;
  std::vector<std::pair<std::string, Codepage>> tables;

  Codepage pageOf(std::string_view path) const {
    for (const auto& [table, cp] : tables) {
      if (table == path) return cp;
    }
    return page;
  }
};

// "cp850", "cp860", "cp437" (case-insensitive); nothing for any other name.
std::optional<Codepage> parseCodepage(std::string_view name);
std::string_view codepageName(Codepage cp);

// One DOS byte as Windows-1252. False when the character has no Windows-1252 equivalent; out is
// then '?'. With Codepage::None every byte maps to itself.
bool dosToWindows1252(Codepage cp, unsigned char in, char& out);

// The character of one byte: in the DOS code page, or in Windows-1252 for Codepage::None, where
// the five bytes that Windows-1252 leaves undefined give U+FFFD.
char32_t toUnicode(Codepage cp, unsigned char in);

// Windows-1252 text as UTF-8 (for the log). Bytes that Windows-1252 leaves undefined become U+FFFD.
std::string windows1252ToUtf8(std::string_view text);

// A UTF-8 text as one line of the log may show it: control characters (below U+0020, U+007F and
// U+0080..U+009F, which a terminal would obey) written as \xNN, and every byte that is not part of
// valid UTF-8 replaced by U+FFFD. So a table text or a path never breaks a log line in two, moves
// the terminal's cursor or makes the output invalid UTF-8.
std::string visibleText(std::string_view utf8);

// Characters (code points) of a UTF-8 text, and the text cut to at most n of them, never inside one.
// A byte that starts no valid sequence counts as one character.
std::size_t utf8Length(std::string_view utf8);
std::string_view cutUtf8(std::string_view utf8, std::size_t n);

}  // namespace legacy
