#include "generator/codepage_survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "legacy/file_io.h"
#include "tests/support/fixtures.h"

namespace generator {
namespace {

namespace fs = std::filesystem;
using legacy::Codepage;

bool contains(const std::vector<Codepage>& pages, Codepage cp) {
  return std::find(pages.begin(), pages.end(), cp) != pages.end();
}

// A tree of each page is read back in that page (cp437's texts, which hold only the letters the
// three DOS pages share, in any of them), and nothing in it is created or changed: the survey
// does not create the missing LANPAD.DBF the run would.
TEST(CodepageSurvey, TreesOfEachPage) {
  for (Codepage stored : {Codepage::None, Codepage::Cp850, Codepage::Cp860, Codepage::Cp437}) {
    SCOPED_TRACE(std::string(legacy::codepageName(stored)));
    fixtures::TempDir tmp;
    fixtures::writePortugueseTree(tmp.path(), stored);
    const auto before = fixtures::treeContents(tmp.path());
    const legacy::CodepageGuess g = surveyCodepage(legacy::systemFileIo(), tmp.root());
    EXPECT_EQ(fixtures::treeContents(tmp.path()), before);
    if (stored == Codepage::Cp437) {
      EXPECT_TRUE(g.page == stored || contains(g.sameText, stored)) << g.reason;
      EXPECT_TRUE(g.dos()) << g.reason;
    } else {
      EXPECT_EQ(g.page, stored) << g.reason;
      EXPECT_TRUE(g.sameText.empty()) << g.reason;
    }
    // Register, history texts, general chart, the company's chart and journal.
    EXPECT_NE(g.reason.find("de 5 tabelas"), std::string::npos) << g.reason;
  }
}

TEST(CodepageSurvey, TreeWithoutUpperBytesIsNone) {
  fixtures::TempDir tmp;
  fixtures::writeTable(tmp.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl, {{{"CODEMP", "1"}, {"RAZAO", "PADARIA SAO JOAO"}}});
  fixtures::writeTable(tmp.path() / "HISTOR.DBF", legacy::HISDOS::kDecl, {{{"CODHIS", "1"}, {"DESCR", "PAGAMENTO"}}});
  const legacy::CodepageGuess g = surveyCodepage(legacy::systemFileIo(), tmp.root());
  EXPECT_EQ(g.page, Codepage::None);
  EXPECT_EQ(g.upperBytes, 0u);
  EXPECT_FALSE(fs::exists(tmp.path() / "PLCONTAS.DBF"));
}

// The company tables count: with the accents only in a journal, the journal decides; the limits
// bound what is read, companies looked for in ascending code.
TEST(CodepageSurvey, CompanyTablesWithinTheLimits) {
  fixtures::TempDir tmp;
  fixtures::writeTable(tmp.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "7"}, {"RAZAO", "PADARIA"}, {"PLANO", "G"}},
                        {{"CODEMP", "3"}, {"RAZAO", "SEM DIRETORIO"}, {"PLANO", "I"}}});
  std::vector<fixtures::Row> journal;
  for (std::string_view t : fixtures::kTildePortuguese) {
    journal.push_back({{"DTALAN", "20100101"}, {"COMPLE", fixtures::encodeIn(Codepage::Cp860, t)}});
  }
  fixtures::writeTable(tmp.path() / "EMP00007" / "2010" / "DIARIO.DBF", legacy::DIADOS::kDecl, journal);
  const struct {
    SurveyLimits limits;
    Codepage expected;
  } cases[] = {
      {SurveyLimits{}, Codepage::Cp860},
      {SurveyLimits{2000, 0}, Codepage::None},  // no company table
      {SurveyLimits{2000, 24, 1}, Codepage::None},  // only company 3, which has no directory
      {SurveyLimits{2000, 24, 2}, Codepage::Cp860},
      {SurveyLimits{0, 24}, Codepage::None},    // no row, so no company either
  };
  for (const auto& c : cases) {
    const legacy::CodepageGuess g = surveyCodepage(legacy::systemFileIo(), tmp.root(), c.limits);
    EXPECT_EQ(g.page, c.expected) << g.reason;
    EXPECT_EQ(g.upperBytes == 0, c.expected == Codepage::None) << g.reason;
  }
}

// A header that declares another page than its texts is named with its path.
TEST(CodepageSurvey, HeaderThatDisagreesIsNamed) {
  fixtures::TempDir tmp;
  fixtures::writePortugueseTree(tmp.path(), Codepage::Cp850);
  std::string image = fixtures::readFile(tmp.path() / "HISTOR.DBF");
  image[29] = 0x01;  // cp437
  fixtures::writeFile(tmp.path() / "HISTOR.DBF", image);
  const legacy::CodepageGuess g = surveyCodepage(legacy::systemFileIo(), tmp.root());
  EXPECT_EQ(g.page, Codepage::Cp850) << g.reason;
  ASSERT_EQ(g.disagreeing.size(), 1u) << g.reason;
  EXPECT_EQ(g.disagreeing[0].declared, Codepage::Cp437);
  EXPECT_NE(g.reason.find("HISTOR.DBF declara cp437 (byte 29 = 0x01)"), std::string::npos) << g.reason;
}

TEST(CodepageSurvey, DisagreementWithThePageUsed) {
  legacy::CodepageGuess guess;
  guess.page = Codepage::Cp850;
  guess.sameText = {Codepage::Cp437};
  guess.reason = "cp850: os 3 caracteres";
  for (Codepage same : {Codepage::Cp850, Codepage::Cp437}) EXPECT_EQ(codepageDisagreement(same, guess), "");
  EXPECT_EQ(codepageDisagreement(Codepage::None, guess),
            "Atenção: os textos foram lidos em Windows-1252, mas parecem estar em cp850 (página de código cp850: os 3 "
            "caracteres)");
  EXPECT_NE(codepageDisagreement(Codepage::Cp860, guess).find("lidos em cp860"), std::string::npos);
}

}  // namespace
}  // namespace generator
