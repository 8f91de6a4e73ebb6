// Every entry of the old books reaches CTB.TXT or is named as a loss, by the run and by the
// reconciliation alike: the shapes of damage that DOS directories hold (a header that counts too
// few records, a flag byte damaged into 0x1A, a 0x1A written into the file, a file cut inside its
// records, journals where the walk does not look), each with the entries the run writes, its
// warnings, the losses it counts and the reconciliation's verdict.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "generator/run.h"
#include "legacy/tables.h"
#include "reconcile/reconcile.h"
#include "reconcile/report.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Row;

// A DBF table opens with a 32-byte header, 32 bytes for each field and one terminator byte;
// records of fixed length follow. With 9 fields the journal's records start at 32 + 288 + 1 = 321.
// These sizes must agree with the declarations the tables are built from, or the shapes below
// damage the wrong bytes.
constexpr std::size_t kJournalHeader = 32 + 32 * 9 + 1;
constexpr std::size_t kJournalRecord = 247;
constexpr std::size_t kRegisterHeader = 32 + 32 * 25 + 1;
constexpr std::size_t kRegisterRecord = 438;

// The day goes into both the date and the value, so the entries of a journal differ from each
// other: day 5 gives 20090305 and 5.00. It must lie between 1 and 31 to make a date of March.
Row entry(int day) {
  const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
  return {{"DTALAN", "200903" + dd}, {"CTADEB", "11101001"}, {"CTACRE", "21101001"}, {"CODHIS", "1"},
          {"VALOR", std::to_string(day) + ".00"}, {"LOTE", "1"}};
}
// Consecutive days from `first`: entries(2, 20) gives the 20th and the 21st, clear of the days 1
// to 8 in the base journal.
std::vector<Row> entries(int n, int first = 1) {
  std::vector<Row> rows;
  for (int day = first; day < first + n; ++day) rows.push_back(entry(day));
  return rows;
}
std::string journal(int n) { return fixtures::tableImage(legacy::DIADOS::kDecl, entries(n)); }
// Records count from 1, as in the warnings, and the offset is that of the record's first byte, its
// deletion flag: journal record 4 stands at 321 + 3 * 247 = 1062.
std::size_t recordAt(std::size_t header, std::size_t length, int record) {
  return header + static_cast<std::size_t>(record - 1) * length;
}
// The header keeps its record count in four bytes from offset 4, lowest first: 5 becomes 05 00 00
// 00. The records themselves stay as they are.
void setCount(std::string& table, std::uint32_t count) {
  for (int i = 0; i < 4; ++i) table[4 + static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
}

// Two companies of the general plan, the first with eight entries of 2009.
void writeBase(const fs::path& root) {
  fixtures::writeTable(root / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "1"}, {"RAZAO", "UM"}}, {{"CODEMP", "2"}, {"RAZAO", "DOIS"}}});
  fixtures::writeTable(root / "HISTOR.DBF", legacy::HISDOS::kDecl, {{{"CODHIS", "1"}, {"DESCR", "VENDA"}}});
  fixtures::writeTable(root / "PLCONTAS.DBF", legacy::PLCDOS::kDecl, {{{"CODCTA", "1"}, {"DESCR", "ATIVO"}}});
  fixtures::writeTable(root / "LANPAD.DBF", legacy::LANDOS::kDecl, {});
  fixtures::writeTable(root / "DIARIO.DBF", legacy::DIADOS::kDecl, {});
  // Company 2 gets no directory here, so a shape that adds one for it controls all that it holds.
  fixtures::writeFile(root / "EMP00001" / "2009" / "DIARIO.DBF", journal(8));
}

struct Shape {
  const char* name;
  std::function<void(const fs::path&)> build;  // changes the base tree
  std::size_t entries;                         // 550 lines written
  std::vector<std::string> warnings;           // each a part of the warning at its place, in order
  std::int64_t losses;
  std::string verdict;
};

const fs::path kJournal = fs::path("EMP00001") / "2009" / "DIARIO.DBF";

