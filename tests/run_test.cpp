// End-to-end tests of the generation run over small legacy trees built from rows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator/run.h"
#include "legacy/tables.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::RecordingDisplay;
using fixtures::RecordingErrors;
using fixtures::Row;
using fixtures::TempDir;
using generator::GenerationSession;
using generator::RunResult;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The lines of CTB.TXT without their CR LF; fails the test when a line is not 1200 + CR LF.
std::vector<std::string> readLines(const fs::path& file) {
  const std::string bytes = fixtures::readFile(file);
  std::vector<std::string> lines;
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void; the loop
  // below therefore still runs after a wrong size. An empty file passes with no lines.
  EXPECT_EQ(bytes.size() % 1202, 0u) << "file size " << bytes.size();
  // The bound keeps both substr calls inside the bytes and drops a partial tail: 2500 bytes give
  // the lines at 0 and 1202, and the last 96 bytes are left out.
  for (std::size_t at = 0; at + 1202 <= bytes.size(); at += 1202) {
    EXPECT_EQ(bytes.substr(at + 1200, 2), "\r\n") << "line " << lines.size() + 1;
    lines.push_back(bytes.substr(at, 1200));
  }
  return lines;
}

// Columns first..last (from 1) of a line.
std::string cols(const std::string& line, int first, int last) {
  // Both ends count, so columns 4 to 8 become substr(3, 5). A line that ends before `last` gives a
  // shorter string, and one that ends before `first - 1` makes substr throw.
  return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

// Reduces each line to its record type, columns 1 to 3, so that one matcher can check the order
// and the number of all records in the file.
std::vector<std::string> types(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.substr(0, 3));
  return out;
}

// Widens to the full width of a fixed column before a comparison. resize also cuts, so an expected
// text longer than `n` would lose its end without notice.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// The defaults give a company that gets a 500 line only: a representative adds the 506 line, and
// plan "I" brings in the 520 group and the company's own tables.
Row company(const std::string& code, const std::string& name, const std::string& plan = "G",
            const std::string& repres = "") {
  return {{"CODEMP", code}, {"RAZAO", name}, {"PLANO", plan}, {"REPRES", repres}};
}

Row history(const std::string& code, const std::string& text) { return {{"CODHIS", code}, {"DESCR", text}}; }
Row account(const std::string& code, const std::string& text) { return {{"CODCTA", code}, {"DESCR", text}}; }
Row standard(const std::string& code) { return {{"CODLP", code}, {"CTADEB", "1"}, {"CTACRE", "2"}, {"CODHIS", "1"}}; }
// The date is year, month, day without separators, and the value is decimal text. The accounts and
// the history are the same in every entry, so tests tell entries apart by date, value, lot and
// document.
Row entry(const std::string& date, const std::string& value, const std::string& lot, const std::string& doc = "") {
  return {{"DTALAN", date}, {"CTADEB", "11101001"}, {"CTACRE", "21101001"}, {"CODHIS", "3"},
          {"DOCUM", doc},   {"VALOR", value},       {"LOTE", lot}};
}

// A legacy tree: root tables written from rows; company tables added by each test.
class RunTest : public ::testing::Test {
 protected:
  // All four tables are written even when a test names only companies; a default argument gives a
  // table with no rows, not an absent one.
  void writeRoot(const std::vector<Row>& companies, const std::vector<Row>& histories = {},
                 const std::vector<Row>& accounts = {}, const std::vector<Row>& standards = {}) {
    fixtures::writeTable(dir.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl, companies);
    fixtures::writeTable(dir.path() / "HISTOR.DBF", legacy::HISDOS::kDecl, histories);
    fixtures::writeTable(dir.path() / "PLCONTAS.DBF", legacy::PLCDOS::kDecl, accounts);
    fixtures::writeTable(dir.path() / "LANPAD.DBF", legacy::LANDOS::kDecl, standards);
  }
  void writeJournal(const std::string& relative, const std::vector<Row>& rows) {
    fixtures::writeTable(dir.path() / relative, legacy::DIADOS::kDecl, rows);
  }
  RunResult runOnce(GenerationSession& session) {
    RunResult r = session.run();
    // Replaces the lines of any earlier run, so a test that compares two runs must copy `lines` in
    // between. CTB.TXT is read whatever status the run returned.
    lines = readLines(dir.path() / "CTB.TXT");
    return r;
  }
  RunResult generate() {
    GenerationSession session(dir.root(), display, errors);
    // Only a non-fatal check is possible in a function that returns a value, so the run is
    // attempted even when open() fails. The session ends with this call; the display and the
    // errors stay for the test to inspect.
    EXPECT_TRUE(session.open());
    return runOnce(session);
  }

