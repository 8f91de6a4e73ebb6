#include "generator/codepage_survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "legacy/file_io.h"
#include "legacy/paths.h"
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

// A company's journal in another page than the rest of the directory.
void writeMixedTree(const fs::path& root, Codepage other) {
  fixtures::writePortugueseTree(root, Codepage::Cp850);
  std::vector<fixtures::Row> journal;
  for (std::string_view t : fixtures::kTildePortuguese) {
    journal.push_back({{"DTALAN", "20090101"}, {"COMPLE", fixtures::encodeIn(other, t)}});
  }
  fixtures::writeTable(root / "EMP00002" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl, journal);
}

// Accents far down a table and in the last company are found: rows are taken along every table
// of the walk, and a directory left unsure is read on to the end.
TEST(CodepageSurvey, SparseAccentsAnywhereInTheWalk) {
  fixtures::TempDir tmp;
  std::vector<fixtures::Row> companies;
  for (int code = 1; code <= 40; ++code) companies.push_back({{"CODEMP", std::to_string(code)}, {"RAZAO", "EMPRESA"}});
  fixtures::writeTable(tmp.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl, companies);
  std::vector<fixtures::Row> journal(3000, fixtures::Row{{"DTALAN", "20100101"}, {"COMPLE", "PAGAMENTO"}});
  for (std::size_t i = 0; i < fixtures::kTildePortuguese.size(); ++i) {
    journal[2600 + i * 20]["COMPLE"] = fixtures::encodeIn(Codepage::Cp860, fixtures::kTildePortuguese[i]);
  }
  fixtures::writeTable(tmp.path() / "EMP00040" / "2003" / "DIARIO.DBF", legacy::DIADOS::kDecl, journal);
  const struct {
    SurveyLimits limits;
    bool found;
  } cases[] = {
      {SurveyLimits{}, true},
      {SurveyLimits{1, 1, true}, true},         // one row at first, then the whole table
      {SurveyLimits{1, 1, false}, false},       // one row, and no more
      {SurveyLimits{1u << 30, 256, false}, true},  // a share that holds every table
  };
  for (const auto& c : cases) {
    const legacy::CodepageGuess g = surveyCodepage(legacy::systemFileIo(), tmp.root(), c.limits);
    EXPECT_EQ(g.page, c.found ? Codepage::Cp860 : Codepage::None) << g.reason;
    EXPECT_EQ(g.sure(), c.found) << g.reason;
  }
}

// A directory whose tables are in two pages: the directory's page for the rest, the other for the
// company's journal, both named; with the second company in the same page, one page for all.
TEST(CodepageSurvey, EachTableItsOwnPage) {
  const struct {
    Codepage other;
    std::size_t apart;
    const char* reason;
  } cases[] = {
      {Codepage::Cp860, 1, "a raiz e 1 empresa parecem cp850 (certeza alta, pelos textos: "},
      {Codepage::None, 1, "; EMP00002 parece Windows-1252 (pelos textos: "},
      {Codepage::Cp850, 0, "cp850 (certeza alta, pelos textos: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(legacy::codepageLabel(c.other)));
    fixtures::TempDir tmp;
    writeMixedTree(tmp.path(), c.other);
    const legacy::CodepageGuess g = surveyCodepage(legacy::systemFileIo(), tmp.root());
    EXPECT_EQ(g.page, Codepage::Cp850) << g.reason;
    EXPECT_EQ(g.certainty, legacy::Certainty::High) << g.reason;
    ASSERT_EQ(g.tables.size(), c.apart) << g.reason;
    EXPECT_NE(g.reason.find(c.reason), std::string::npos) << g.reason;
    const legacy::CodepagePlan plan = codepagePlan(g);
    EXPECT_EQ(plan.pageOf(legacy::resolvePath(legacy::systemFileIo(), "", (tmp.path() / "HISTOR.DBF").string())),
              Codepage::Cp850);
    if (c.apart == 1) {
      const std::string sep(1, legacy::kPathSeparator);
      const std::string journal = "EMP00002" + sep + "2009" + sep + "DIARIO.DBF";
      EXPECT_EQ(g.tables[0].file.substr(g.tables[0].file.size() - journal.size()), journal);
      EXPECT_EQ(plan.pageOf(g.tables[0].file), c.other);
      EXPECT_EQ(planText(plan, tmp.root()), "cp850; " + journal + " em " + std::string(legacy::codepageLabel(c.other)));
      EXPECT_NE(codepageDisagreement(Codepage::Cp850, g), "") << "one page for all is not what the texts show";
      EXPECT_EQ(codepageDisagreement(plan, g), "");
    }
  }
}

// A company's directory and journal named in another case are found, by the path the run opens.
TEST(CodepageSurvey, NamesInAnotherCaseAreFound) {
  fixtures::TempDir tmp;
  writeMixedTree(tmp.path(), Codepage::Cp860);
  fs::rename(tmp.path() / "EMP00002" / "2009" / "DIARIO.DBF", tmp.path() / "EMP00002" / "2009" / "diario.dbf");
  fs::rename(tmp.path() / "EMP00002", tmp.path() / "emp00002");
  const legacy::CodepageGuess g = surveyCodepage(legacy::systemFileIo(), tmp.root());
  EXPECT_EQ(g.page, Codepage::Cp850) << g.reason;
  ASSERT_EQ(g.tables.size(), 1u) << g.reason;
  const std::string sep(1, legacy::kPathSeparator);
  EXPECT_EQ(g.tables[0].file,
            legacy::resolvePath(legacy::systemFileIo(), "", tmp.root() + "EMP00002" + sep + "2009" + sep + "DIARIO.DBF"));
  EXPECT_EQ(g.tables[0].page, Codepage::Cp860);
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
  guess.certainty = legacy::Certainty::Medium;
  guess.sameText = {Codepage::Cp437};
  guess.reason = "cp850: os 3 caracteres";
  for (Codepage same : {Codepage::Cp850, Codepage::Cp437}) EXPECT_EQ(codepageDisagreement(same, guess), "");
  EXPECT_EQ(codepageDisagreement(Codepage::None, guess),
            "Atenção: os textos foram lidos em Windows-1252, mas parecem estar em cp850 (página de código cp850: os 3 "
            "caracteres)");
  EXPECT_NE(codepageDisagreement(Codepage::Cp860, guess).find("lidos em cp860"), std::string::npos);
  // A survey that cannot tell disagrees with nothing.
  guess.certainty = legacy::Certainty::Unsure;
  EXPECT_EQ(codepageDisagreement(Codepage::Cp860, guess), "");
}

}  // namespace
}  // namespace generator