// Where the base journal itself is damaged, entries and losses add up to its 8. Where a journal is
// added out of the walk's reach, the 8 are still written and the losses are the live records of
// the added tables.
const Shape kShapes[] = {
    {"the header counts fewer records than the journal holds",
     [](const fs::path& root) {
       std::string t = journal(8);
       setCount(t, 5);
       fixtures::writeFile(root / kJournal, t);
     },
     5,
     {"indica 5 registro(s), mas o arquivo contém 8 registro(s); serão lidos no máximo 5",
      "DIARIO.DBF: 6 a 8 (no arquivo, além dos 5 que o cabeçalho conta): 3 registro(s) perdido(s)."},
     3,
     "confere, com 3 perdas"},
    {"a damaged 0x1A flag, the entries after it at their places",
     [](const fs::path& root) {
       std::string t = journal(8);
       // One byte is overwritten, so the length stays the same and record 5 is still found at
       // 1309; that is what lets record 4 count as valid.
       t[recordAt(kJournalHeader, kJournalRecord, 4)] = '\x1A';
       fixtures::writeFile(root / kJournal, t);
     },
     8,
     {"DIARIO.DBF com a marca de fim de arquivo 0x1A no lugar da marca de exclusão, mas os registros seguintes "
      "estão em seus lugares: lido como registro válido"},
     0,
     "tudo confere"},
    {"a 0x1A written into the journal, the entries after it a byte on",
     [](const fs::path& root) {
       std::string t = journal(8);
       // Here the byte is inserted: record 4's own flag moves from 1062 to 1063 and the later
       // records shift with it, so none is at its computed place. Records 1 to 3 remain readable.
       t.insert(recordAt(kJournalHeader, kJournalRecord, 4), 1, '\x1A');
       fixtures::writeFile(root / kJournal, t);
     },
     3,
     {"indica 8 registro(s), mas o arquivo contém 8 registro(s) e mais 1 byte(s)",
      "DIARIO.DBF: 4 a 8 (marca de fim de arquivo 0x1A no lugar da marca de exclusão do registro 4, sem registros em "
      "seus lugares depois dela): 5 registro(s) perdido(s)."},
     5,
     "confere, com 5 perdas"},
    {"a journal cut inside its counted records",
     [](const fs::path& root) {
       // The cut falls at 1556 + 10 bytes, leaving five whole records and the first 10 bytes of
       // the sixth, while the header still counts 8.
       fixtures::writeFile(root / kJournal, journal(8).substr(0, recordAt(kJournalHeader, kJournalRecord, 6) + 10));
     },
     5,
     {"indica 8 registro(s), mas o arquivo contém 5 registro(s) e mais 10 byte(s)",
      "DIARIO.DBF: 6 a 8 (contados no cabeçalho, mas o arquivo termina antes deles): 3 registro(s) perdido(s)."},
     3,
     "confere, com 3 perdas"},
    {"journals of years outside 2010 to 2000",
     [](const fs::path& root) {
       // One year on each side of the range. The warnings are expected with 1999 first, although
       // 2011 is written first.
       fixtures::writeTable(root / "EMP00001" / "2011" / "DIARIO.DBF", legacy::DIADOS::kDecl, entries(2, 20));
       fixtures::writeTable(root / "EMP00001" / "1999" / "DIARIO.DBF", legacy::DIADOS::kDecl, entries(1, 20));
     },
     8,
     {"DIARIO.DBF (1 registro(s) no cabeçalho, 1 perdido(s)): o diretório 1999 não é um dos anos lidos (2010 a 2000).",
      "DIARIO.DBF (2 registro(s) no cabeçalho, 2 perdido(s)): o diretório 2011 não é um dos anos lidos (2010 a 2000)."},
     3,
     "confere, com 3 perdas"},
    {"a journal in the company directory itself",
     [](const fs::path& root) {
       // The lower-case name must be recognised too, and the warning gives it as it is spelled on
       // disk.
       fixtures::writeTable(root / "EMP00001" / "diario.dbf", legacy::DIADOS::kDecl, entries(2, 20));
     },
     8,
     {"diario.dbf (2 registro(s) no cabeçalho, 2 perdido(s)): está no diretório da empresa"},
     2,
     "confere, com 2 perdas"},
    {"a company directory whose code has no register row",
     [](const fs::path& root) {
       fixtures::writeTable(root / "EMP00009" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl, entries(2, 20));
     },
     8,
     {"DIARIO.DBF (2 registro(s) no cabeçalho, 2 perdido(s)): a empresa 9 não está no cadastro de empresas"},
     2,
     "confere, com 2 perdas"},
    {"a deleted register row with journals",
     [](const fs::path& root) {
       std::string t = fixtures::tableImage(legacy::EMPDOS::kDecl,
                                            {{{"CODEMP", "1"}, {"RAZAO", "UM"}}, {{"CODEMP", "2"}, {"RAZAO", "DOIS"}}});
       // An asterisk in the flag byte marks a DBF record as deleted; the row for company 2 is
       // still in the file, which sets this shape apart from a code with no row.
       t[recordAt(kRegisterHeader, kRegisterRecord, 2)] = '*';
       fixtures::writeFile(root / "EMPRESAS.DBF", t);
       // Three entries, one of them deleted: two are lost.
       std::string j = fixtures::tableImage(legacy::DIADOS::kDecl, entries(3, 20));
       j[recordAt(kJournalHeader, kJournalRecord, 2)] = '*';
       fixtures::writeFile(root / "EMP00002" / "2009" / "DIARIO.DBF", j);
     },
     8,
     {"DIARIO.DBF (3 registro(s) no cabeçalho, 2 perdido(s)): o registro da empresa 2 no cadastro de empresas "
      "(EMPRESAS.DBF) está excluído."},
     2,
     "confere, com 2 perdas"},
};