  // GoogleTest builds a new fixture for each test, so the directory, the recorded calls and the
  // lines are never shared between tests.
  TempDir dir;
  RecordingDisplay display;
  RecordingErrors errors;
  std::vector<std::string> lines;
};

TEST_F(RunTest, GeneralRecordsOnlyWithAnEmptyRegister) {
  writeRoot({}, {history("1", "A"), history("2", "B"), history("3", "C")},
            {account("1", "ATIVO"), account("11", "CIRCULANTE"), account("111", "X"), account("11101", "Y"),
             account("11101001", "CAIXA")},
            {standard("1"), standard("2")});
  const RunResult r = generate();
  EXPECT_EQ(r.status, RunResult::Status::Success);
  EXPECT_EQ(r.warnings, 0);
  // One 070 line, then a line for each row of the general tables: 3 histories, 5 accounts and 2
  // standard entries, 11 lines in all.
  EXPECT_THAT(types(lines), ElementsAre("070", "080", "080", "080", "090", "090", "090", "090", "090", "100", "100"));
  EXPECT_THAT(display.log, ElementsAre("Gerando registro do tipo 080.", "Registro do tipo 080 gerado com sucesso.3 de 3",
                                       "Gerando registro do tipo 090.", "Registro do tipo 090 gerado com sucesso. 5 de 5",
                                       "Gerando registro do tipo 100.", "Registro do tipo 100 gerado com sucesso.2 de 2",
                                       "Armazenando cadastro de empresas em memória.",
                                       "0 empresas armazenada em memória dos 0 existentes no arquivo."));
  EXPECT_EQ(display.notices, 1);
  // With no companies the maximum is 0, yet the bar still takes 4 steps, one for each of the
  // general types 070, 080, 090 and 100.
  EXPECT_EQ(display.overall.maximum, 0);
  EXPECT_EQ(display.overall.steps, 4);
  EXPECT_THAT(display.captions, ElementsAre("Histórico Geral", "Plano de Contas Geral", "Lançamento Padrão Geral"));
  // The table bar still shows the 2 standard entries, the last general table written; storing the
  // empty company register afterwards does not reset it.
  EXPECT_EQ(display.table.maximum, 2);
  EXPECT_EQ(display.table.position, 2);
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(RunTest, AllTablesEmptyGiveTheChartStructureLineOnly) {
  writeRoot({});
  generate();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(cols(lines[0], 1, 68),
            "07000001Plano de contas com 5 graus             50101010203000000000");
  // Position 68 counts from 0 and is column 69, so this checks that the rest of the line, up to
  // column 1200, is blank.
  EXPECT_EQ(lines[0].find_first_not_of(' ', 68), std::string::npos);
  // Entry 0 of the log announces type 080 and entry 1 closes it; the pair appears even when the
  // table has no rows.
  EXPECT_EQ(display.log[1], "Registro do tipo 080 gerado com sucesso.0 de 0");
  // The root journal did not exist: the window's opening created it empty.
  EXPECT_TRUE(fs::exists(dir.path() / "DIARIO.DBF"));
}

TEST_F(RunTest, CompaniesInCodeOrderWithRepresentativesAndPlanTypes) {
  // The rows are stored as 3, 1, 2, 4 to show that the output sorts by code. The trailing spaces
  // of PRIMEIRA and the leading ones of JOSE test which padding is removed.
  writeRoot({company("3", "TERCEIRA", "I", "  JOSE"), company("1", "PRIMEIRA   ", "G"),
             company("2", "SEGUNDA", "i", "MARIA"), company("4", "", " ")},
            {history("7", "HIST")});
  // Company 3 has no directory at all: its 500/506/520 lines are still written.
  const RunResult r = generate();
  EXPECT_EQ(r.status, RunResult::Status::Success);
  // By company: 1 gives 500; 2 gives 500 and 506, but no 520, since a lower case "i" does not
  // count as "I"; 3 gives 500, 506 and 520; 4, with a blank plan, gives 500.
  EXPECT_THAT(types(lines), ElementsAre("070", "080", "500", "500", "506", "500", "506", "520", "500"));
  EXPECT_EQ(cols(lines[2], 4, 8), "00001");
  EXPECT_EQ(cols(lines[3], 4, 8), "00002");
  EXPECT_EQ(cols(lines[5], 4, 8), "00003");
  EXPECT_EQ(cols(lines[6], 18, 57), pad("  JOSE", 40));  // leading spaces kept
  EXPECT_EQ(cols(lines[7], 1, 8), "52000007");
  EXPECT_EQ(cols(lines[8], 4, 8), "00004");
  EXPECT_THAT(display.log,
              ElementsAreArray(std::vector<std::string>{
                  "Gerando registro do tipo 080.", "Registro do tipo 080 gerado com sucesso.1 de 1",
                  "Gerando registro do tipo 090.", "Registro do tipo 090 gerado com sucesso. 0 de 0",
                  "Gerando registro do tipo 100.", "Registro do tipo 100 gerado com sucesso.0 de 0",
                  "Armazenando cadastro de empresas em memória.",
                  "4 empresas armazenada em memória dos 4 existentes no arquivo.",
                  "Registro do tipo 500 da empresa     1 - PRIMEIRA gerado com sucesso.",
                  "Registro do tipo 500 da empresa     2 - SEGUNDA gerado com sucesso.",
                  "   Registro do tipo 506 da empresa gerado com sucesso.",
                  "Registro do tipo 500 da empresa     3 - TERCEIRA gerado com sucesso.",
                  "   Registro do tipo 506 da empresa gerado com sucesso.",
                  "Gerando registro do tipo 520.", "Registro do tipo 520 gerado com sucesso.1 de 1",
                  "Registro do tipo 500 da empresa     4 -  gerado com sucesso."}));
  // 070, 080, 090, 100, one 520 group and four companies against an upper bound of 4.
  EXPECT_EQ(display.overall.maximum, 4);
  EXPECT_EQ(display.overall.steps, 4 + 1 + 4);
}

TEST_F(RunTest, OwnChartWithoutStandardEntriesCreatesThemEmpty) {
  // The general chart and the general standard entry differ from the company's own rows, so a
  // fallback to the root tables would show in the output.
  writeRoot({company("12", "PROPRIA", "I")}, {history("1", "H")}, {account("1", "GERAL")}, {standard("9")});
  fixtures::writeTable(dir.path() / "EMP00012" / "PLCONTAS.DBF", legacy::PLCDOS::kDecl,
                       {account("1", "PROPRIO"), account("11101001", "CAIXA")});
  generate();
  // The single 100 line is the root's standard entry. There is no 540 line, because the company's
  // missing LANPAD.DBF is created empty and not filled from the root.
  EXPECT_THAT(types(lines), ElementsAre("070", "080", "090", "100", "500", "520", "530", "530"));
  EXPECT_EQ(cols(lines[6], 44, 50), "PROPRIO");
  EXPECT_EQ(cols(lines[7], 109, 109), "2");
  EXPECT_TRUE(fs::exists(dir.path() / "EMP00012" / "LANPAD.DBF"));
  // No journal: the company's lines end with its 540 group.
  const std::vector<std::string> tail(display.log.end() - 5, display.log.end());
  EXPECT_THAT(tail, ElementsAre("Registro do tipo 520 gerado com sucesso.1 de 1", "   Gerando registro do tipo 530.",
                                "   Registro do tipo 530 gerado com sucesso.2 de 2", "   Gerando registro do tipo 540.",
                                "   Registro do tipo 540 gerado com sucesso.0 de 0"));
  // The caption is set even for a table without rows.
  EXPECT_EQ(display.captions.back(), "Lançamento Padrão Individual");
}

TEST_F(RunTest, JournalYearsFromTheMostRecentAndOnlyInsideTheRange) {
  writeRoot({company("5", "DIARIOS")});
  // The years are written out of order, and each entry has its own date, so the dates in the
  // output tell which journal a line came from.
  writeJournal("EMP00005/2008/DIARIO.DBF", {entry("20080102", "1", "0")});
  writeJournal("EMP00005/2010/DIARIO.DBF", {entry("20100102", "2", "0"), entry("20100103", "3", "0")});
  writeJournal("EMP00005/2011/DIARIO.DBF", {entry("20110102", "4", "0")});
  writeJournal("EMP00005/1999/DIARIO.DBF", {entry("19990102", "5", "0")});
  writeJournal("EMP00005/DIARIO.DBF", {entry("20050102", "6", "0")});
  generate();
  // Only 2010 and 2008 are read: two lines and then one. The 2011, 1999 and company-level journals
  // add no 550 line.
  EXPECT_THAT(types(lines), ElementsAre("070", "500", "550", "550", "550"));
  EXPECT_EQ(cols(lines[2], 4, 13), "02/01/2010");
  EXPECT_EQ(cols(lines[3], 4, 13), "03/01/2010");
  EXPECT_EQ(cols(lines[4], 4, 13), "02/01/2008");
  // The journals outside the years read, and the one in the company directory itself, are each a
  // warning after the companies, and a loss of their records.
  const auto journals = std::find(display.log.begin(), display.log.end(), "   Gerando registro do tipo 550.");
  ASSERT_LE(journals + 7, display.log.end());
  const std::string sep(1, legacy::kPathSeparator);
  // The root text already ends in a separator, so the directory name follows it directly. From
  // here on `company` is this string and hides the helper function of the same name.
  const std::string company = dir.root() + "EMP00005" + sep;
  // Seven log lines: a start and a completion for each of the two years read, then three warnings,
  // with the year directories before the company directory itself.
  EXPECT_THAT(std::vector<std::string>(journals, journals + 7),
              ElementsAre("   Gerando registro do tipo 550.", "   Registro do tipo 550 gerado com sucesso.2",
                          "   Gerando registro do tipo 550.", "   Registro do tipo 550 gerado com sucesso.1",
                          "Aviso: Diário não lido: " + company +
                              "1999" + sep + "DIARIO.DBF (1 registro(s) no cabeçalho, 1 perdido(s)): o diretório 1999 não é um "
                              "dos anos lidos (2010 a 2000).",
                          "Aviso: Diário não lido: " + company +
                              "2011" + sep + "DIARIO.DBF (1 registro(s) no cabeçalho, 1 perdido(s)): o diretório 2011 não é um "
                              "dos anos lidos (2010 a 2000).",
                          "Aviso: Diário não lido: " + company +
                              "DIARIO.DBF (1 registro(s) no cabeçalho, 1 perdido(s)): está no diretório da empresa, e "
                              "os diários são lidos só nos diretórios dos anos 2010 a 2000."));
  // The two captions stand next to each other, so 2009, a year in the range without a journal,
  // sets none.
  const std::vector<std::string> captions(display.captions.end() - 2, display.captions.end());
  EXPECT_THAT(captions, ElementsAre("Lançamentos do ano 2010", "Lançamentos do ano 2008"));
  // The search never creates a journal where none exists.
  EXPECT_FALSE(fs::exists(dir.path() / "EMP00005" / "2009"));
}

TEST_F(RunTest, JournalLinesCarryLotDateAndAmount) {
  writeRoot({company("1", "A"), company("2", "B")});
  writeJournal("EMP00001/2000/DIARIO.DBF",
               {entry("20000105", "0", "7"), entry("", "0.29", "0"), entry("20000107", "1234.56", "0", "DOC-15-CHARS-XY"),
                entry("20000108", "1000000000.00", "9"), entry("20000109", "-12.5", "0")});
  // A second company's journal starts without a lot, whatever the first one left.
  writeJournal("EMP00002/2003/DIARIO.DBF", {entry("20030101", "1", "0")});
  const RunResult r = generate();
  // Fatal, because the checks below index up to lines[8]. Index 7 is the second company's 500 line
  // and is left out of the lots.
  ASSERT_THAT(types(lines), ElementsAre("070", "500", "550", "550", "550", "550", "550", "500", "550"));
  const std::vector<std::string> lots = {cols(lines[2], 99, 113), cols(lines[3], 99, 113), cols(lines[4], 99, 113),
                                         cols(lines[5], 99, 113), cols(lines[6], 99, 113), cols(lines[8], 99, 113)};
  // Lot "0" repeats the last lot seen in the same journal: 7, 0, 0, 9, 0 is written as 7, 7, 7, 9,
  // 9. The second company has no earlier lot, so its 0 becomes blanks.
  EXPECT_THAT(lots, ElementsAre(pad("7", 15), pad("7", 15), pad("7", 15), pad("9", 15), pad("9", 15), pad("", 15)));
  EXPECT_EQ(cols(lines[3], 4, 13), std::string(10, ' '));
  // These 22 columns hold the same amount twice, each time as 11 digits in cents without a decimal
  // point.
  EXPECT_EQ(cols(lines[2], 114, 135), "0000000000000000000000");
  // 0.29 times 100 in double arithmetic falls just below 29, so a conversion that cut instead of
  // rounding would write 28 here.
  EXPECT_EQ(cols(lines[3], 114, 135), "0000000002900000000029");
  EXPECT_EQ(cols(lines[4], 114, 135), "0000012345600000123456");
  EXPECT_EQ(cols(lines[4], 136, 155), pad("DOC-15-CHARS-XY", 20));
  // 1000000000.00 is 100000000000 cents, 12 digits for 11 columns; both fields are filled with #
  // and no digits are dropped.
  EXPECT_EQ(cols(lines[5], 114, 135), std::string(22, '#'));
  // The sign takes one of the 11 columns: -12.5 is a minus and the 10 digits of 1250 cents.
  EXPECT_EQ(cols(lines[6], 114, 135), "-0000001250-0000001250");
  // One warning for the overflowing amount and one for the negative one (each stands in two
  // columns but is one value), then the closing count of warnings before the notice.
  EXPECT_EQ(r.status, RunResult::Status::Success);
  EXPECT_EQ(r.warnings, 2);
  EXPECT_EQ(display.warnings, 2);
  EXPECT_EQ(display.log.back(), "Aviso: 2 aviso(s) durante a geração.");
  EXPECT_EQ(display.notices, 1);
}

TEST_F(RunTest, SecondRunFromTheSameSessionWritesTheSameFile) {
  writeRoot({company("2", "COM PLANO", "I", "REP"), company("1", "SEM PLANO")}, {history("1", "H")},
            {account("1", "GERAL")}, {standard("1")});
  fixtures::writeTable(dir.path() / "EMP00002" / "PLCONTAS.DBF", legacy::PLCDOS::kDecl, {account("9", "PROPRIA")});
  fixtures::writeTable(dir.path() / "EMP00002" / "LANPAD.DBF", legacy::LANDOS::kDecl, {standard("8")});
  writeJournal("EMP00002/2000/DIARIO.DBF", {entry("20000101", "5", "3")});
  GenerationSession session(dir.root(), display, errors);
  ASSERT_TRUE(session.open());
  runOnce(session);
  // Copies, since the next runOnce() replaces `lines` and the second run writes to the same
  // display.
  const std::vector<std::string> first = lines;
  const std::vector<std::string> firstLog = display.log;
  const std::int64_t overallAfterFirst = display.overall.position;
  runOnce(session);
  EXPECT_EQ(lines, first);
  // Equality also shows that the second run's log does not follow the first one's: the display is
  // cleared once in each run.
  EXPECT_EQ(display.log, firstLog);
  EXPECT_EQ(display.clears, 2);
  // The second run's 090/100 lines come from the root tables again.
  EXPECT_EQ(cols(lines[2], 44, 48), "GERAL");
  // The overall bar is never reset by a run: it goes on from where the first left it.
  EXPECT_EQ(display.overall.position, 2 * overallAfterFirst);
}

TEST_F(RunTest, StaleOutputThatCannotBeDeletedStopsTheRun) {
  writeRoot({company("1", "A")});
  // A directory in the place of the output file, with a file inside it, can be removed neither as
  // a file nor as an empty directory.
  fs::create_directory(dir.path() / "CTB.TXT");
  fixtures::writeFile(dir.path() / "CTB.TXT" / "inside", "x");
  GenerationSession session(dir.root(), display, errors);
  ASSERT_TRUE(session.open());
  // Calls run() directly, because runOnce() would go on to read CTB.TXT, which is a directory
  // here.
  const RunResult r = session.run();
  EXPECT_EQ(r.status, RunResult::Status::Failed);
  EXPECT_EQ(r.lines, 0);
  EXPECT_EQ(display.notices, 0);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0].kind, "error");
  EXPECT_THAT(errors.messages[0].text, ::testing::HasSubstr("CTB.TXT"));
}

