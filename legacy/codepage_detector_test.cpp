#include "legacy/codepage_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "legacy/file_io.h"
#include "tests/support/fixtures.h"

namespace legacy {
namespace {

using fixtures::encodeIn;

CodepageSample sampleOf(Codepage stored, bool withTildes, int repeat = 1) {
  CodepageSample s;
  for (int r = 0; r < repeat; ++r) {
    for (std::string_view t : fixtures::kCommonPortuguese) s.addText(encodeIn(stored, t));
    if (withTildes) {
      for (std::string_view t : fixtures::kTildePortuguese) s.addText(encodeIn(stored, t));
    }
  }
  return s;
}

bool contains(const std::vector<Codepage>& pages, Codepage cp) {
  return std::find(pages.begin(), pages.end(), cp) != pages.end();
}

// Portuguese stored in each page is read back in that page; the others are told apart.
TEST(CodepageDetector, TellsEachPageFromItsTexts) {
  for (Codepage stored : {Codepage::None, Codepage::Cp850, Codepage::Cp860}) {
    for (int repeat : {1, 20}) {
      SCOPED_TRACE(std::string(codepageName(stored)) + " x" + std::to_string(repeat));
      const CodepageGuess g = decideCodepage(sampleOf(stored, true, repeat));
      EXPECT_EQ(g.page, stored) << g.reason;
      EXPECT_TRUE(g.sameText.empty()) << g.reason;
      EXPECT_EQ(g.dos(), stored != Codepage::None);
      EXPECT_NE(g.reason.find(std::string(codepageLabel(stored))), std::string::npos) << g.reason;
    }
  }
}

// One register row is enough where its words are Portuguese only in one page; "PÃO" in 850 is
// "PÇO" in Windows-1252, a letter that Portuguese never puts there.
TEST(CodepageDetector, FewBytesStillDecide) {
  const struct {
    const char* text;
    Codepage stored;
  } cases[] = {
      {"PADARIA PÃO", Codepage::Cp850},  {"SÃO PAULO", Codepage::Cp850},   {"PADARIA PÃO", Codepage::Cp860},
      {"PADARIA PÃO", Codepage::None},   {"AÇÃO", Codepage::Cp850},        {"AÇÃO", Codepage::Cp860},
      {"MÃE", Codepage::Cp850},          {"Ações", Codepage::Cp850},       {"CAFÉ", Codepage::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::string(codepageName(c.stored)));
    CodepageSample s;
    s.addText(encodeIn(c.stored, c.text));
    const CodepageGuess g = decideCodepage(s);
    EXPECT_TRUE(g.page == c.stored || contains(g.sameText, c.stored)) << g.reason;
  }
}

TEST(CodepageDetector, NothingAbove127IsNone) {
  CodepageSample s;
  s.addText("PAGAMENTO DE SERVICOS");
  s.addText("SAO PAULO");
  const CodepageGuess g = decideCodepage(s);
  EXPECT_EQ(g.page, Codepage::None);
  EXPECT_FALSE(g.dos());
  EXPECT_EQ(g.upperBytes, 0u);
  EXPECT_TRUE(g.disagreeing.empty());
}

// Texts with only the letters the three DOS pages share read alike in all of them: any is right,
// 850 is named, and a header that declares one of the others picks it.
TEST(CodepageDetector, PagesThatAgreeAreAllRight) {
  const struct {
    int languageDriver;
    Codepage expected;
  } cases[] = {{0x00, Codepage::Cp850}, {0x24, Codepage::Cp860}, {0x01, Codepage::Cp437}, {0x02, Codepage::Cp850}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.languageDriver);
    CodepageSample s = sampleOf(Codepage::Cp437, false);
    s.addHeader("EMPRESAS.DBF", c.languageDriver);
    const CodepageGuess g = decideCodepage(s);
    EXPECT_EQ(g.page, c.expected) << g.reason;
    EXPECT_EQ(g.sameText.size(), 2u) << g.reason;
    EXPECT_FALSE(contains(g.sameText, Codepage::None));
    EXPECT_FALSE(contains(g.sameText, g.page));
    EXPECT_TRUE(g.disagreeing.empty()) << g.reason;
  }
}

// The texts decide; a header that declares a page reading them otherwise is named, one that
// agrees is not.
TEST(CodepageDetector, HeadersAreWitnessesNotJudges) {
  const struct {
    Codepage stored;
    int languageDriver;
    bool disagrees;
  } cases[] = {
      {Codepage::Cp860, 0x02, true},  {Codepage::Cp850, 0x24, true}, {Codepage::Cp850, 0x03, true},
      {Codepage::None, 0x01, true},   {Codepage::Cp850, 0x02, false}, {Codepage::Cp860, 0x24, false},
      {Codepage::None, 0x03, false},  {Codepage::Cp850, 0x57, false},  // 0x57: a Windows ANSI driver of another tool
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(codepageName(c.stored)) + " header " + std::to_string(c.languageDriver));
    CodepageSample s = sampleOf(c.stored, true);
    s.addHeader("C:/DADOS/EMPRESAS.DBF", c.languageDriver);
    const CodepageGuess g = decideCodepage(s);
    EXPECT_EQ(g.page, c.stored) << g.reason;
    ASSERT_EQ(g.disagreeing.size(), c.disagrees ? 1u : 0u) << g.reason;
    if (c.disagrees) {
      EXPECT_EQ(g.disagreeing[0].file, "C:/DADOS/EMPRESAS.DBF");
      EXPECT_NE(g.reason.find("EMPRESAS.DBF"), std::string::npos) << g.reason;
    }
  }
}

