#include "legacy/codepage_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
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

// Portuguese stored in each page is read back in that page, with high certainty once the words
// are many; the others are told apart.
TEST(CodepageDetector, TellsEachPageFromItsTexts) {
  for (Codepage stored : {Codepage::None, Codepage::Cp850, Codepage::Cp860}) {
    for (int repeat : {1, 20}) {
      SCOPED_TRACE(std::string(codepageName(stored)) + " x" + std::to_string(repeat));
      const CodepageGuess g = decideCodepage(sampleOf(stored, true, repeat));
      EXPECT_EQ(g.page, stored) << g.reason;
      EXPECT_TRUE(g.sameText.empty()) << g.reason;
      EXPECT_EQ(g.certainty, Certainty::High) << g.reason;
      EXPECT_EQ(g.dos(), stored != Codepage::None);
      EXPECT_NE(g.reason.find(std::string(codepageLabel(stored))), std::string::npos) << g.reason;
      // A word counts once, however often it is met.
      EXPECT_EQ(g.evidence, decideCodepage(sampleOf(stored, true, 1)).evidence);
    }
  }
}

// The shapes of texts that offices really have, each in a few rows, and the answer wanted: the
// page (or one that writes the same text), or no answer when the texts cannot tell.
TEST(CodepageDetector, ShapesOfRealDirectories) {
  const std::string doubleRule(60, '\xCD');   // cp850 "═" (Windows-1252 "Í")
  const std::string singleRule(60, '\xC4');   // cp850 "─" (Windows-1252 "Ä")
  const std::string boxes = "\xC9\xCD\xCD\xBB \xC8\xCD\xCD\xBC";  // cp850 "╔══╗ ╚══╝"
  const struct {
    const char* shape;
    Codepage stored;
    std::vector<std::string> texts;  // UTF-8, stored in `stored`
    std::vector<std::string> raw;    // bytes as they stand in the table
    std::optional<Codepage> wanted;  // nothing: not sure
  } cases[] = {
      {"three separator rows outvote nothing", Codepage::Cp850,
       {"PADARIA PÃO DE AÇÚCAR", "Devolução de mercadorias", "SÃO PAULO", "Férias a pagar"},
       {doubleRule, singleRule, boxes, doubleRule + "x"},
       Codepage::Cp850},
      {"a long row of one letter", Codepage::None,
       {"Depósito bancário", "PAGAMENTO DE SERVIÇOS", "Previdência social", "Licitações"},
       {doubleRule, std::string(180, '\xC7'), std::string(40, '\xE3')},
       Codepage::None},
      {"Spanish names with ñ", Codepage::Cp850,
       {"ESPAÑA", "MUÑOZ Y PEÑA", "Año fiscal", "NIÑOS", "CAMIÓN", "ÁLVAREZ"},
       {},
       Codepage::Cp850},
      {"Spanish in Windows-1252", Codepage::None,
       {"ESPAÑA", "MUÑOZ Y PEÑA", "Año fiscal", "Compañía"},
       {},
       Codepage::None},
      {"Spanish in cp860", Codepage::Cp860,
       {"ESPAÑA", "ÁLVAREZ", "MUÑOZ", "Ángel", "GÓMEZ"},
       {},
       Codepage::Cp860},
      {"sparse accents, few but enough", Codepage::Cp850,
       {"PAGAMENTO", "SÃO PAULO", "CAIXA", "AÇÕES", "JUROS", "Crédito", "FÉRIAS"},
       {},
       Codepage::Cp850},
      {"one accented word is too little", Codepage::Cp850, {"SÃO", "PAGAMENTO", "CAIXA"}, {}, std::nullopt},
      {"one word many times is one word", Codepage::Cp850, {"SÃO", "SÃO", "SÃO", "SÃO", "SÃO"}, {}, std::nullopt},
      {"lower case Windows-1252, where cp850 reads capitals", Codepage::None,
       {"café", "água", "serviço", "ações", "pão"},
       {},
       Codepage::None},
      {"only separators", Codepage::Cp850, {}, {doubleRule, singleRule, boxes}, std::nullopt},
      {"Cyrillic (Windows-1251)", Codepage::None, {},
       {"\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", "\xC1\xE0\xED\xEA \xD0\xEE\xF1\xF1\xE8\xE8"},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    CodepageSample s;
    for (const std::string& t : c.texts) s.addText(encodeIn(c.stored, t));
    for (const std::string& r : c.raw) s.addText(r);
    const CodepageGuess g = decideCodepage(s);
    // Weighed without its sentence, the same answer.
    const CodepageGuess quiet = decideCodepage(s, false);
    EXPECT_TRUE(quiet.reason.empty());
    EXPECT_EQ(std::tie(quiet.page, quiet.certainty, quiet.leading, quiet.evidence, quiet.against, quiet.latin, quiet.scores,
                       quiet.sameText),
              std::tie(g.page, g.certainty, g.leading, g.evidence, g.against, g.latin, g.scores, g.sameText));
    if (!c.wanted) {
      EXPECT_FALSE(g.sure()) << g.reason;
      EXPECT_EQ(g.page, Codepage::None) << "not sure: the bytes as stored";
      continue;
    }
    EXPECT_TRUE(g.sure()) << g.reason;
    EXPECT_TRUE(g.page == *c.wanted || contains(g.sameText, *c.wanted)) << g.reason;
    EXPECT_GE(g.evidence, kEvidenceFloor) << g.reason;
  }
}

// The scoring table at work on single words: the page a word was written in reads it better than
// every page that shows other characters.
TEST(CodepageDetector, AWordReadsBestInItsOwnPage) {
  const struct {
    const char* word;
    Codepage stored;
  } cases[] = {
      {"PÃO", Codepage::Cp850},     {"PÃO", Codepage::Cp860},       {"PÃO", Codepage::None},
      {"AÇÚCAR", Codepage::Cp850},  {"CONSTRUÇÕES", Codepage::Cp860}, {"Brasília", Codepage::None},
      {"MÁQUINAS", Codepage::Cp850}, {"GOIÂNIA", Codepage::Cp860},   {"ÔNIBUS", Codepage::None},
      {"LINGÜIÇA", Codepage::Cp437}, {"Nº", Codepage::Cp850},       {"ESPAÑA", Codepage::Cp850},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " in " + std::string(codepageLabel(c.stored)));
    const std::string stored = " " + encodeIn(c.stored, c.word) + " ";
    std::bitset<128> bytes;
    for (char b : stored) {
      if (static_cast<unsigned char>(b) >= 0x80) bytes.set(static_cast<unsigned char>(b) - 0x80);
    }
    const int own = wordScore(stored, c.stored);
    EXPECT_GT(own, 0);
    for (Codepage other : kCandidates) {
      if (!sameText(bytes, other, c.stored)) {
        EXPECT_LT(wordScore(stored, other), own) << codepageLabel(other);
      }
    }
  }
}