// A code given twice is one company: its first row in physical order gives its 500 and 506
// lines, and its histories, own chart, standard entries and journals are written once, so an
// import does not double its books. Codes are taken as the run uses them, rounded: 6.6 names
// EMP00007 as well. Each row left out is named in the log with the row kept.
TEST_F(RunTest, ACodeGivenTwiceIsOneCompanyWithItsTablesAndJournalsOnce) {
  // Row 1 is the one kept for code 7. Row 3 has the same code with other data, row 4 is an exact
  // copy of row 1, and row 5 reaches 7 only by rounding 6.6.
  writeRoot({company("7", "PRIMEIRA COM 7", "I", "REPRES"), company("2", "OUTRA"), company("7", "SEGUNDA COM 7", "I"),
             company("7", "PRIMEIRA COM 7", "I", "REPRES"), company("6.6", "ARREDONDADA", "I")},
            {history("1", "H1"), history("2", "H2")});
  fixtures::writeTable(dir.path() / "EMP00007" / "PLCONTAS.DBF", legacy::PLCDOS::kDecl,
                       {account("1", "A"), account("2", "B"), account("3", "C")});
  fixtures::writeTable(dir.path() / "EMP00007" / "LANPAD.DBF", legacy::LANDOS::kDecl, {standard("1"), standard("2")});
  writeJournal("EMP00007/2010/DIARIO.DBF", {entry("20100105", "1.00", "1"), entry("20100106", "2.00", "1")});
  writeJournal("EMP00007/2009/DIARIO.DBF", {entry("20090105", "3.00", "2"), entry("20090106", "4.00", "2"),
                                            entry("20090107", "5.00", "2")});
  const RunResult r = generate();
  ASSERT_EQ(r.status, RunResult::Status::Success);

  // The record types written under each company's 500 line.
  std::map<std::string, std::map<std::string, int>> byCode;
  std::string code;
  for (const std::string& l : lines) {
    if (l.compare(0, 3, "500") == 0) code = cols(l, 4, 8);
    // The code stays empty until the first 500 line, so the general records before it are not
    // counted for any company.
    if (!code.empty()) ++byCode[code][l.substr(0, 3)];
  }
  using Counts = std::map<std::string, int>;
  EXPECT_EQ(byCode.at("00002"), (Counts{{"500", 1}}));
  // 520 counts the 2 general histories, 530 the 3 accounts of the own chart, 540 its 2 standard
  // entries, and 550 the journals' 2 + 3 entries. A company written twice would double these.
  EXPECT_EQ(byCode.at("00007"), (Counts{{"500", 1}, {"506", 1}, {"520", 2}, {"530", 3}, {"540", 2}, {"550", 5}}));
  EXPECT_EQ(byCode.size(), 2u);
  // rfind with position 0 can match only at the start of the line, so this is a prefix test for
  // type 500 with code 00007.
  const auto first7 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("50000007", 0) == 0; });
  ASSERT_NE(first7, lines.end());
  EXPECT_EQ(cols(*first7, 9, 22), "PRIMEIRA COM 7");

  EXPECT_THAT(display.log, ::testing::Contains("2 empresas armazenada em memória dos 5 existentes no arquivo."));
  for (const char* said : {"EMPRESAS.DBF, registro 3: código de empresa 7 repetido (já no registro 1), com outros dados",
                           "EMPRESAS.DBF, registro 4: código de empresa 7 repetido (cópia do registro 1)",
                           "EMPRESAS.DBF, registro 5: código de empresa 6.6 repetido (já no registro 1), com outros "
                           "dados"}) {
    EXPECT_THAT(display.log, ::testing::Contains(::testing::HasSubstr(said)));
  }
  EXPECT_EQ(r.warnings, 3);
  // Three rows are warned of but only two are losses: row 4 repeats row 1 exactly, so leaving it
  // out loses no data.
  EXPECT_EQ(r.losses.of(legacy::Loss::CompanyRow), 2);
  EXPECT_EQ(r.losses.total(), 2);
}

}  // namespace