// Texts that are Portuguese in no page (Cyrillic as Windows-1251 stores it, and every upper byte
// thrice) are left as they are stored.
TEST(CodepageDetector, TextsOfAnotherLanguageStayAsStored) {
  CodepageSample cyrillic;
  cyrillic.addText("\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0");  // Windows-1251 "Привет мир"
  cyrillic.addText("\xC1\xE0\xED\xEA \xD0\xEE\xF1\xF1\xE8\xE8");
  CodepageSample noise;
  for (int b = 0x80; b < 0x100; ++b) noise.addText(std::string(3, static_cast<char>(b)));
  for (const CodepageSample* s : {&cyrillic, &noise}) {
    const CodepageGuess g = decideCodepage(*s);
    EXPECT_EQ(g.page, Codepage::None) << g.reason;
    EXPECT_FALSE(g.portuguese);
    EXPECT_NE(g.reason.find("não são letras do português"), std::string::npos) << g.reason;
  }
}

// The real tables of the test data, in the encodings their sources document: none is Portuguese
// in a DOS page, so every one stays as stored, for the reason its encoding gives.
TEST(CodepageDetector, RealTablesOfOtherProgramsStayAsStored) {
  enum class Kind { Ascii, Windows1252, Foreign };
  const struct {
    const char* file;
    Kind kind;
  } cases[] = {
      {"javadbf__provincias_es.dbf", Kind::Windows1252},  // Spanish, driver 0x59
      {"dbf__dbase_31.dbf", Kind::Windows1252},           // Visual FoxPro, driver 0x03
      {"dbf__cp1251.dbf", Kind::Foreign},                 // Windows Cyrillic
      {"javadbf__060.dbf", Kind::Foreign},                // DOS Cyrillic (cp866), driver 0
      {"dbf__dbase_03_cyrillic.dbf", Kind::Foreign},      // UTF-8 Cyrillic
      {"dbase-rs__cp936.dbf", Kind::Foreign},             // Chinese
      {"dbf__dbase_03.dbf", Kind::Ascii},
      {"dbase-rs__stations.dbf", Kind::Ascii},
      {"shapelib__cities.dbf", Kind::Ascii},
      {"javadbf__sids.dbf", Kind::Ascii},
  };
  const auto dir = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "data" / "dbf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    FileStatus status;
    auto file = DbfFile::open(systemFileIo(), (dir / c.file).string(), false, status);
    ASSERT_TRUE(file) << status.text;
    CodepageSample s;
    s.addTable(*file, 100000);
    EXPECT_GT(s.rows(), 0u);
    const CodepageGuess g = decideCodepage(s);
    EXPECT_EQ(g.page, Codepage::None) << g.reason;
    switch (c.kind) {
      case Kind::Ascii:
        EXPECT_EQ(g.upperBytes, 0u);
        break;
      case Kind::Windows1252:
        EXPECT_GT(g.upperBytes, 0u);
        for (std::int64_t dos : {g.scores[1], g.scores[2], g.scores[3]}) EXPECT_GT(g.scores[0], dos) << g.reason;
        break;
      case Kind::Foreign:
        EXPECT_NE(g.reason.find("não são letras do português"), std::string::npos) << g.reason;
        break;
    }
  }
}

TEST(CodepageDetector, LanguageDriverBytes) {
  EXPECT_EQ(declaredCodepage(0x01), Codepage::Cp437);
  EXPECT_EQ(declaredCodepage(0x02), Codepage::Cp850);
  EXPECT_EQ(declaredCodepage(0x24), Codepage::Cp860);
  EXPECT_EQ(declaredCodepage(0x03), Codepage::None);
  for (int other : {0x00, 0x04, 0x57, 0x64, 0xC9}) EXPECT_FALSE(declaredCodepage(other).has_value()) << other;
}

}  // namespace
}  // namespace legacy
