#include "legacy/codepage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace legacy {
namespace {

struct ByteCase {
  unsigned char dos;
  const char* utf8;  // the letter as the log would show it
  bool ok;
};

// Converts one DOS byte and shows the Windows-1252 result as UTF-8, so the cases read as letters.
std::string convert(Codepage cp, unsigned char b, bool& ok) {
  char out = 0;
  ok = dosToWindows1252(cp, b, out);
  return windows1252ToUtf8(std::string(1, out));
}

TEST(Codepage, Cp850PortugueseLetters) {
  const ByteCase cases[] = {
      {0x87, "ç", true}, {0x80, "Ç", true}, {0xA0, "á", true}, {0x82, "é", true}, {0xC6, "ã", true},
      {0xC7, "Ã", true}, {0xE4, "õ", true}, {0xE5, "Õ", true}, {0xA2, "ó", true}, {0x93, "ô", true},
      {0x88, "ê", true}, {0xB5, "Á", true}, {0x90, "É", true}, {0x85, "à", true}, {0xA1, "í", true},
      {0xA3, "ú", true}, {0xB6, "Â", true}, {0xD2, "Ê", true}, {0xE0, "Ó", true}, {0xE2, "Ô", true},
      {0xD6, "Í", true}, {0xE9, "Ú", true}, {0xA6, "ª", true}, {0xA7, "º", true}, {0xF8, "°", true},
      {0x9F, "ƒ", true},  // Windows-1252 has it at 0x83
      {0xC4, "?", false},  // box drawing
      {0xB0, "?", false},  // shade
      {0xD5, "?", false},  // dotless i
      {0xF2, "?", false},  // double low line
      {0xFF, "\u00A0", true},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dos));
    bool ok = false;
    EXPECT_EQ(convert(Codepage::Cp850, c.dos, ok), c.utf8);
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(Codepage, Cp437Letters) {
  const ByteCase cases[] = {
      {0x87, "ç", true}, {0x80, "Ç", true}, {0xA0, "á", true}, {0x82, "é", true}, {0x93, "ô", true},
      {0x88, "ê", true}, {0x90, "É", true}, {0xA4, "ñ", true}, {0x9B, "¢", true}, {0xE1, "ß", true},
      {0xE6, "µ", true}, {0xF8, "°", true},
      {0xC6, "?", false},  // box drawing where cp850 has ã
      {0xE0, "?", false},  // alpha
      {0x9E, "?", false},  // peseta sign
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dos));
    bool ok = false;
    EXPECT_EQ(convert(Codepage::Cp437, c.dos, ok), c.utf8);
    EXPECT_EQ(ok, c.ok);
  }
}

// One line of the tables iconv made (tests/data/codepages/make.sh): the byte, its code point and its
// Windows-1252 byte, or -1 where there is none.
struct IconvEntry {
  int byte;
  char32_t unicode;
  int windows1252;
};

std::vector<IconvEntry> iconvTable(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "data" / "codepages" / name;
  std::ifstream in(path);
  std::vector<IconvEntry> entries;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string byte, unicode, windows;
    fields >> byte >> unicode >> windows;
    entries.push_back({std::stoi(byte, nullptr, 16), static_cast<char32_t>(std::stoul(unicode.substr(2), nullptr, 16)),
                       windows == "--" ? -1 : std::stoi(windows, nullptr, 16)});
  }
  return entries;
}

// Every upper byte of each DOS page against iconv's conversion of it: a wrong letter in one of our
// tables shows here as the byte that differs.
TEST(Codepage, UpperHalvesAgreeWithIconv) {
  const struct {
    Codepage cp;
    const char* file;
  } pages[] = {{Codepage::Cp437, "cp437.txt"}, {Codepage::Cp850, "cp850.txt"}, {Codepage::Cp860, "cp860.txt"}};
  for (const auto& page : pages) {
    const std::vector<IconvEntry> table = iconvTable(page.file);
    ASSERT_EQ(table.size(), 128u) << page.file;
    for (std::size_t i = 0; i < table.size(); ++i) {
      const IconvEntry& e = table[i];
      SCOPED_TRACE(std::string(page.file) + " byte " + std::to_string(e.byte));
      ASSERT_EQ(e.byte, static_cast<int>(0x80 + i));
      EXPECT_EQ(toUnicode(page.cp, static_cast<unsigned char>(e.byte)), e.unicode);
      char out = 0;
      const bool kept = dosToWindows1252(page.cp, static_cast<unsigned char>(e.byte), out);
      EXPECT_EQ(kept, e.windows1252 >= 0);
      EXPECT_EQ(static_cast<unsigned char>(out), e.windows1252 >= 0 ? e.windows1252 : '?');
    }
  }
}