namespace {

// A register wider than 16 bits, stored in descending code order: every company is written, in
// ascending order, and the counts are not cut at 65535.
TEST_F(RunTest, ARegisterOfMoreThan65535CompaniesIsWrittenWhole) {
  // Above 65535 but still five digits, the width of the code column. A 16-bit count would wrap to
  // 464.
  constexpr int kCompanies = 66000;
  std::vector<Row> companies;
  companies.reserve(kCompanies);
  // Without a plan or a representative each company gives a 500 line only, so the file is the 070
  // line plus one line for each company.
  for (int code = kCompanies; code >= 1; --code) companies.push_back({{"CODEMP", std::to_string(code)}, {"RAZAO", "E"}});
  writeRoot(companies);
  const RunResult r = generate();
  ASSERT_EQ(lines.size(), 1u + kCompanies);
  EXPECT_EQ(cols(lines[1], 1, 8), "50000001");
  EXPECT_EQ(cols(lines[kCompanies], 1, 8), "50066000");
  // Entries 0 to 5 are the start and completion of types 080, 090 and 100, entry 6 announces the
  // storing of the companies, and entry 7 gives the count.
  EXPECT_EQ(display.log[7], "66000 empresas armazenada em memória dos 66000 existentes no arquivo.");
  EXPECT_EQ(display.overall.steps, 4 + kCompanies);
  EXPECT_EQ(r.status, RunResult::Status::Success);
}

}  // namespace

