/*
 * Translates single bytes of old text to Unicode and on to Windows-1252 or UTF-8, and makes UTF-8
 * fit to show or to cut. toUnicode is the hub: it looks a byte up in a constant table, and both
 * dosToWindows1252 and windows1252ToUtf8 build on it. The UTF-8 half stands apart from the tables
 * and walks a text sequence by sequence, always moving on by at least one byte, so malformed input
 * cannot stall it. Nothing here keeps state between calls, so the functions need no set-up or
 * order.
 */
#include "legacy/codepage.h"

#include "legacy/values.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace legacy {

namespace {

// The upper halves (0x80-0xFF) of the three DOS code pages, as Unicode code points.
constexpr char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The entries from index 0x30 on also fill the upper part of kCp860, so a change there changes
// both pages.
constexpr char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Portuguese: the letters of 850 that Portuguese needs, at the places of 437's other letters;
// from 0xB0 on it is 437.
constexpr char16_t kCp860Letters[0x30] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E3, 0x00E0, 0x00C1, 0x00E7,  // 80
    0x00EA, 0x00CA, 0x00E8, 0x00CD, 0x00D4, 0x00EC, 0x00C3, 0x00C2,  // 88
    0x00C9, 0x00C0, 0x00C8, 0x00F4, 0x00F5, 0x00F2, 0x00DA, 0x00F9,  // 90
    0x00CC, 0x00D5, 0x00DC, 0x00A2, 0x00A3, 0x00D9, 0x20A7, 0x00D3,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00D2, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
};
constexpr std::array<char16_t, 128> kCp860 = [] {
  std::array<char16_t, 128> page{};
  // The index is the byte minus 0x80, so 0x30 stands for byte 0xB0, the first one taken from
  // kCp437.
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = i < 0x30 ? kCp860Letters[i] : kCp437[i];
  return page;
}();

// Windows-1252 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
// 0xA0-0xFF are Latin-1 and equal their code points.
constexpr char16_t kWin1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// Code points that equal their byte return at once; the others are searched for in kWin1252High,
// where the index gives the byte: U+0192 is at index 3, so it becomes 0x83. U+0080 to U+009F are
// not in that table and fail.
bool unicodeToWindows1252(char16_t u, char& out) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
    out = static_cast<char>(u);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kWin1252High[i] != 0 && kWin1252High[i] == u) {
      out = static_cast<char>(0x80 + i);
      return true;
    }
  }
  out = '?';
  return false;
}

// Writes at most three bytes, so `u` must not exceed U+FFFF; the char16_t tables and U+FFFD keep
// to that. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& s, char32_t u) {
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

// "none", which codepageName gives for Codepage::None, is not accepted back here.
std::optional<Codepage> parseCodepage(std::string_view name) {
  if (equalsIgnoringAsciiCase(name, "cp850")) return Codepage::Cp850;
  if (equalsIgnoringAsciiCase(name, "cp860")) return Codepage::Cp860;
  if (equalsIgnoringAsciiCase(name, "cp437")) return Codepage::Cp437;
  return std::nullopt;
}

std::string_view codepageName(Codepage cp) {
  switch (cp) {
    case Codepage::Cp850: return "cp850";
    case Codepage::Cp860: return "cp860";
    case Codepage::Cp437: return "cp437";
    case Codepage::None: break;
  }
  return "none";
}

char32_t toUnicode(Codepage cp, unsigned char in) {
  if (in < 0x80) return in;
  switch (cp) {
    case Codepage::Cp850: return kCp850[in - 0x80];
    case Codepage::Cp860: return kCp860[in - 0x80];
    case Codepage::Cp437: return kCp437[in - 0x80];
    case Codepage::None: break;
  }
  // Only Codepage::None gets this far: the three DOS pages have returned from the switch.
  if (in >= 0xA0) return in;
  const char16_t u = kWin1252High[in - 0x80];
  return u != 0 ? u : 0xFFFD;
}

bool dosToWindows1252(Codepage cp, unsigned char in, char& out) {
  // None must leave before the lookup: toUnicode would read the byte as Windows-1252, turn an
  // undefined one such as 0x81 into U+FFFD, and it would come out as '?' instead of unchanged.
  if (cp == Codepage::None || in < 0x80) {
    out = static_cast<char>(in);
    return true;
  }
  // The cast loses nothing, as toUnicode gives no value above U+FFFD. In Cp850, 0x87 is U+00E7 and
  // gives 0xE7, while 0xC4 is U+2500, which has no equivalent, so the result is '?' and false.
  return unicodeToWindows1252(static_cast<char16_t>(toUnicode(cp, in)), out);
}

std::string windows1252ToUtf8(std::string_view text) {
  std::string s;
  // A byte above 127 grows to two or three bytes; the extra quarter only spares reallocations, and
  // the string still grows if that is too little.
  s.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    appendUtf8(s, toUnicode(Codepage::None, b));
  }
  return s;
}

namespace {

// Length of the valid UTF-8 sequence at the start of `s` and its code point; 0 when invalid
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t utf8Sequence(std::string_view s, char32_t& cp) {
  // `s` must not be empty. When the result is 0, `cp` may hold a half-built value and must not be
  // used.
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t n;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // `min` is the smallest code point that needs `n` bytes; a smaller result is an overlong form.
    // C0 80 decodes to 0, below 0x80, and is refused.
    n = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string visibleText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp = 0;
    const std::size_t n = utf8Sequence(utf8, cp);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Only one byte is dropped, so that a valid character right after a broken sequence
      // survives: E2 82 41 gives two U+FFFD and then "A".
      utf8.remove_prefix(1);
      continue;
    }
    // Code points up to U+009F fit the two hex digits written below. The test is on the decoded
    // character, not on its bytes: C2 85 is U+0085 and shows as \x85.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[cp >> 4];
      out += kHex[cp & 0xF];
    } else {
      out.append(utf8.data(), n);
    }
    utf8.remove_prefix(n);
  }
  return out;
}

namespace {

// Length of the UTF-8 sequence that starts at s[i], or 1 for a byte that starts no valid one, so
// that a stray byte counts as one character and is never cut from nothing.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // The size is checked before the loop reads s[i + k], so a sequence cut off by the end of the
  // text counts byte by byte. The result is never 0, which the loops in utf8Length and cutUtf8
  // need to finish.
  if (n <= 1 || i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

std::size_t utf8Length(std::string_view utf8) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); i += sequenceLength(utf8, i)) ++chars;
  return chars;
}

std::string_view cutUtf8(std::string_view utf8, std::size_t n) {
  std::size_t i = 0;
  // `i` moves by whole sequences and so stops on a character boundary: "ação" cut to 2 keeps 3
  // bytes, "aç". With `n` at 0 the result is empty, and with `n` past the length it is the whole
  // text.
  for (; i < utf8.size() && n > 0; --n) i += sequenceLength(utf8, i);
  // The result is a view into the caller's text and is valid only as long as that text is.
  return utf8.substr(0, i);
}

}  // namespace legacy