// GoogleTest finds this by the namespace of Shape and prints the name for a failing case, instead
// of the bytes of the object.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class Completeness : public ::testing::TestWithParam<Shape> {};

// The same damaged directory is judged twice, by the generator as it runs and then by the
// reconciliation from the files on disk. Both must arrive at the same number of losses, so a loss
// that only one of them notices fails the test.
TEST_P(Completeness, EveryEntryIsWrittenOrNamedAsALoss) {
  const Shape& s = GetParam();
  fixtures::TempDir dir;
  writeBase(dir.path());
  s.build(dir.path());

  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::RunResult run;
  {
    // The block destroys the session before CTB.TXT is read back and the reconciliation goes over
    // the directory.
    generator::GenerationSession session(dir.root(), display, errors);
    ASSERT_TRUE(session.open());
    run = session.run();
  }
  ASSERT_EQ(run.status, generator::RunResult::Status::Success);
  std::size_t written = 0;
  const std::string ctb = fixtures::readFile(dir.path() / "CTB.TXT");
  // Each line takes 1202 bytes and starts with its three-character type, so the types are read at
  // 0, 1202, 2404 and so on; each match adds 1.
  for (std::size_t at = 0; at < ctb.size(); at += 1202) written += ctb.compare(at, 3, "550") == 0;
  EXPECT_EQ(written, s.entries);

  std::vector<std::string> warnings;
  // The closing line that sums up the number of warnings also starts with the prefix, but names no
  // damage, so it is left out.
  for (const std::string& line : display.log)
    if (line.rfind("Aviso: ", 0) == 0 && line.find(" aviso(s) durante a geração.") == std::string::npos)
      warnings.push_back(line);
  std::string all;
  for (const std::string& w : warnings) all += "\n  " + w;
  // This has to stop the test: the loop below indexes `warnings` by the expected list and would
  // run past the end if there were fewer.
  ASSERT_EQ(warnings.size(), s.warnings.size()) << all;
  for (std::size_t i = 0; i < s.warnings.size(); ++i)
    EXPECT_NE(warnings[i].find(s.warnings[i]), std::string::npos) << "warning " << i + 1 << ":" << all;
  EXPECT_EQ(run.losses.total(), s.losses);

  const reconcile::Reconciliation r = reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None);
  EXPECT_EQ(r.losses(), s.losses);
  EXPECT_EQ(reconcile::verdict(r), s.verdict);
}