namespace {

// A journal longer than a 16-bit counter: its completion line counts every entry.
TEST_F(RunTest, AJournalOfMoreThan65535EntriesIsCountedWhole) {
  constexpr int kEntries = 70000;
  writeRoot({company("1", "GRANDE")});
  // The same entry 70000 times; a 16-bit counter would report 4464.
  writeJournal("EMP00001/2005/DIARIO.DBF", std::vector<Row>(kEntries, entry("20050101", "1.00", "1")));
  const RunResult r = generate();
  EXPECT_EQ(r.status, RunResult::Status::Success);
  EXPECT_EQ(lines.size(), 2u + kEntries);
  // The completion line is the last of the log, so the run also ended without a closing count of
  // warnings.
  EXPECT_EQ(display.log.back(), "   Registro do tipo 550 gerado com sucesso.70000");
  EXPECT_EQ(display.table.maximum, kEntries);
  EXPECT_EQ(display.table.position, kEntries);
}

}  // namespace

#ifndef _WIN32  // Windows allows no control characters in a file name
namespace {

// A strict UTF-8 check of its own, so that the log's cleaning is not tested against itself.
bool validUtf8WithoutControls(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length of the sequence: 110 means 2, 1110 means 3,
    // 11110 means 4. A continuation byte or 0xFF in this place gives 0 and is refused.
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // Refuses a sequence cut off by the end of the text, and the ASCII controls; CR, LF and ESC
    // fall under the latter.
    if (n == 0 || i + n > s.size() || b < 0x20 || b == 0x7F) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    if (n == 2 && b < 0xC2) return false;  // overlong
    // U+0080 to U+009F are encoded as C2 80 to C2 9F, so after C2 the second byte must be at least
    // A0.
    if (b == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;  // C1 control
    i += n;
  }
  return true;
}

// A directory name that is not UTF-8 and holds an ESC, a company name with a line break: every
// log line is still one valid UTF-8 line, the bad bytes replaced, the controls escaped.
TEST(RunLog, OutsideTextNeverBreaksALogLineOrItsEncoding) {
  TempDir base;
  const fs::path root = base.path() / "RAIZ\xFF\x1B[1m";
  fs::create_directory(root);
  // Only the company register is written here; the run is still expected to succeed without the
  // other root tables.
  fixtures::writeTable(root / "EMPRESAS.DBF", legacy::EMPDOS::kDecl, {company("1", "NOME\r\nQUEBRADO\x85")});
  RecordingDisplay display;
  RecordingErrors errors;
  GenerationSession session(root.string(), display, errors);
  ASSERT_TRUE(session.open());
  EXPECT_EQ(session.run().status, RunResult::Status::Success);
  bool pathShown = false;
  for (const std::string& line : display.log) {
    EXPECT_TRUE(validUtf8WithoutControls(line)) << line;
    // EF BF BD is the replacement character U+FFFD, standing for the byte FF; ESC appears as the
    // four visible characters \x1B. One line with this text is enough.
    pathShown |= line.find("RAIZ\xEF\xBF\xBD\\x1B[1m") != std::string::npos;
  }
  EXPECT_TRUE(pathShown) << "the warning names the directory, its bad byte replaced";
  // CR and LF are each written out as visible text. Byte 85 is the ellipsis in Windows-1252 and
  // arrives as its UTF-8 form E2 80 A6, so table text is converted and not replaced like the
  // path's bad byte.
  EXPECT_THAT(display.log, ::testing::Contains("Registro do tipo 500 da empresa     1 - NOME\\x0D\\x0AQUEBRADO\xE2\x80\xA6"
                                               " gerado com sucesso."));
}

}  // namespace
#endif  // !_WIN32
