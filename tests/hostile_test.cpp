// Hostile legacy trees: the bad inputs that decades-old DOS directories hold (deleted rows,
// end-of-file markers in odd places, headers that lie about their count, files cut inside a
// record, missing and reordered columns, wrong widths, garbage in number and date columns,
// lower-case names, negative, oversized and repeated company codes). Each row of the table
// builds one tree in code, from rows or raw bytes, and says which "Aviso: " lines the run must
// log, in order, and what CTB.TXT must hold.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generator/run.h"
#include "legacy/dbf.h"
#include "legacy/paths.h"
#include "legacy/tables.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Row;
using generator::RunResult;
using legacy::DbfColumn;
using legacy::TableDecl;

// ---------------------------------------------------------------------------------------------
// Building trees
// ---------------------------------------------------------------------------------------------

// The declared columns of a table with some of them changed: a width, a name, or left out
// (width 0). Extra columns are appended at the end.
std::vector<DbfColumn> columnsOf(const TableDecl& decl, const std::map<std::string, DbfColumn>& changes = {},
                                 const std::vector<DbfColumn>& extra = {}) {
  // The lookup goes by the declared name exactly as written, so a replacement may bear another
  // name or type and still take the old column's place. The order of the declaration is kept for
  // all columns that stay.
  std::vector<DbfColumn> out;
  for (DbfColumn c : decl.dbfColumns()) {
    if (auto it = changes.find(c.name); it != changes.end()) {
      if (it->second.width == 0) continue;
      c = it->second;
    }
    out.push_back(c);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

DbfColumn text(std::string name, int width) { return {std::move(name), 'C', width, 0, 0}; }
// The decimals go into the column's description only. image() below stores the characters it is
// given and formats no number, so a case has to spell out the value as it should stand in the
// file.
DbfColumn number(std::string name, int width, int decimals = 0) { return {std::move(name), 'N', width, decimals, 0}; }
// columnsOf() drops a column by looking at its width alone, so the empty name and the type given
// here play no part.
const DbfColumn kLeftOut{"", 'C', 0, 0, 0};

int recordLength(const std::vector<DbfColumn>& columns) {
  // A DBF record begins with a one-byte deletion flag, hence the 1 before the widths. Columns of
  // 5, 30 and 10 characters make a record of 46 bytes.
  int n = 1;
  for (const DbfColumn& c : columns) n += c.width;
  return n;
}
// A dBASE III header has 32 bytes, then 32 for each column, then one terminator byte: three
// columns give 32 + 96 + 1 = 129, which is the offset of the first record's deletion flag.
// setFlag() and the cases that cut or insert bytes rest on this layout.
std::size_t headerLength(const std::vector<DbfColumn>& columns) { return 32 + 32 * columns.size() + 1; }


// The bytes of a table with these columns and rows; values are placed as the fixtures place
// them (texts left-aligned, numbers and dates right-aligned) and columns are matched by name
// case-insensitively.
std::string image(const std::vector<DbfColumn>& columns, const std::vector<Row>& rows) {
  std::vector<std::string> records;
  for (const Row& row : rows) {
    std::string record;
    for (const DbfColumn& c : columns) {
      // A column the row does not name stays blank, and a row entry that matches no column is
      // dropped, so the same rows can fill tables whose columns were changed.
      std::string value;
      for (const auto& [name, v] : row) {
        if (legacy::equalsIgnoringAsciiCase(name, c.name)) value = v;
      }
      const auto width = static_cast<std::size_t>(c.width);
      // The cut has to come before the fill: the subtraction below is unsigned, and a longer value
      // would make it wrap round to a huge length. It also means that an overlong value does not
      // reach the file whole: "CURTOXX" in a column of 4 is stored as "CURT".
      value.resize(std::min(value.size(), width));
      const std::string fill(width - value.size(), ' ');
      // Whatever is not of type 'C' is pushed to the right edge. A date or number that must sit
      // elsewhere has to be given at the column's full width, as "20090305  " is for a date column
      // of 10.
      record += c.type == 'C' ? value + fill : fill + value;
    }
    records.push_back(record);
  }
  // These strings hold the column bytes only; the deletion flag that recordLength() counts is not
  // among them.
  return legacy::DbfFile::image(columns, records);
}
std::string image(const TableDecl& decl, const std::vector<Row>& rows) { return image(decl.dbfColumns(), rows); }

// Byte surgery on a table image.
void setFlag(std::string& table, const std::vector<DbfColumn>& columns, int record, char flag) {
  // The record index starts at 0 while the log counts from 1, so index 2 is "registro 3". The
  // columns must be those the table was built with, or the offset lands in the middle of some
  // field.
  table[headerLength(columns) + static_cast<std::size_t>(record) * static_cast<std::size_t>(recordLength(columns))] = flag;
}
void setCount(std::string& table, std::uint32_t count) {
  // The record count stands in header bytes 4 to 7, low byte first: 10 becomes 0A 00 00 00. The
  // records are left alone, so header and contents disagree afterwards.
  for (int i = 0; i < 4; ++i) table[4 + static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
}

// With plan "I" a run also writes 520 lines for the company from the history table, which means
// reading that table once more; with the default "G" it does not. Cases that need a table read
// repeatedly pass "I".
Row company(const std::string& code, const std::string& name, const std::string& plan = "G") {
  return {{"CODEMP", code}, {"RAZAO", name}, {"PLANO", plan}};
}
Row history(const std::string& code, const std::string& descr) { return {{"CODHIS", code}, {"DESCR", descr}}; }
// Date and amount are stored as the characters given, so broken ones go in as they are. History 1
// exists in the base tree, which leaves the date, the amount and the lot as what a case varies.
Row entry(const std::string& date, const std::string& value, const std::string& lot = "1") {
  return {{"DTALAN", date}, {"CTADEB", "11101001"}, {"CTACRE", "21101001"}, {"CODHIS", "1"}, {"VALOR", value},
          {"LOTE", lot}};
}

// A plain tree every case starts from: one company, three histories, one account and one
// standard entry at the root, an empty root journal.
void writeBase(const fs::path& root) {
  // Cases overwrite these files or add journals under company directories. The case of repeated
  // company codes skips the lines this tree gives before the companies, 1 + 3 + 1 + 1, so a row
  // added here has to be added to that sum as well.
  fixtures::writeFile(root / "EMPRESAS.DBF", image(legacy::EMPDOS::kDecl, {company("1", "BASE")}));
  fixtures::writeFile(root / "HISTOR.DBF", image(legacy::HISDOS::kDecl, {history("1", "UM"), history("2", "DOIS"), history("3", "TRES")}));
  fixtures::writeFile(root / "PLCONTAS.DBF", image(legacy::PLCDOS::kDecl, {{{"CODCTA", "1"}, {"DESCR", "ATIVO"}}}));
  fixtures::writeFile(root / "LANPAD.DBF", image(legacy::LANDOS::kDecl, {{{"CODLP", "1"}, {"CODHIS", "1"}}}));
  fixtures::writeFile(root / "DIARIO.DBF", image(legacy::DIADOS::kDecl, {}));
}

// ---------------------------------------------------------------------------------------------
// What a run gave
// ---------------------------------------------------------------------------------------------

struct Outcome {
  // When open() refuses the tree this stays false, run() is not called and result keeps its
  // default values.
  bool opened = false;
  RunResult result;
  std::vector<std::string> lines;     // CTB.TXT without the CR LF of each line
  std::vector<std::string> log;
  std::vector<std::string> warnings;  // the "Aviso: " lines but the closing count
  fixtures::RecordingErrors errors;
  int notices = 0;

  // The record type is the first three characters of a line, so the argument must have exactly
  // three: a shorter one matches no line.
  std::vector<std::string> ofType(std::string_view type) const {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      if (l.compare(0, 3, type) == 0) out.push_back(l);
    }
    return out;
  }
  // Compares whole lines, unlike the expected warnings of a case, which need only be a part of
  // theirs.
  bool logged(std::string_view line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

// Positions count from 1 and both ends are included, as record layouts are usually written:
// cols(line, 4, 8) is substr(3, 5), the five characters after the record type.
std::string cols(const std::string& line, int first, int last) {
  return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}
// It cuts as well as pads: a text longer than n loses its end.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Runs one session on the tree and gathers what it left behind: the log, the notices, the warnings
// and CTB.TXT split into lines. The checks on the shape of the file sit here so that they hold for
// each case without being repeated in the table.
Outcome generate(const fs::path& root) {
  Outcome o;
  fixtures::RecordingDisplay display;
  {
    // The inner block ends the session before its results are read, so whatever its destructor
    // still does to the log or the output file has happened by then.
    generator::GenerationSession session(root.string(), display, o.errors);
    o.opened = session.open();
    if (o.opened) o.result = session.run();
  }
  o.log = display.log;
  o.notices = display.notices;
  const std::string summary = " aviso(s) durante a geração.";
  for (const std::string& line : display.log) {
    if (line.rfind("Aviso: ", 0) != 0) continue;
    // The closing count, such as "Aviso: 2 aviso(s) durante a geração.", ends in this text and has
    // no further colon after the 7 characters of "Aviso: ". A warning that ended alike but had a
    // colon of its own would still be kept.
    if (line.size() > summary.size() && line.compare(line.size() - summary.size(), summary.size(), summary) == 0 &&
        line.find(':', 7) == std::string::npos) {
      continue;
    }
    o.warnings.push_back(line);
  }
  // No file is expected when the session did not open, and lines then stays empty.
  if (fs::exists(root / "CTB.TXT")) {
    const std::string bytes = fixtures::readFile(root / "CTB.TXT");
    // A line is 1200 characters plus CR LF. The checks are EXPECT and not ASSERT because
    // GoogleTest's fatal assertions can only be used in functions that return void.
    EXPECT_EQ(bytes.size() % 1202, 0u);
    // Whatever a table holds, the file holds no NUL: a receiving system would cut the line there.
    EXPECT_EQ(bytes.find('\0'), std::string::npos) << "a NUL byte at " << bytes.find('\0');
    // The bound leaves out an incomplete last piece, so a file of the wrong length fails the check
    // above without substr() or compare() running past the end.
    for (std::size_t at = 0; at + 1202 <= bytes.size(); at += 1202) {
      EXPECT_EQ(bytes.compare(at + 1200, 2, "\r\n"), 0);
      o.lines.push_back(bytes.substr(at, 1200));
    }
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// The cases
// ---------------------------------------------------------------------------------------------

struct Hostile {
  // Also the source of the test's name: caseName() keeps its letters and digits.
  const char* name;
  std::function<void(const fs::path&)> build;  // changes the base tree
  // Both the number and the order must match the run's warnings. An empty list means that the run
  // may log none, not that warnings are ignored.
  std::vector<std::string> warnings;           // each a part of the warning at its place, in order
  std::function<void(const Outcome&)> check;
};

// The byte offsets in the cases are worked out from these columns, so they fit tables built by
// hisImage() and not those with changed columns.
const std::vector<DbfColumn> kHis = legacy::HISDOS::kDecl.dbfColumns();
// Must stay above kCases: some expected warnings are joined with it while that table is being
// initialised, and namespace-scope objects in one source file are initialised in the order they
// are defined.
const std::string kSep(1, legacy::kPathSeparator);
const std::vector<DbfColumn> kEmp = legacy::EMPDOS::kDecl.dbfColumns();

std::string hisImage(const std::vector<Row>& rows) { return image(kHis, rows); }
// Record index n holds code n + 1, so the codes found in the 080 lines tell which rows were read.
std::vector<Row> fourHistories() { return {history("1", "A"), history("2", "B"), history("3", "C"), history("4", "D")}; }

// The default positions are those of the five-character code in the 080, 090 and 500 lines checked
// here. For 550 lines the callers pass 4 to 13 for the date and 114 to 124 for the amount.
std::vector<std::string> codesOf(const std::vector<std::string>& lines, int first = 4, int last = 8) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(cols(l, first, last));
  return out;
}
using Codes = std::vector<std::string>;

const Hostile kCases[] = {
    {"deleted rows are skipped and still counted",
     [](const fs::path& root) {
       std::string t = hisImage(fourHistories());
       // '*' is the DBF mark of a deleted record. Indexes 1 and 3 are codes 2 and 4, which leaves
       // 1 and 3 in the output.
       setFlag(t, kHis, 1, '*');
       setFlag(t, kHis, 3, '*');
       fixtures::writeFile(root / "HISTOR.DBF", t);
     },
     {},
     [](const Outcome& o) {
       EXPECT_EQ(codesOf(o.ofType("080")), (Codes{"00001", "00003"}));
       // The second number is the table's record count with the deleted rows in it, and a deleted
       // row brings neither a warning nor a loss.
       EXPECT_TRUE(o.logged("Registro do tipo 080 gerado com sucesso.2 de 4"));
     }},
    {"an unknown deletion flag is read as a live row, with a warning",
     [](const fs::path& root) {
       std::string t = hisImage(fourHistories());
       // A DBF flag is either a blank or '*'. 'X' is 0x58, the value that the warning quotes, and
       // the row is kept rather than dropped.
       setFlag(t, kHis, 2, 'X');
       fixtures::writeFile(root / "HISTOR.DBF", t);
     },
     {"com marca de exclusão 0x58 desconhecida: lido como registro válido"},
     [](const Outcome& o) { EXPECT_EQ(codesOf(o.ofType("080")), (Codes{"00001", "00002", "00003", "00004"})); }},
    {"a damaged 0x1A flag, the records after it at their places, is read as a live row",
     [](const fs::path& root) {
       std::string t = hisImage(fourHistories());
       // The byte is replaced in place, so the file keeps its length and record 4 still starts
       // where it should. That is what sets this case apart from the next one, where the same byte
       // ends the table.
       setFlag(t, kHis, 2, '\x1A');
       fixtures::writeFile(root / "HISTOR.DBF", t);
     },
     {"com a marca de fim de arquivo 0x1A no lugar da marca de exclusão"},
     [](const Outcome& o) {
       EXPECT_EQ(codesOf(o.ofType("080")), (Codes{"00001", "00002", "00003", "00004"}));
       EXPECT_EQ(o.result.losses.total(), 0);
     }},
    {"a 0x1A written into the file ends the table: the records after it are lost",
     [](const fs::path& root) {
       std::string t = hisImage(fourHistories());
       // This adds a byte instead of replacing one. The 0x1A lands where the flag of record 3
       // belongs and pushes records 3 and 4 one byte along, so no record starts at its place any
       // more.
       t.insert(headerLength(kHis) + 2 * static_cast<std::size_t>(recordLength(kHis)), 1, '\x1A');
       fixtures::writeFile(root / "HISTOR.DBF", t);
     },
     {"indica 4 registro(s), mas o arquivo contém 4 registro(s) e mais 1 byte(s)",
      "HISTOR.DBF: 3 a 4 (marca de fim de arquivo 0x1A no lugar da marca de exclusão do registro 3, sem registros "
      "em seus lugares depois dela): 2 registro(s) perdido(s)."},
     [](const Outcome& o) {
       EXPECT_EQ(codesOf(o.ofType("080")), (Codes{"00001", "00002"}));
       EXPECT_TRUE(o.logged("Registro do tipo 080 gerado com sucesso.2 de 4"));
       // Codes 3 and 4 are still in the file as bytes, but they count as lost because they were
       // not read.
       EXPECT_EQ(o.result.losses.of(legacy::Loss::Records), 2);
     }},
    {"a header that counts more records than the file holds",
     [](const fs::path& root) {
       std::string t = hisImage(fourHistories());
       // The file ends after record 4, so records 5 to 10 are missing: 6 losses, though no real
       // row was dropped.
       setCount(t, 10);
       fixtures::writeFile(root / "HISTOR.DBF", t);
     },
     {"indica 10 registro(s), mas o arquivo contém 4 registro(s)",
      "HISTOR.DBF: 5 a 10 (contados no cabeçalho, mas o arquivo termina antes deles): 6 registro(s) perdido(s)."},
     [](const Outcome& o) {
       EXPECT_EQ(o.ofType("080").size(), 4u);
       // The total comes from the header, not from the number of records present.
       EXPECT_TRUE(o.logged("Registro do tipo 080 gerado com sucesso.4 de 10"));
       EXPECT_EQ(o.result.losses.of(legacy::Loss::Records), 6);
     }},
    {"a header that counts fewer records than the file holds",
     [](const fs::path& root) {
       std::string t = hisImage(fourHistories());
       // Here the header wins in the other direction: reading stops after its 1 record, and the 3
       // that follow are reported as lost instead of being read.
       setCount(t, 1);
       fixtures::writeFile(root / "HISTOR.DBF", t);
     },
     {"indica 1 registro(s), mas o arquivo contém 4 registro(s)",
      "HISTOR.DBF: 2 a 4 (no arquivo, além dos 1 que o cabeçalho conta): 3 registro(s) perdido(s)."},
     [](const Outcome& o) {
       EXPECT_EQ(codesOf(o.ofType("080")), (Codes{"00001"}));
       EXPECT_EQ(o.result.losses.of(legacy::Loss::Records), 3);
     }},
    {"a file cut inside a record",
     [](const fs::path& root) {
       std::string t = hisImage(fourHistories());
       // Two whole records and the first 10 bytes of the third remain. The fragment is not read as
       // a shortened row; it is reported as extra bytes, and record 3 counts as lost together with
       // record 4.
       t.resize(headerLength(kHis) + 2 * static_cast<std::size_t>(recordLength(kHis)) + 10);
       fixtures::writeFile(root / "HISTOR.DBF", t);
     },
     {"indica 4 registro(s), mas o arquivo contém 2 registro(s) e mais 10 byte(s)",
      "HISTOR.DBF: 3 a 4 (contados no cabeçalho, mas o arquivo termina antes deles)"},
     [](const Outcome& o) { EXPECT_EQ(codesOf(o.ofType("080")), (Codes{"00001", "00002"})); }},
    {"a lying header read twice in a run is reported once",
     [](const fs::path& root) {
       // Plan "I" is what makes the run read HISTOR.DBF a second time, for the company's 520
       // lines.
       fixtures::writeFile(root / "EMPRESAS.DBF", image(legacy::EMPDOS::kDecl, {company("1", "PROPRIA", "I")}));
       std::string t = hisImage(fourHistories());
       setCount(t, 6);
       fixtures::writeFile(root / "HISTOR.DBF", t);
     },
     {"indica 6 registro(s)", "HISTOR.DBF: 5 a 6"},
     [](const Outcome& o) {
       EXPECT_EQ(o.ofType("080").size(), 4u);
       EXPECT_EQ(o.ofType("520").size(), 4u);
       // The header promises 6 and the file has 4. The second reading must not add its own 2,
       // which would make 4.
       EXPECT_EQ(o.result.losses.of(legacy::Loss::Records), 2);
     }},
    {"columns in another order, with lower-case names and an extra column",
     [](const fs::path& root) {
       // The signat column stays in the list though the row gives it no value: a table that lacks
       // a declared column does not open. The extra column obs stands first, so a reader that went
       // by position would take it for the code.
       const std::vector<DbfColumn> columns = {text("obs", 12), text("descr", 30), number("signat", 10),
                                               number("codhis", 5)};
       fixtures::writeFile(root / "HISTOR.DBF",
                           image(columns, {{{"OBS", "IGNORADA"}, {"DESCR", "PRIMEIRO"}, {"CODHIS", "12"}}}));
     },
     {},
     [](const Outcome& o) {
       ASSERT_EQ(o.ofType("080").size(), 1u);
       EXPECT_EQ(cols(o.ofType("080")[0], 1, 48), "08000012" + pad("PRIMEIRO", 40));
     }},
    {"a narrower text column is padded, a wider one cut with a warning",
     [](const fs::path& root) {
       // image() already cuts the value to "CURT" when it builds the table, so the file holds
       // nothing to warn about and only the padding to 40 is under test.
       fixtures::writeFile(root / "HISTOR.DBF", image(columnsOf(legacy::HISDOS::kDecl, {{"DESCR", text("DESCR", 4)}}),
                                                      {history("1", "CURTOXX")}));
       // The first text has 45 characters, so 40 of them, the 39 A's and the B, reach the output.
       // The second has exactly 40 and is followed by blanks up to 60.
       fixtures::writeFile(root / "PLCONTAS.DBF",
                           image(columnsOf(legacy::PLCDOS::kDecl, {{"DESCR", text("DESCR", 60)}}),
                                 {{{"CODCTA", "1"}, {"DESCR", std::string(39, 'A') + "BCDEFG"}},
                                  {{"CODCTA", "2"}, {"DESCR", std::string(40, 'C')}}}));
     },
     // The column once, then each value that goes on past the declared width.
     {"tem 60 caracteres, mais que os 40 declarados",
      "PLCONTAS.DBF, registro 1, coluna DESCR, valor \"" + std::string(39, 'A') + "BCDEFG\""},
     [](const Outcome& o) {
       EXPECT_EQ(cols(o.ofType("080").at(0), 9, 48), pad("CURT", 40));
       EXPECT_EQ(cols(o.ofType("090").at(0), 44, 83), std::string(39, 'A') + "B");
       EXPECT_EQ(cols(o.ofType("090").at(1), 44, 83), std::string(40, 'C'));
       // The row of 40 C's loses nothing, since just blanks stand past the declared width, and the
       // warning about the column itself is not a loss.
       EXPECT_EQ(o.result.losses.of(legacy::Loss::TextCut), 1);
     }},
    {"a date column wider than 8 is read from its first 8 characters",
     [](const fs::path& root) {
       // A date is placed at the right edge by image(), so the values below are written at the
       // full 10 characters to control which of them fall in the first 8.
       const DbfColumn wideDate{"DINIAT", 'D', 10, 0, 0};
       fixtures::writeFile(root / "EMPRESAS.DBF", image(columnsOf(legacy::EMPDOS::kDecl, {{"DINIAT", wideDate}}),
                                                        {{{"CODEMP", "1"}, {"DINIAT", "19980301  "}}}));
       const std::vector<DbfColumn> journal =
           columnsOf(legacy::DIADOS::kDecl, {{"DTALAN", DbfColumn{"DTALAN", 'D', 10, 0, 0}}});
       // In order: a good date, letters in the month, all blank, dashes, whose first 8 characters
       // "2009-03-" are no date, and a date starting two places late, whose first 8 are two blanks
       // and "200903".
       fixtures::writeFile(root / "EMP00001" / "2009" / "DIARIO.DBF",
                           image(journal, {entry("20090305  ", "1"), entry("2009XX05  ", "2"), entry("          ", "3"),
                                           entry("2009-03-05", "4"), entry("  20090306", "5")}));
     },
     {"coluna de data DINIAT de", "coluna de data DTALAN de", "registro 2, coluna DTALAN, valor \"2009XX05\"",
      "registro 4, coluna DTALAN, valor \"2009-03-05\"", "registro 5, coluna DTALAN, valor \"  20090306\""},
     [](const Outcome& o) {
       EXPECT_EQ(cols(o.ofType("500").at(0), 371, 380), "01/03/1998");
       EXPECT_EQ(codesOf(o.ofType("550"), 4, 13),
                 (Codes{"05/03/2009", pad("", 10), pad("", 10), pad("", 10), pad("", 10)}));
       // Five warnings but three losses: the two about wide columns lose no data, and the blank
       // date of row 3 is not reported at all.
       EXPECT_EQ(o.result.losses.of(legacy::Loss::DateAsMissing), 3);
       EXPECT_EQ(o.result.losses.total(), 3);
     }},
    {"a missing declared column fails the opening",
     [](const fs::path& root) {
       // open() has to find this out by itself, before any output exists. TEST_P then skips the
       // checks on the run and expects no CTB.TXT in the tree.
       fixtures::writeFile(root / "HISTOR.DBF",
                           image(columnsOf(legacy::HISDOS::kDecl, {{"DESCR", kLeftOut}}), {{{"CODHIS", "1"}}}));
     },
     {},
     [](const Outcome& o) {
       EXPECT_FALSE(o.opened);
       // Stops the lambda here if there is no message, as the next lines read the first one.
       ASSERT_EQ(o.errors.messages.size(), 1u);
       EXPECT_EQ(o.errors.messages[0].kind, "fatal");
       EXPECT_NE(o.errors.messages[0].text.find("DESCR"), std::string::npos);
       EXPECT_NE(o.errors.messages[0].text.find("HISTOR.DBF"), std::string::npos);
       EXPECT_TRUE(o.lines.empty());
     }},
    {"garbage in a number column is 0 with a warning; blanks, NULs and a lone point are not garbage",
     [](const fs::path& root) {
       // The string with NULs is built with an explicit length, since a plain literal would end at
       // its first NUL. A row of asterisks is what dBASE stores when a number does not fit its
       // field.
       fixtures::writeFile(root / "HISTOR.DBF",
                           hisImage({history("12A", "LETRA"), history("*****", "ESTOURO"), history("1,5", "VIRGULA"),
                                     history(".", "PONTO"), history(std::string("\0\0 7", 4), "NUL"),
                                     history("-3", "NEGATIVO"), history("  +8 ", "SINAL")}));
     },
     {"Valor numérico inválido, lido como 0: arquivo", "Valor numérico inválido", "Valor numérico inválido",
      "campo CODHIS: valor \"-3\" é negativo"},
     [](const Outcome& o) {
       // The first three zeros come with a warning each, the fourth, from the lone point, without
       // one. The blank after "+8" and the NULs before the 7 do not disturb the number, and -3
       // keeps its sign in the first of its five places.
       EXPECT_EQ(codesOf(o.ofType("080")), (Codes{"00000", "00000", "00000", "00000", "00007", "-0003", "00008"}));
       EXPECT_NE(o.warnings.at(0).find("registro 1, coluna CODHIS"), std::string::npos) << o.warnings.at(0);
       EXPECT_NE(o.warnings.at(1).find("registro 2, coluna CODHIS"), std::string::npos) << o.warnings.at(1);
     }},
    {"a wider number column is read whole; a value too wide for its picture is written as #",
     [](const fs::path& root) {
       // The wider column brings no warning of its own, unlike a wide text or date column. 1234567
       // needs seven places where the picture has five, and the field is filled with # rather than
       // cut to a wrong code.
       fixtures::writeFile(root / "HISTOR.DBF", image(columnsOf(legacy::HISDOS::kDecl, {{"CODHIS", number("CODHIS", 9)}}),
                                                      {history("123", "CABE"), history("1234567", "NAO CABE")}));
     },
     {"campo CODHIS: valor \"1234567\" não cabe na coluna"},
     [](const Outcome& o) { EXPECT_EQ(codesOf(o.ofType("080")), (Codes{"00123", "#####"})); }},
    {"garbage dates are no date with a warning; zeros and blanks are no date without one",
     [](const fs::path& root) {
       // Rows 1, 2 and 6 are the garbage: month 13, dashes, and 29 February in 2010, which is no
       // leap year. Zeros, NULs and blanks mean no date. 2008 is a leap year, so row 5 is kept,
       // although its journal lies in the 2010 directory.
       fixtures::writeFile(root / "EMP00001" / "2010" / "DIARIO.DBF",
                           image(legacy::DIADOS::kDecl,
                                 {entry("20101301", "1"), entry("2010-1-1", "1"), entry("00000000", "1"),
                                  entry("       0", "1"), entry("20080229", "1"), entry("20100229", "1"),
                                  entry(std::string(8, '\0'), "1"), entry("", "1")}));
     },
     {"Data inválida, lida como sem data: arquivo", "Data inválida", "Data inválida"},
     [](const Outcome& o) {
       const Codes blank(1, std::string(10, ' '));
       EXPECT_EQ(codesOf(o.ofType("550"), 4, 13), (Codes{blank[0], blank[0], blank[0], blank[0], "29/02/2008",
                                                           blank[0], blank[0], blank[0]}));
       EXPECT_NE(o.warnings.at(0).find("registro 1, coluna DTALAN"), std::string::npos) << o.warnings.at(0);
       EXPECT_NE(o.warnings.at(2).find("registro 6, coluna DTALAN"), std::string::npos) << o.warnings.at(2);
     }},
    {"amounts: halves round away from zero, a negative gets its sign, an overflow is #",
     [](const fs::path& root) {
       // The output has 11 places and counts in cents. 999999999.99 is the largest amount that
       // fits, with 11 nines; one cent more needs 12 digits. 0.295 has no exact binary form, so
       // rounding by way of a double could come out as 29 instead of 30.
       fixtures::writeFile(root / "EMP00001" / "2010" / "DIARIO.DBF",
                           image(legacy::DIADOS::kDecl, {entry("20100101", "0.295"), entry("20100101", "-12.5"),
                                                         entry("20100101", "1000000000.00"),
                                                         entry("20100101", "999999999.99")}));
     },
     {"campo VALOR: valor \"-12.5\" é negativo", "campo VALOR: valor \"1000000000.00\" não cabe na coluna"},
     [](const Outcome& o) {
       // The sign takes the first of the 11 places, so -12.5 becomes "-" and ten digits.
       EXPECT_EQ(codesOf(o.ofType("550"), 114, 124),
                 (Codes{"00000000030", "-0000001250", "###########", "99999999999"}));
     }},
    {"a wide column is warned once per table file and run, however often the table is read",
     [](const fs::path& root) {
       // One place after another reads this table: the 080 lines, then the 520 lines of each of
       // the two companies with plan "I". Its DESCR is 35 wide where 30 is declared.
       fixtures::writeFile(root / "HISTOR.DBF", image(columnsOf(legacy::HISDOS::kDecl, {{"DESCR", text("DESCR", 35)}}),
                                                      {history("1", "UM")}));
       fixtures::writeFile(root / "EMPRESAS.DBF", image(legacy::EMPDOS::kDecl, {company("1", "A", "I"), company("2", "B", "I")}));
     },
     {"A coluna DESCR de "},
     [](const Outcome& o) {
       EXPECT_EQ(o.ofType("520").size(), 2u) << "the history table is read for both companies";
       EXPECT_EQ(o.warnings.size(), 1u);
     }},
    {"amounts without a digit before the point are their value; SIGNAT is never read",
     [](const fs::path& root) {
       // "**" and "x" would be reported as invalid numbers if SIGNAT were read, so the single
       // warning checked below proves that it is not. The negative amount is quoted in a normal
       // form, "-0.25" for the stored "-.25".
       Row half = entry("20100101", ".50"), quarter = entry("20100101", "-.25");
       half["SIGNAT"] = "**";
       quarter["SIGNAT"] = "x";
       fixtures::writeFile(root / "EMP00001" / "2010" / "DIARIO.DBF", image(legacy::DIADOS::kDecl, {half, quarter}));
       fixtures::writeFile(root / "HISTOR.DBF", hisImage({{{"CODHIS", "1"}, {"DESCR", "UM"}, {"SIGNAT", "ZZ"}}}));
     },
     {"campo VALOR: valor \"-0.25\" é negativo"},
     [](const Outcome& o) {
       EXPECT_EQ(codesOf(o.ofType("550"), 114, 124), (Codes{"00000000050", "-0000000025"}));
       EXPECT_EQ(o.warnings.size(), 1u);
     }},
    {"line breaks and control bytes in a text: blanks in the file, escaped in the one log line",
     [](const fs::path& root) {
       // The name has 8 characters and the warning quotes the field at its full 40, hence the 32
       // blanks in the expected text.
       fixtures::writeFile(root / "EMPRESAS.DBF", image(legacy::EMPDOS::kDecl, {company("1", "A\r\nB\x1B[2J")}));
     },
     {"campo RAZAO: valor \"A\\x0D\\x0AB\\x1B[2J" + std::string(32, ' ') +
      "\" contém quebra de linha (CR ou LF); gravada como espaço."},
     [](const Outcome& o) {
       ASSERT_EQ(o.ofType("500").size(), 1u);
       // Just CR and LF turn into blanks in the file, one for one, so the positions after them do
       // not move; the 0x1B goes through as it is. The log escapes all three.
       EXPECT_EQ(cols(o.ofType("500")[0], 9, 16), "A  B\x1B[2J");
       EXPECT_TRUE(o.logged("Registro do tipo 500 da empresa     1 - A\\x0D\\x0AB\\x1B[2J gerado com sucesso."));
       // A raw CR or LF would split a log line in two, and a raw escape byte could drive the
       // console that shows it.
       for (const std::string& line : o.log) {
         EXPECT_EQ(line.find_first_of("\r\n\x1B"), std::string::npos) << line;
       }
     }},
    {"texts read as numbers keep their digits; odd characters and overflows are warned",
     [](const fs::path& root) {
       // Hyphens and brackets are ordinary in these fields and bring no warning. The second CEP
       // has capital letters O where zeros belong, which does.
       fixtures::writeFile(root / "EMPRESAS.DBF",
                           image(legacy::EMPDOS::kDecl,
                                 {{{"CODEMP", "1"}, {"RAZAO", "UM"}, {"CEP", "8000-000"}, {"DDD", "(41)"}},
                                  {{"CODEMP", "2"}, {"RAZAO", "DOIS"}, {"CEP", "8OOOO-1"}, {"DDD", "1234"}}}));
     },
     {"campo CEP: valor \"8OOOO-1", "campo DDD: valor \"1234\" não cabe na coluna"},
     [](const Outcome& o) {
       const auto companies = o.ofType("500");
       ASSERT_EQ(companies.size(), 2u);
       // Positions 171 to 178 hold the CEP and 179 to 180 the DDD: 8000000 is filled up to
       // "08000000", followed by "41".
       EXPECT_EQ(cols(companies[0], 171, 180), "0800000041");
       // The letters are skipped, which leaves the digits 8 and 1, written as 81. The DDD 1234
       // does not fit two places and becomes ##.
       EXPECT_EQ(cols(companies[1], 171, 180), "00000081##");
     }},
    {"lower-case table and directory names are found; nothing is created beside them",
     [](const fs::path& root) {
       for (const char* name : {"EMPRESAS.DBF", "HISTOR.DBF", "PLCONTAS.DBF", "LANPAD.DBF", "DIARIO.DBF"}) {
         std::string lower = name;
         for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         // On a file system that tells cases apart, a lookup by the upper-case name alone would
         // miss these files. If a table were created in place of one not found, the comparison of
         // the file lists in TEST_P would show it.
         fs::rename(root / name, root / lower);
       }
       fixtures::writeFile(root / "emp00001" / "2010" / "diario.dbf", image(legacy::DIADOS::kDecl, {entry("20100301", "5")}));
     },
     {},
     [](const Outcome& o) {
       EXPECT_EQ(o.ofType("080").size(), 3u);
       ASSERT_EQ(o.ofType("550").size(), 1u);
       EXPECT_EQ(cols(o.ofType("550")[0], 4, 13), "01/03/2010");
     }},
    {"negative and oversized company codes: written by their picture, their directories not read",
     [](const fs::path& root) {
       // The column has to be 7 wide for 123456 to be stored whole.
       const auto columns = columnsOf(legacy::EMPDOS::kDecl, {{"CODEMP", number("CODEMP", 7)}});
       fixtures::writeFile(root / "EMPRESAS.DBF", image(columns, {company("123456", "GRANDE"), company("-5", "NEGATIVA"),
                                                                  company("3", "NORMAL")}));
       // The directories that -5 and 123456 would lead to if the sign or the leading digit were
       // dropped. Each holds a journal entry, so reading one by mistake would add a 550 line.
       for (const char* dir : {"EMP00005", "EMP23456", "EMP00003"}) {
         fixtures::writeFile(root / dir / "2010" / "DIARIO.DBF", image(legacy::DIADOS::kDecl, {entry("20100102", "1")}));
       }
     },
     // The code of the 500 log line by its picture too; the directories of 5 and 23456 are those
     // of no company in the register.
     {"campo CODEMP: valor \"-5\" é negativo", "código de empresa -5 mostrado no log como \"-0005\" (negativo)",
      "código de empresa -5 não forma um diretório", "campo CODEMP: valor \"123456\" não cabe na coluna",
      "código de empresa 123456 mostrado no log como \"#####\" (não cabe em 5 posições)",
      "código de empresa 123456 não forma um diretório",
      "EMP00005" + kSep + "2010" + kSep + "DIARIO.DBF (1 registro(s) no cabeçalho, 1 perdido(s)): a empresa 5 não está no cadastro",
      "EMP23456" + kSep + "2010" + kSep + "DIARIO.DBF (1 registro(s) no cabeçalho, 1 perdido(s)): a empresa 23456 não está no cadastro"},
     [](const Outcome& o) {
       std::vector<std::string> types;
       for (const std::string& l : o.lines) types.push_back(l.substr(0, 3));
       // Companies come out in the order of their codes, not of their rows: -5, 3, 123456. The
       // warnings above follow the same order.
       EXPECT_EQ(codesOf(o.ofType("500")), (Codes{"-0005", "00003", "#####"}));
       // Only company 3's journal is read.
       EXPECT_EQ(o.ofType("550").size(), 1u);
       // The company 123456 comes last, so a 500 line at the end shows that no journal was read
       // for it.
       EXPECT_EQ(types.back(), "500");
     }},
    {"repeated company codes: the first row is the company, its directory read once",
     [](const fs::path& root) {
       // Row 3 has the code of row 1 with another name, row 4 is an exact copy of row 1. Row 2 has
       // a lower code, which shows that the first row wins within a code and not in the output
       // order.
       fixtures::writeFile(root / "EMPRESAS.DBF",
                           image(legacy::EMPDOS::kDecl, {company("7", "PRIMEIRA"), company("2", "OUTRA"),
                                                         company("7", "SEGUNDA"), company("7", "PRIMEIRA")}));
       fixtures::writeFile(root / "EMP00007" / "2010" / "DIARIO.DBF",
                           image(legacy::DIADOS::kDecl, {entry("20100102", "1"), entry("20100103", "2")}));
     },
     {"registro 3: código de empresa 7 repetido (já no registro 1), com outros dados",
      "registro 4: código de empresa 7 repetido (cópia do registro 1)"},
     [](const Outcome& o) {
       std::vector<std::string> tail;
       // Steps over what the base tree gives before the companies: the 070 line, three histories,
       // one account and one standard entry.
       for (std::size_t i = 1 + 3 + 1 + 1; i < o.lines.size(); ++i) tail.push_back(o.lines[i].substr(0, 3));
       EXPECT_EQ(tail, (Codes{"500", "500", "550", "550"}));
       EXPECT_EQ(codesOf(o.ofType("500")), (Codes{"00002", "00007"}));
       EXPECT_EQ(cols(o.ofType("500")[1], 9, 16), "PRIMEIRA");
       EXPECT_TRUE(o.logged("2 empresas armazenada em memória dos 4 existentes no arquivo."));
       EXPECT_EQ(o.result.losses.of(legacy::Loss::CompanyRow), 1);  // the copy loses nothing
     }},
    {"a row left out as a repeated code brings no losses of its fields",
     [](const fs::path& root) {
       // Neither date exists. If the fields of the rows left out were reported too, DTAREG would
       // be warned about three times instead of once.
       Row first = company("7", "PRIMEIRA");
       first["DTAREG"] = "20100229";
       Row other = company("7", "SEGUNDA");
       other["DTAREG"] = "20100230";
       // A row kept after those left out, so that their fields' findings cannot come with it.
       fixtures::writeFile(root / "EMPRESAS.DBF",
                           image(legacy::EMPDOS::kDecl, {first, first, other, company("8", "OITAVA")}));
     },
     {"registro 1, coluna DTAREG, valor \"20100229\"", "registro 2: código de empresa 7 repetido (cópia do registro 1)",
      "registro 3: código de empresa 7 repetido (já no registro 1), com outros dados"},
     [](const Outcome& o) {
       EXPECT_EQ(std::count_if(o.warnings.begin(), o.warnings.end(),
                               [](const std::string& w) { return w.find("coluna DTAREG") != std::string::npos; }),
                 1);
       EXPECT_EQ(o.result.losses.of(legacy::Loss::DateAsMissing), 1);  // the kept row's date only
       EXPECT_EQ(o.result.losses.of(legacy::Loss::CompanyRow), 1);
       // One date and one company row. The exact copy in row 2 adds nothing.
       EXPECT_EQ(o.result.losses.total(), 2);
     }},
};

// The files of a tree, relative to its root.
std::set<std::string> filesOf(const fs::path& root) {
  // Only the names of files are compared, so neither a table rewritten in place nor a new empty
  // directory would show.
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_directory()) out.insert(fs::relative(e.path(), root).string());
  }
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Hostile. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class HostileTree : public ::testing::TestWithParam<Hostile> {};

// Builds the base tree, lets the case change it, runs the generator once, and then checks what all
// cases have in common before the case's own check. A new case thus needs no code here, just a row
// in kCases.
TEST_P(HostileTree, WarnsAndWritesWhatTheRulesSay) {
  const Hostile& c = GetParam();
  fixtures::TempDir dir;
  writeBase(dir.path());
  c.build(dir.path());
  // Taken after the case has built its tree and before the run, so that any difference later is
  // the generator's doing.
  const std::set<std::string> before = filesOf(dir.path());
  const Outcome o = generate(dir.path());

  std::string all;
  for (const std::string& w : o.warnings) all += "\n  " + w;
  // Fatal, because the loop below and several checks index the warnings by position. The joined
  // text shows the whole list when the numbers differ.
  ASSERT_EQ(o.warnings.size(), c.warnings.size()) << "warnings:" << all;
  for (std::size_t i = 0; i < c.warnings.size(); ++i) {
    EXPECT_NE(o.warnings[i].find(c.warnings[i]), std::string::npos) << "warning " << i + 1 << ":" << all;
  }
  if (o.opened) {
    EXPECT_EQ(o.result.status, RunResult::Status::Success);
    EXPECT_EQ(o.notices, 1);
    // The run's own count must leave out the closing line, as generate() does.
    EXPECT_EQ(o.result.warnings, static_cast<std::int64_t>(c.warnings.size()));
    const std::string summary = "Aviso: " + std::to_string(c.warnings.size()) + " aviso(s) durante a geração.";
    // Works in both directions: the closing line must be there when a case expects warnings and
    // must be absent when it expects none.
    EXPECT_EQ(o.logged(summary), !c.warnings.empty());
    EXPECT_TRUE(o.errors.messages.empty());
    // Guards the access to the first line just below.
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(o.lines[0].substr(0, 3), "070");
  }
  // An ASSERT that fails in a check leaves the lambda only, so the comparison of the files still
  // takes place.
  c.check(o);
  // Every table the run needs exists in some case of its name: nothing is created but the output.
  std::set<std::string> expected = before;
  if (o.opened) expected.insert("CTB.TXT");
  EXPECT_EQ(filesOf(dir.path()), expected);
}

// "a file cut inside a record" -> AFileCutInsideARecord
std::string caseName(const ::testing::TestParamInfo<Hostile>& info) {
  // GoogleTest accepts ASCII letters, digits and underscores in a parameter name, so other
  // characters are dropped and the next letter is raised instead. The result is limited to 60
  // characters before the index is added.
  std::string name;
  bool upper = true;
  for (const char* p = info.param.name; *p != '\0' && name.size() < 60; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    } else {
      upper = true;
    }
  }
  // Names must be unique, and two long ones could be equal after the cut; the index prevents that.
  // It also means that a case inserted in the middle of kCases renames those after it.
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileTree, ::testing::ValuesIn(kCases), caseName);

// A tree with a loss of each kind: the run counts them by kind, and the log ends with the summary
// the console shows last (the desktop notice takes the same counts), then the count of warnings.
TEST(HostileLosses, EachKindIsCountedAndTheLogEndsWithTheSummary) {
  fixtures::TempDir dir;
  const fs::path root = dir.path();
  writeBase(root);
  // A history text past its declared 30 characters, and a cp437 shade (no Windows-1252 equivalent).
  fixtures::writeFile(root / "HISTOR.DBF", image(columnsOf(legacy::HISDOS::kDecl, {{"DESCR", text("DESCR", 40)}}),
                                                 {history("1", std::string(30, 'H') + "CORTADO"), history("2", "A\xB0")}));
  // A negative and an oversized code (each also names no directory), a code given again with other data.
  const auto codes = columnsOf(legacy::EMPDOS::kDecl, {{"CODEMP", number("CODEMP", 7)}});
  // The fourth row repeats code 1 with another name, which makes it a CompanyRow loss. The codes
  // -7 and 123456 lose their directories and also appear once each under Negative and Overflow.
  fixtures::writeFile(root / "EMPRESAS.DBF", image(codes, {company("1", "BASE"), company("-7", "NEGATIVA"),
                                                           company("123456", "GRANDE"), company("1", "OUTRA")}));
  // One fault to a row: month 13, a comma in the amount, an amount one digit too long, and a
  // negative amount. Each adds exactly one loss, which keeps the counts below easy to trace.
  fixtures::writeFile(root / "EMP00001" / "2009" / "DIARIO.DBF",
                      image(legacy::DIADOS::kDecl, {entry("20091399", "1.00"), entry("20090101", "12,50"),
                                                    entry("20090102", "1000000000.00"), entry("20090103", "-5.00")}));

  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  // Not run through generate(), because this test needs the code page option and the losses that
  // the display received.
  generator::GenerationSession session(root.string(), display, errors, {legacy::Codepage::Cp437});
  ASSERT_TRUE(session.open());
  const RunResult r = session.run();
  ASSERT_EQ(r.status, RunResult::Status::Success);

  using legacy::Loss;
  const std::map<Loss, std::int64_t> expected = {
      {Loss::Overflow, 2},       // code 123456 in the 500 line; the amount (once for its two columns)
      {Loss::Negative, 2},       // code -7 in the 500 line; the amount
      {Loss::NumberAsZero, 1},   {Loss::DateAsMissing, 1}, {Loss::TextCut, 1}, {Loss::Character, 1},
      {Loss::CompanyTables, 2},  {Loss::CompanyRow, 1},
  };
  for (const auto& [loss, n] : expected) EXPECT_EQ(r.losses.of(loss), n) << legacy::lossLabel(loss);
  // The expected counts add up to 2 + 2 + 1 + 1 + 1 + 1 + 2 + 1 = 11, so the total also shows that
  // no kind missing from the map was counted.
  EXPECT_EQ(r.losses.total(), 11);
  // The display has to be handed the same counts that run() returns, since the notice is made from
  // them.
  EXPECT_EQ(display.losses, r.losses);
  EXPECT_EQ(display.notices, 1);

  // Kinds without a loss get no line of their own, so lost records are not mentioned here. The
  // order of the lines is part of the check.
  const std::vector<std::string> tail = {
      "11 perda(s): dados das tabelas que não chegaram ao arquivo como estão nelas.",
      "  Valores que não cabem na coluna, gravados como \"#\": 2",
      "  Valores negativos em coluna sem sinal, gravados com \"-\": 2",
      "  Números inválidos, gravados como 0: 1",
      "  Datas inválidas, gravadas sem data: 1",
      "  Textos cortados: 1",
      "  Textos com caracteres trocados por \"?\": 1",
      "  Empresas com código sem diretório, tabelas próprias e diários não lidos: 2",
      "  Registros de empresa com código repetido e outros dados, não gerados: 1",
      "Cada perda está numa linha \"Aviso: \" acima; a conferência (botão \"Conferência\" ou ctbgen --conferir) "
      "lista todas, com tabela, registro, campo e valor.",
      "Aviso: " + std::to_string(r.warnings) + " aviso(s) durante a geração.",
  };
  // Must hold before the subtraction below, which would otherwise point before the start of the
  // log.
  ASSERT_GE(display.log.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(display.log.end() - static_cast<std::ptrdiff_t>(tail.size()), display.log.end()),
            tail);
  // Beside the losses, the header warning of the wide column and the two codes the 500 log line
  // shows by their picture.
  EXPECT_EQ(r.warnings, 14);
}

}  // namespace