// Test names may hold only letters, digits and underscores, which rules out the sentences in
// Shape::name. The index makes them unique, from Shape0 on, but inserting a shape renumbers those
// after it.
std::string shapeName(const ::testing::TestParamInfo<Shape>& info) { return "Shape" + std::to_string(info.index); }

INSTANTIATE_TEST_SUITE_P(Shapes, Completeness, ::testing::ValuesIn(kShapes), shapeName);

// The inventory: every table found, the tables read in the order first read with their records
// and lines, then the journal the walk does not visit; the reports show each one.
TEST(Inventory, EveryTableFoundWithWhatBecameOfItsRecords) {
  fixtures::TempDir dir;
  writeBase(dir.path());
  std::string t = journal(8);
  setCount(t, 5);
  // Record 2 lies within the 5 that the header counts, so it is a deleted record, not one of the 3
  // lost beyond the count.
  t[recordAt(kJournalHeader, kJournalRecord, 2)] = '*';
  fixtures::writeFile(dir.path() / kJournal, t);
  fixtures::writeTable(dir.path() / "EMP00001" / "2011" / "DIARIO.DBF", legacy::DIADOS::kDecl, entries(2, 20));
  {
    fixtures::RecordingDisplay display;
    fixtures::RecordingErrors errors;
    generator::GenerationSession session(dir.root(), display, errors);
    ASSERT_TRUE(session.open());
    ASSERT_EQ(session.run().status, generator::RunResult::Status::Success);
  }
  const reconcile::Reconciliation r = reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None);
  // Taken through fs::path, so the expected names have the separator of the system the test runs
  // on.
  const std::string j2009 = kJournal.string();
  const std::string j2011 = (fs::path("EMP00001") / "2011" / "DIARIO.DBF").string();
  // After the name come the records counted, read, deleted and not read, the reason, and the lines
  // written. For 2009 the 5 counted are 4 read and 1 deleted, and the 3 not read come on top of
  // them. The comparison is exact and in order, so an extra table in the inventory fails it as
  // well.
  const std::vector<reconcile::TableFound> expected = {
      {"HISTOR.DBF", 1, 1, 0, 0, "", 1},
      {"PLCONTAS.DBF", 1, 1, 0, 0, "", 1},
      {"LANPAD.DBF", 0, 0, 0, 0, "", 0},
      {"EMPRESAS.DBF", 2, 2, 0, 0, "", 2},
      {j2009, 5, 4, 1, 3, "6 a 8 (no arquivo, além dos 5 que o cabeçalho conta)", 4},
      {j2011, 2, 0, 0, 2, "o diretório 2011 não é um dos anos lidos (2010 a 2000)", 0},
  };
  EXPECT_EQ(r.tables, expected);
  // 3 records beyond the count of 2009 and 2 of the year 2011; the deleted record is not a loss.
  EXPECT_EQ(r.recordsNotRead(), 5);
  EXPECT_EQ(reconcile::verdict(r), "confere, com 5 perdas");

  const std::string html = reconcile::htmlReport(r);
  EXPECT_NE(html.find("<h2>Inventário das tabelas</h2>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"t\">" + j2011 + "</td><td>2</td><td>0</td><td>0</td><td class=\"diff\">2</td>"),
            std::string::npos);
  EXPECT_NE(html.find("Confere, com 5 perdas"), std::string::npos);
  const std::string csv = reconcile::csvReport(r);
  // The line breaks on both sides pin the row as a whole line, so a column added at either end is
  // caught.
  EXPECT_NE(csv.find("\r\ninventário;" + j2011 + ";2;0;0;2;o diretório 2011 não é um dos anos lidos (2010 a 2000);0\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\nresumo;Registros não lidos;5;;\r\n"), std::string::npos);
}

}  // namespace

namespace reconcile {
// It stands in the namespace of TableFound because GoogleTest looks it up there when it prints the
// elements of two unequal lists.
void PrintTo(const TableFound& t, std::ostream* os) {
  *os << t.name << " " << t.counted << "/" << t.read << "/" << t.deleted << "/" << t.notRead << " \"" << t.why
      << "\" " << t.lines;
}
}  // namespace reconcile