TEST(Codepage, AsciiAndNoneAreUnchanged) {
  for (int b = 0; b < 256; ++b) {
    char out = 0;
    EXPECT_TRUE(dosToWindows1252(Codepage::None, static_cast<unsigned char>(b), out));
    EXPECT_EQ(static_cast<unsigned char>(out), b);
    if (b < 0x80) {
      EXPECT_TRUE(dosToWindows1252(Codepage::Cp850, static_cast<unsigned char>(b), out));
      EXPECT_EQ(static_cast<unsigned char>(out), b);
    }
  }
}

TEST(Codepage, EveryDosLetterLandsOnADefinedWindows1252Byte) {
  for (Codepage cp : kDosCodepages) {
    for (int b = 0x80; b < 0x100; ++b) {
      char out = 0;
      if (dosToWindows1252(cp, static_cast<unsigned char>(b), out)) {
        EXPECT_EQ(windows1252ToUtf8(std::string(1, out)).find("\uFFFD"), std::string::npos) << b;
      } else {
        EXPECT_EQ(out, '?');
      }
    }
  }
}

TEST(Windows1252ToUtf8, TableOfCases) {
  EXPECT_EQ(windows1252ToUtf8("abc"), "abc");
  EXPECT_EQ(windows1252ToUtf8("Jo\xE3o"), "João");
  EXPECT_EQ(windows1252ToUtf8("\xC7\xE3"), "Çã");
  EXPECT_EQ(windows1252ToUtf8("\x80"), "€");
  EXPECT_EQ(windows1252ToUtf8("\x93x\x94"), "“x”");
  EXPECT_EQ(windows1252ToUtf8("\x9F"), "Ÿ");
  EXPECT_EQ(windows1252ToUtf8("\x83"), "ƒ");
  EXPECT_EQ(windows1252ToUtf8("\xA0"), "\u00A0");
  EXPECT_EQ(windows1252ToUtf8("\xFF"), "ÿ");
  for (const char* undefined : {"\x81", "\x8D", "\x8F", "\x90", "\x9D"}) {
    EXPECT_EQ(windows1252ToUtf8(undefined), "\uFFFD");
  }
  EXPECT_EQ(windows1252ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Codepage, Names) {
  EXPECT_EQ(parseCodepage("cp850"), Codepage::Cp850);
  EXPECT_EQ(parseCodepage("CP850"), Codepage::Cp850);
  EXPECT_EQ(parseCodepage("Cp437"), Codepage::Cp437);
  EXPECT_EQ(parseCodepage("cp860"), Codepage::Cp860);
  EXPECT_FALSE(parseCodepage("cp1252").has_value());
  EXPECT_FALSE(parseCodepage("850").has_value());
  EXPECT_FALSE(parseCodepage("").has_value());
  EXPECT_EQ(codepageName(Codepage::Cp850), "cp850");
  EXPECT_EQ(codepageName(Codepage::Cp437), "cp437");
  for (Codepage cp : kDosCodepages) EXPECT_EQ(parseCodepage(codepageName(cp)), cp);
}

TEST(Utf8, CountsAndCutsCharactersNotBytes) {
  const std::string cao = "\xc3\xa7\xc3\xa3o";  // "ção"
  EXPECT_EQ(utf8Length(""), 0u);
  EXPECT_EQ(utf8Length(cao), 3u);
  EXPECT_EQ(cutUtf8(cao, 0), "");
  EXPECT_EQ(cutUtf8(cao, 1), "\xc3\xa7");
  EXPECT_EQ(cutUtf8(cao, 2), "\xc3\xa7\xc3\xa3");
  EXPECT_EQ(cutUtf8(cao, 9), cao);
  // Bytes that are no valid UTF-8 count one each and are never split from nothing.
  EXPECT_EQ(utf8Length("a\xe7\xe3o"), 4u);
  EXPECT_EQ(cutUtf8("a\xe7\xe3o", 2), "a\xe7");
  EXPECT_EQ(utf8Length("\xe2\x82"), 2u);  // a sequence cut short
  EXPECT_EQ(utf8Length("\x82\x82"), 2u);  // continuation bytes with nothing to continue
}

}  // namespace
}  // namespace legacy