TEST(CodepageDetector, NothingAbove127IsNone) {
  CodepageSample s;
  s.addText("PAGAMENTO DE SERVICOS");
  s.addText("SAO PAULO");
  const CodepageGuess g = decideCodepage(s);
  EXPECT_EQ(g.page, Codepage::None);
  EXPECT_FALSE(g.dos());
  EXPECT_TRUE(g.sure()) << "every page gives the same text";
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

// Tables of one directory in two pages: each answers for itself, the directory for the rest. A
// table with few words takes the page they all read better in; one whose words read alike in both
// takes the directory's.
TEST(CodepageDetector, TablesInAnotherPageAreSetApart) {
  const auto table = [](std::string file, std::string place, Codepage cp, std::vector<std::string_view> texts) {
    TableSample t{std::move(file), std::move(place), {}};
    for (std::string_view text : texts) t.sample.addText(encodeIn(cp, text));
    return t;
  };
  const auto& many = fixtures::kTildePortuguese;
  const std::vector<TableSample> tables = {
      table("HISTOR.DBF", "", Codepage::Cp850, many), table("EMP00001/2009/DIARIO.DBF", "EMP00001", Codepage::Cp850, many),
      table("EMP00002/2009/DIARIO.DBF", "EMP00002", Codepage::Cp860, many),
      table("EMP00003/2009/DIARIO.DBF", "EMP00003", Codepage::Cp860, {"PADARIA PÃO DE AÇÚCAR LTDA"}),
      table("EMP00004/2009/DIARIO.DBF", "EMP00004", Codepage::Cp860, {"Crédito de ICMS"})};
  const CodepageGuess g = decideCodepages(tables);
  EXPECT_EQ(g.page, Codepage::Cp850) << g.reason;
  EXPECT_EQ(g.certainty, Certainty::High) << g.reason;
  ASSERT_EQ(g.tables.size(), 2u) << g.reason;
  EXPECT_EQ(g.tables[0].file, "EMP00002/2009/DIARIO.DBF");
  EXPECT_EQ(g.tables[0].place, "EMP00002");
  EXPECT_EQ(g.tables[0].page, Codepage::Cp860);
  EXPECT_GE(g.tables[0].certainty, Certainty::Medium);
  EXPECT_EQ(g.tables[1].file, "EMP00003/2009/DIARIO.DBF");
  EXPECT_EQ(g.tables[1].page, Codepage::Cp860);
  EXPECT_LT(g.tables[1].certainty, Certainty::Medium);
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
        EXPECT_FALSE(g.sure()) << g.reason;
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
