// The reconciliation against figures computed from the reference tables by hand, a generated tree
// against its own CTB.TXT, and CTB.TXT files altered in known ways.

#include "reconcile/reconcile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/legacy_tree.h"
#include "generator/records.h"
#include "generator/run.h"
#include "generator/test_rows.h"
#include "reconcile/report.h"
#include "reconcile/conferencia.h"
#include "reconcile/file_facts.h"
#include "legacy/paths.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;
using reconcile::Cents;
using reconcile::Reconciliation;

constexpr std::size_t kLine = 1202;  // 1200 columns and CR LF

// The reference tree and its expected CTB.TXT, in a fresh directory.
void copyReference(const TempDir& dir) {
  fs::copy("tests/data/reference/legacy", dir.path(), fs::copy_options::recursive);
  fs::copy_file("tests/data/reference/expected/CTB.TXT", dir.path() / "CTB.TXT");
}

// Every figure that differs, as company/year/account/what, so a test can say exactly where.
std::set<std::string> differences(const Reconciliation& r) {
  std::set<std::string> out;
  const auto add = [&](bool differs, const std::string& key) {
    if (differs) out.insert(key);
  };
  add(r.history.differs(), "080");
  add(r.chart.differs(), "090");
  add(r.standard.differs(), "100");
  for (const auto& [code, c] : r.companies) {
    add(c.companyLines.differs(), code + "/500");
    add(c.representative.differs(), code + "/506");
    add(c.history.differs(), code + "/520");
    add(c.chart.differs(), code + "/530");
    add(c.standard.differs(), code + "/540");
    for (const auto& [year, y] : c.years) {
      const std::string at = code + "/" + std::to_string(year);
      add(y.entries.differs(), at + "/entries");
      add(y.amount.differs(), at + "/amount");
      for (const auto& [account, a] : y.accounts) {
        add(a.debit.differs(), at + "/" + account + "/debit");
        add(a.credit.differs(), at + "/" + account + "/credit");
      }
    }
  }
  return out;
}

// A generation run on the tree, as the operator starts it; true when it ends with the notice.
bool generate(const TempDir& dir) {
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::GenerationSession session(dir.root(), display, errors);
  return session.open() && session.run().status == generator::RunResult::Status::Success;
}

// Every line difference as "kind line type field columns" (a missing line with its company), in the report's order, so a test can
// say exactly which line and which field.
std::vector<std::string> lineDifferences(const Reconciliation& r) {
  using K = reconcile::LineDifference::Kind;
  std::vector<std::string> out;
  for (const reconcile::LineDifference& d : r.lineDifferences) {
    static const char* const kinds[] = {"field", "missing", "extra", "duplicated", "misplaced", "swapped"};
    std::string key = std::string(kinds[static_cast<int>(d.kind)]) + " " + std::to_string(d.line) + " " + d.type;
    if (d.kind == K::Field) key += " " + d.field + " " + std::to_string(d.first) + "-" + std::to_string(d.last);
    if (d.kind == K::Missing) key += " " + d.company;
    if (d.kind == K::Misplaced) key += " before " + std::to_string(d.otherLine);
    if (d.kind == K::Swapped) key += " with " + std::to_string(d.otherLine);
    if (d.count > 1) key += " x" + std::to_string(d.count);
    out.push_back(key);
  }
  return out;
}

// The reference tree with its CTB.TXT altered, reconciled.
Reconciliation reconcileAltered(const std::string& original, const std::function<void(std::string&)>& alter) {
  TempDir dir;
  copyReference(dir);
  std::string altered = original;
  alter(altered);
  fixtures::writeFile(dir.path() / "CTB.TXT", altered);
  return reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None);
}

// The rows of one section of the spreadsheet that end in "diferença".
std::size_t csvRowsMarked(const std::string& csv, const std::string& section) {
  std::size_t marked = 0;
  for (std::size_t at = csv.find("\n" + section + ";"); at != std::string::npos; at = csv.find("\n" + section + ";", at + 1)) {
    const std::size_t end = csv.find("\r\n", at + 1);
    marked += csv.compare(end - std::string(";diferença").size(), std::string(";diferença").size(), ";diferença") == 0;
  }
  return marked;
}

Reconciliation reconcileTree(const TempDir& dir) {
  return reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None);
}

TEST(ReconcileReference, FiguresComputedByHandFromTheTables) {
  TempDir dir;
  copyReference(dir);
  const Reconciliation r = reconcileTree(dir);

  EXPECT_TRUE(r.allMatch()) << ::testing::PrintToString(differences(r));
  EXPECT_EQ(r.fileLines, 1 + 33 + 63 + 9 + 4 + 3 + 2 * 33 + 51 + 9 + 50 + 10 + 363 - 0);
  EXPECT_EQ(r.history.legacy, 33);
  EXPECT_EQ(r.chart.legacy, 63);
  EXPECT_EQ(r.standard.legacy, 9);
  ASSERT_EQ(r.companies.size(), 4u);
  EXPECT_EQ(r.totalEntries().legacy, 363);

  const reconcile::CompanyFigures& c50 = r.companies.at("00050");
  EXPECT_EQ(c50.history.legacy, 33);  // plan "I": the general history once more
  EXPECT_EQ(c50.chart.legacy, 50);
  EXPECT_EQ(c50.standard.legacy, 10);
  EXPECT_EQ(r.companies.at("00020").history.legacy, 0);  // plan "G"
  EXPECT_TRUE(r.companies.at("00021").years.empty());    // no company directory

  EXPECT_EQ(r.companies.at("00020").journalTables,
            (std::map<int, std::int64_t>{{2000, 38}, {2003, 27}, {2004, 21}, {2006, 33}, {2009, 42}}));
  EXPECT_EQ(r.companies.at("00020").entriesOutsideTheirYear, 0);
  const reconcile::YearFigures& y2009 = r.companies.at("00020").years.at(2009);
  EXPECT_EQ(y2009.entries.legacy, 42);
  EXPECT_EQ(y2009.amount.legacy, Cents{10163594});
  const reconcile::AccountTotals& a = r.companies.at("00027").years.at(2007).accounts.at("11101002");
  EXPECT_EQ(a.debit.legacy, Cents{975476});
  EXPECT_EQ(a.credit.legacy, Cents{437707});
  EXPECT_EQ(a.legacyBalance(), Cents{537769});
  const reconcile::AccountTotals& big = r.companies.at("00020").years.at(2000).accounts.at("11101001");
  EXPECT_EQ(reconcile::formatCents(big.debit.legacy), "1.000.003.932,90");
  EXPECT_EQ(reconcile::formatCents(big.legacyBalance()), "1.000.003.279,51");

  // Read only: the run would have created the missing root DIARIO.DBF; the reconciliation does not.
  EXPECT_FALSE(fs::exists(dir.path() / "DIARIO.DBF"));
}

TEST(ReconcileReference, AlteredFileIsFlaggedExactlyWhereItWasAltered) {
  // The lines of CTB.TXT are fixed width, so a line is addressed by its number.
  TempDir probe;
  copyReference(probe);
  const std::string original = fixtures::readFile(probe.path() / "CTB.TXT");
  // The first 550 line of company 00027, year 2007.
  std::size_t target = std::string::npos;
  std::string company;
  for (std::size_t at = 0; at < original.size(); at += kLine) {
    if (original.compare(at, 3, "500") == 0) company = original.substr(at + 3, 5);
    if (company == "00027" && original.compare(at, 3, "550") == 0 && original.compare(at + 9, 4, "2007") == 0) {
      target = at;
      break;
    }
  }
  ASSERT_NE(target, std::string::npos);
  const std::string line = original.substr(target, kLine);
  const auto trimmed = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  const std::string debit = trimmed(line.substr(13, 40)), credit = trimmed(line.substr(53, 40));
  ASSERT_NE(debit, credit);
  const std::string at = "00027/2007/";
  const std::set<std::string> entryMoved = {at + "entries", at + "amount", at + debit + "/debit",
                                            at + credit + "/credit"};
  std::size_t first520 = original.find("\r\n520");
  ASSERT_NE(first520, std::string::npos);
  first520 += 2;

  const std::string n = std::to_string(target / kLine + 1);  // the target's line number
  const std::string n520 = std::to_string(first520 / kLine + 1);
  struct Case {
    std::string name;
    std::function<void(std::string&)> alter;
    std::set<std::string> expected;
    std::vector<std::string> lines;  // the line differences
    std::int64_t linesThatDiffer = 1;
  };
  const std::vector<Case> cases = {
      {"amount changed",
       [&](std::string& f) {
         // One cent more, in both amount columns.
         for (std::size_t col : {113u, 124u}) {
           std::string amount = f.substr(target + col, 11);
           int i = 10;
           while (amount[i] == '9') amount[i--] = '0';
           ++amount[i];
           f.replace(target + col, 11, amount);
         }
       },
       {at + "amount", at + debit + "/debit", at + credit + "/credit"},
       {"field " + n + " 550 VALOR 114-124", "field " + n + " 550 VALOR 125-135"},
       1},  // two fields, one line
      {"line removed", [&](std::string& f) { f.erase(target, kLine); }, entryMoved, {"missing " + n + " 550 00027"}},
      {"line duplicated", [&](std::string& f) { f.insert(target, line); }, entryMoved,
       {"duplicated " + std::to_string(target / kLine + 2) + " 550"}},
      {"debit account changed", [&](std::string& f) { f.replace(target + 13, 8, "99999999"); },
       {at + debit + "/debit", at + "99999999/debit"}, {"field " + n + " 550 CTADEB 14-53"}},
      {"history line removed", [&](std::string& f) { f.erase(first520, kLine); }, {"00027/520"},
       {"missing " + n520 + " 520 00027"}},
      {"three history lines removed", [&](std::string& f) { f.erase(first520, 3 * kLine); }, {"00027/520"},
       {"missing " + n520 + " 520 00027 x3"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reconciliation r = reconcileAltered(original, c.alter);
    EXPECT_FALSE(r.allMatch());
    EXPECT_EQ(differences(r), c.expected);
    EXPECT_EQ(lineDifferences(r), c.lines);
    EXPECT_EQ(r.linesThatDiffer(), c.linesThatDiffer);
    EXPECT_EQ(r.invalidLines, 0);
    // The spreadsheet marks the rows of exactly those accounts.
    std::set<std::string> accounts;
    for (const std::string& key : c.expected)
      if (std::count(key.begin(), key.end(), '/') == 3) accounts.insert(key.substr(0, key.rfind('/')));
    EXPECT_EQ(csvRowsMarked(reconcile::csvReport(r), "contas"), accounts.size());
  }
  // An amount changed is shown as money, both sides.
  const Cents amount = std::stoll(line.substr(113, 11));
  const Reconciliation r = reconcileAltered(original, cases[0].alter);
  ASSERT_EQ(r.lineDifferences.size(), 2u);
  for (const reconcile::LineDifference& d : r.lineDifferences) {
    EXPECT_EQ(d.tablesValue, reconcile::formatCents(amount));
    EXPECT_EQ(d.fileValue, reconcile::formatCents(amount + 1));
  }
}

// What the counts and sums cannot see: a field changed where no total moves, and lines out of
// their order. Each is named by its line, record type, field and columns, and nothing else is.
TEST(ReconcileReference, EveryFieldOfEveryLineIsChecked) {
  TempDir probe;
  copyReference(probe);
  const std::string original = fixtures::readFile(probe.path() / "CTB.TXT");
  // The place of the k-th line (from 0) of a record type.
  const auto nth = [&](std::string_view type, int k) {
    for (std::size_t at = 0; at < original.size(); at += kLine)
      if (original.compare(at, 3, type) == 0 && k-- == 0) return at;
    ADD_FAILURE() << type;
    return std::size_t{0};
  };
  const auto number = [](std::size_t at) { return std::to_string(at / kLine + 1); };
  const std::size_t h080 = nth("080", 3), a090 = nth("090", 5), c500 = nth("500", 1), e550 = nth("550", 7);
  const std::size_t e550b = nth("550", 8), a090b = nth("090", 6);
  ASSERT_NE(original.compare(e550, kLine, original, e550b, kLine), 0);
  const auto set = [](std::size_t at, std::size_t column, std::string_view text) {
    return [at, column, text](std::string& f) { f.replace(at + column - 1, text.size(), text); };
  };
  // A date within the same year and month: the sums by year cannot see it.
  std::string otherDay = original.substr(e550 + 3, 10);
  otherDay[0] = otherDay[0] == '2' ? '1' : '2';
  // The line's own account kind, the other way round.
  const std::string kind = original[a090 + 108] == '2' ? "1" : "2";
  struct Case {
    std::string name;
    std::function<void(std::string&)> alter;
    std::vector<std::string> lines;
    // The reader's sentences for the lines out of order: none for a line that is the tables' own,
    // which is out of order only because of the lines named around it.
    std::vector<std::string> invalid = {};
  };
  // Lines by number, from 1. Of the reference's file: 450-477 are 550 lines of company 00027
  // (EMP00027/2000/DIARIO.DBF), 478 and 479 the 500 and 506 of 00050, 480-512 its 520 lines (the
  // same as 273-305, company 00027's), 513-562 its 530 lines; 270 and 271 are the 500 and 506 of
  // 00021; line 267 (00020) and 475 (00027) are one text, as are 266 and 474.
  const auto line = [&](std::size_t n) { return original.substr((n - 1) * kLine, kLine); };
  const auto erase = [](std::size_t from, std::size_t to) {
    return [from, to](std::string& f) { f.erase((from - 1) * kLine, (to - from + 1) * kLine); };
  };
  const std::vector<Case> cases = {
      {"080 text", set(h080, 9, "X"), {"field " + number(h080) + " 080 DESCR 9-48"}},
      {"090 description", set(a090, 44, "X"), {"field " + number(a090) + " 090 DESCR 44-83"}},
      {"090 account code", set(a090, 4, "9"), {"field " + number(a090) + " 090 CODCTA 4-43"}},
      {"090 account kind", set(a090, 109, kind), {"field " + number(a090) + " 090 tipo de conta 109-109"},
       {"Linha " + number(a090) + ", coluna 109 (tipo de conta): \"" + kind + "\" não condiz com o código da conta (colunas 4-11)."}},
      {"500 company name", set(c500, 9, "X"), {"field " + number(c500) + " 500 RAZAO 9-48"}},
      {"550 date within its year", set(e550, 4, otherDay), {"field " + number(e550) + " 550 DTALAN 4-13"}},
      {"550 DOCUM", set(e550, 136, "X"), {"field " + number(e550) + " 550 DOCUM 136-155"}},
      {"550 COMPLE", set(e550, 300, "X"), {"field " + number(e550) + " 550 COMPLE 156-410"}},
      {"550 LOTE", set(e550, 99, "X"), {"field " + number(e550) + " 550 LOTE 99-113"},
       {"Linha " + number(e550) + ", colunas 99-113 (LOTE): \"X              \" não é um lote como a geração grava (o "
        "número em dígitos, sem zeros à esquerda, alinhado à esquerda, ou só espaços)."}},
      {"a blank filled", set(e550, 500, "X"), {"field " + number(e550) + " 550 brancos 411-655"},
       {"Linha " + number(e550) + ", colunas 411-655: \"X" + std::string(39, ' ') +
        "...\" na coluna 500, onde o leiaute tem espaços."}},
      {"two lines swapped",
       [&](std::string& f) {
         const std::string a = f.substr(e550, kLine), b = f.substr(e550b, kLine);
         f.replace(e550, kLine, b);
         f.replace(e550b, kLine, a);
       },
       {"swapped " + number(e550) + " 550 with " + number(e550b)}},
      {"a line moved to another group",
       [&](std::string& f) {
         const std::string a = f.substr(a090b, kLine);
         f.erase(a090b, kLine);
         f.insert(h080, a);
       },
       {"misplaced " + number(h080) + " 090 before " + std::to_string(a090b / kLine + 2)}},
      {"a line added", [&](std::string& f) { f.insert(e550b, original.substr(a090, kLine)); },
       {"extra " + number(e550b) + " 090"},
       {"Linha " + number(e550b) + ": registro 090 depois de um registro 550; a geração grava 070, 080, 090 e 100, e por "
        "empresa 500, 506, 520, 530, 540 e 550, nessa ordem."}},
      {"three lines removed", [&](std::string& f) { f.erase(e550, 3 * kLine); }, {"missing " + number(e550) + " 550 00020 x3"}},
      {"a run removed across companies and groups", erase(450, 520),
       {"missing 450 550 00027 x28", "missing 450 500 00050", "missing 450 506 00050", "missing 450 520 00050 x33",
        "missing 450 530 00050 x8"}},
      {"a company's block in place of another's",
       [&](std::string& f) { f.replace(269 * kLine, 2 * kLine, line(478) + line(479)); },
       {"missing 270 500 00021", "missing 270 506 00021", "extra 270 500", "extra 271 506"}},
      {"a run removed up to inside a group, after a company of general plan", erase(250, 300),
       {"missing 250 550 00020 x20", "missing 250 500 00021", "missing 250 506 00021", "missing 250 500 00027",
        "missing 250 520 00027 x28"}},
      {"the first of twin rows removed", erase(267, 267), {"missing 267 550 00020"}},
      {"the second of twin rows removed", erase(475, 475), {"missing 475 550 00027"}},
      {"twin rows both changed",
       [&](std::string& f) {
         f.replace(265 * kLine + 135, 1, "X");
         f.replace(473 * kLine + 135, 1, "X");
       },
       {"field 266 550 DOCUM 136-155", "field 474 550 DOCUM 136-155"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reconciliation r = reconcileAltered(original, c.alter);
    EXPECT_EQ(lineDifferences(r), c.lines);
    EXPECT_EQ(r.invalidSamples, c.invalid);
    EXPECT_EQ(r.invalidLines, static_cast<std::int64_t>(c.invalid.size()));
    EXPECT_FALSE(r.allMatch());
    EXPECT_EQ(reconcile::verdict(r), "há diferenças");
    // Each difference is on the console and a row of the spreadsheet's section, after its heading.
    const std::string csv = reconcile::csvReport(r);
    const std::vector<std::string> console = reconcile::differenceLines(r);
    for (const reconcile::LineDifference& d : r.lineDifferences)
      EXPECT_NE(std::find(console.begin(), console.end(), reconcile::differenceLine(d)), console.end());
    std::size_t rows = 0;
    for (std::size_t at = csv.find("\ndiferenças;"); at != std::string::npos; at = csv.find("\ndiferenças;", at + 1)) ++rows;
    EXPECT_EQ(rows, r.lineDifferences.size() + 1);
  }
}

// The tables changed after CTB.TXT was written: each difference is named as what it is, and one
// of a table written later than CTB.TXT says so, with the verdict's remedy.
TEST(ReconcileReference, TablesChangedAfterTheGenerationAreNamedWithTheirCause) {
  // Company 00020's journals stand at lines 109-150 (2009), 151-183 (2006), 184-204 (2004);
  // company 00027's of 2007 at 366-398, record 1 first; company 00050's of 2004, the last, at
  // 646-662.
  const auto later = [](const fs::path& table, const fs::path& ctb) {
    fs::last_write_time(table, fs::last_write_time(ctb) + std::chrono::hours(1));
  };
  const auto setFirstOf = [](const fs::path& table, std::string_view column, char c) {
    std::string t = fixtures::readFile(table);
    const auto word = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(t[at])) |
                                                   static_cast<std::size_t>(static_cast<unsigned char>(t[at + 1])) << 8; };
    std::size_t offset = 1;  // past the deletion flag
    for (std::size_t d = 32; t[d] != '\x0D'; d += 32) {
      if (std::string_view(t.c_str() + d) == column) break;
      offset += static_cast<unsigned char>(t[d + 16]);
    }
    ASSERT_NE(t[word(8) + offset], c);
    t[word(8) + offset] = c;
    fixtures::writeFile(table, t);
  };
  // A journal copied into another year's directory after the generation, with line `removed` of
  // CTB.TXT taken out first (0: none).
  const auto copiedLater = [&](std::string from, std::string to, std::size_t removed) {
    return [=](const fs::path& root) {
      if (removed > 0) {
        std::string f = fixtures::readFile(root / "CTB.TXT");
        f.erase((removed - 1) * kLine, kLine);
        fixtures::writeFile(root / "CTB.TXT", f);
      }
      fs::create_directory(root / to);
      fs::copy_file(root / from / "DIARIO.DBF", root / to / "DIARIO.DBF");
      later(root / to / "DIARIO.DBF", root / "CTB.TXT");
    };
  };
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> alter;
    std::vector<std::string> lines;
    std::string cause;  // the table of the differences that say why; empty for none
    std::string verdict;
  };
  const std::string remedy = "há diferenças; uma tabela foi alterada depois da geração: gere o CTB.TXT de novo";
  const std::vector<Case> cases = {
      {"a journal deleted", [](const fs::path& root) { fs::remove(root / "EMP00020/2006/DIARIO.DBF"); },
       {"extra 151 550 x33"}, "", "há diferenças"},
      {"a journal added", copiedLater("EMP00020/2006", "EMP00020/2005", 0), {"missing 184 550 00020 x33"},
       "EMP00020/2005/DIARIO.DBF", remedy},
      // The copy is the table added, not the one CTB.TXT was written from, though CTB.TXT and the
      // tables had already parted when they reach it.
      {"a journal added, a line removed before it", copiedLater("EMP00020/2006", "EMP00020/2005", 110),
       {"missing 110 550 00020", "missing 183 550 00020 x33"}, "EMP00020/2005/DIARIO.DBF", remedy},
      {"the last journal copied to the year before it, a line removed before it",
       copiedLater("EMP00050/2004", "EMP00050/2003", 580), {"missing 580 550 00050", "missing 662 550 00050 x17"},
       "EMP00050/2003/DIARIO.DBF", remedy},
      {"a row edited",
       [&](const fs::path& root) {
         setFirstOf(root / "EMP00027/2007/DIARIO.DBF", "DOCUM", 'Q');
         later(root / "EMP00027/2007/DIARIO.DBF", root / "CTB.TXT");
       },
       {"field 366 550 DOCUM 136-155"}, "EMP00027/2007/DIARIO.DBF", remedy},
      {"a row edited, the table older than CTB.TXT",
       [&](const fs::path& root) { setFirstOf(root / "EMP00027/2007/DIARIO.DBF", "DOCUM", 'Q');
         fs::last_write_time(root / "CTB.TXT", fs::last_write_time(root / "EMP00027/2007/DIARIO.DBF") +
                                                   std::chrono::hours(1)); },
       {"field 366 550 DOCUM 136-155"}, "", "há diferenças"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    copyReference(dir);
    c.alter(dir.path());
    const Reconciliation r = reconcileTree(dir);
    EXPECT_EQ(lineDifferences(r), c.lines);
    EXPECT_EQ(reconcile::verdict(r), c.verdict);
    // The report's banner gives the same remedy.
    const std::string banner = "Uma tabela foi alterada depois da geração: gere o CTB.TXT de novo.</div>";
    EXPECT_EQ(reconcile::htmlReport(r).find(banner) != std::string::npos, c.verdict == remedy);
    // The table as the report names it, with the system's separator.
    std::string table = c.cause;
    std::replace(table.begin(), table.end(), '/', static_cast<char>(fs::path::preferred_separator));
    bool causeGiven = false;
    for (const reconcile::LineDifference& d : r.lineDifferences) {
      const std::string sentence = reconcile::differenceLine(d);
      if (c.cause.empty() || d.source != table) {
        EXPECT_EQ(d.cause, "");
        continue;
      }
      const std::string cause = "a tabela " + table + " foi alterada depois da geração, em ";
      ASSERT_EQ(d.cause.substr(0, cause.size()), cause);
      // The time is the one the report's head gives the table.
      const auto facts = std::find_if(r.files.begin(), r.files.end(), [&](const auto& f) { return f.name == table; });
      ASSERT_NE(facts, r.files.end());
      EXPECT_EQ(d.cause, cause + facts->modified);
      EXPECT_NE(sentence.find(d.cause), std::string::npos) << sentence;
      causeGiven = true;
    }
    EXPECT_EQ(causeGiven, !c.cause.empty());
  }
}

// A company's line before any 500 line belongs to no company: an invalid line, counted once, and
// a line out of its place.
TEST(ReconcileReference, ALineBeforeAnyCompanyIsCountedAndPlaced) {
  TempDir probe;
  copyReference(probe);
  const std::string original = fixtures::readFile(probe.path() / "CTB.TXT");
  const std::size_t first500 = original.find("\r\n500") + 2, first550 = original.find("\r\n550") + 2;
  const Reconciliation r = reconcileAltered(original, [&](std::string& f) {
    const std::string entry = f.substr(first550, kLine);
    f.erase(first550, kLine);
    f.insert(first500, entry);
  });
  EXPECT_EQ(r.invalidLines, 1);
  ASSERT_EQ(r.invalidSamples.size(), 1u);
  EXPECT_NE(r.invalidSamples[0].find("antes de qualquer registro 500"), std::string::npos) << r.invalidSamples[0];
  EXPECT_EQ(lineDifferences(r), (std::vector<std::string>{"misplaced " + std::to_string(first500 / kLine + 1) +
                                                       " 550 before " + std::to_string(first550 / kLine + 2)}));
  EXPECT_EQ(reconcile::verdict(r), "há diferenças");
}

TEST(ReconcileReference, InvalidLinesAndAMissingFileAreDifferences) {
  TempDir dir;
  copyReference(dir);
  std::string file = fixtures::readFile(dir.path() / "CTB.TXT");
  file.replace(1 * kLine + 1200, 2, "\n\n");  // the second line ends in LF only
  file.replace(2 * kLine, 3, "999");          // an unknown record type
  // The second amount of the last line (a 550) differs from the first: invalid, figures unchanged.
  const std::size_t last = file.size() - kLine;
  ASSERT_EQ(file.compare(last, 3, "550"), 0);
  file[last + 124] = file[last + 124] == '9' ? '8' : '9';
  fixtures::writeFile(dir.path() / "CTB.TXT", file);
  Reconciliation r = reconcileTree(dir);
  EXPECT_FALSE(r.allMatch());
  // The line without CR, the empty one after it, the unknown type, the amounts that differ.
  EXPECT_EQ(r.invalidLines, 4);
  EXPECT_NE(r.invalidSamples.back().find("(VALOR)"), std::string::npos) << r.invalidSamples.back();
  EXPECT_EQ(differences(r), (std::set<std::string>{"080"}));  // the unknown type took a history line

  fs::remove(dir.path() / "CTB.TXT");
  r = reconcileTree(dir);
  EXPECT_TRUE(r.fileMissing);
  EXPECT_FALSE(r.allMatch());

  // There but not a file: not called missing, and the report says why it was not read.
  fs::create_directory(dir.path() / "CTB.TXT");
  r = reconcileTree(dir);
  EXPECT_FALSE(r.fileMissing);
  EXPECT_EQ(r.fileError.rfind("É um diretório (", 0), 0u) << r.fileError;  // the number is the system's
  EXPECT_FALSE(r.allMatch());
  const std::vector<std::string> lines = reconcile::differenceLines(r);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CTB.TXT não pôde ser aberto: " + r.fileError), lines.end());
}

// A company directory that cannot be checked, or a table that cannot be opened, fails the legacy
// side with the reason, once: taken for a missing one, its rows would show as differences that
// are not in the file.
TEST(ReconcileReference, WhatCannotBeReadFailsTheLegacySideWithItsReason) {
  TempDir dir;
  copyReference(dir);
  testkit::FaultyFileIo io(legacy::systemFileIo());
  io.failProbeOf = "EMP00027";
  const Reconciliation r = reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None, io);
  EXPECT_TRUE(r.legacyFailed);
  EXPECT_FALSE(r.allMatch());
  ASSERT_EQ(r.legacyErrors.size(), 1u);
  EXPECT_EQ(r.legacyErrors[0], "Não foi possível verificar se " + dir.root() + "EMP00027 existe: Permissão negada (13).");

  // A table that cannot be opened: the table layer's reason, without the run's "Press OK".
  testkit::FaultyFileIo denied(legacy::systemFileIo());
  denied.denyOf = "LANPAD.DBF";
  const Reconciliation d = reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None, denied);
  EXPECT_TRUE(d.legacyFailed);
  ASSERT_FALSE(d.legacyErrors.empty());
  for (const std::string& e : d.legacyErrors) {
    EXPECT_NE(e.find("LANPAD.DBF"), std::string::npos) << e;
    EXPECT_EQ(e.find("Press OK"), std::string::npos) << e;
  }
}

// The accounts of a year against an ordered map: codes that differ past their first eight bytes,
// in their last byte only, the blank code, and enough of them to grow the table many times.
TEST(AccountMap, FindsEachAccountItWasGivenAndNoOther) {
  reconcile::AccountMap accounts;
  std::map<std::string, std::int64_t> expected;
  std::vector<std::string> codes = {"", "1", "11101001", "111010011", "111010012", "1110100111111111", "2.1.1.01 "};
  for (int k = 0; k < 5000; ++k) codes.push_back(std::to_string(1000000 + 7 * k));
  for (std::size_t round = 0; round < 3; ++round)
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const auto amount = static_cast<std::int64_t>(k + round);
      accounts[codes[k]].debit.legacy += amount;
      expected[codes[k]] += amount;
    }
  EXPECT_EQ(accounts.size(), expected.size());
  for (const auto& [code, amount] : expected) {
    ASSERT_EQ(accounts.count(code), 1u) << code;
    EXPECT_EQ(accounts.at(code).debit.legacy, amount) << code;
  }
  for (const std::string absent : {"0", "11101", "1110100", "999999999", "1000001"})
    EXPECT_EQ(accounts.find(absent), nullptr) << absent;
  EXPECT_THROW(accounts.at("0"), std::out_of_range);
  // In the order first given.
  std::size_t k = 0;
  for (const auto& [code, totals] : accounts) EXPECT_EQ(code, codes[k++]);
}

// The tables' lines come in blocks and segments: a line of CTB.TXT that repeats the line before
// it is named repeated wherever that line stood among them, the first or last of a block or of a
// segment included, and nothing else is named.
TEST(LineCheck, ALineRepeatedIsNamedSoWhereverItsLineStandsInTheTables) {
  const auto lineText = [](std::size_t k) {
    std::string t = "550" + std::to_string(100000 + k);
    t.resize(generator::kLineWidth, ' ');
    return t;
  };
  constexpr std::size_t kSegments[] = {400, 200};  // blocks of 256 lines: boundaries at 256 and 400
  constexpr std::size_t kLines = kSegments[0] + kSegments[1];
  for (const std::size_t repeated : {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{256},
                                     std::size_t{257}, std::size_t{399}, std::size_t{400}, kLines - 1}) {
    SCOPED_TRACE("line repeated: " + std::to_string(repeated + 1));
    reconcile::ExpectedLines expected;
    std::size_t k = 0;
    for (const std::size_t size : kSegments) {
      reconcile::ExpectedLines::Segment& segment = expected.addSegment();
      for (std::size_t i = 0; i < size; ++i, ++k) {
        const std::string t = lineText(k);
        std::copy(t.begin(), t.end(), segment.slot().begin());
        segment.push(1, k + 1);
      }
      segment.finish();
    }
    expected.noMoreSegments();
    reconcile::LongLists lists;
    reconcile::LineCheck check(expected, lists);
    std::uint64_t number = 0;
    generator::ReadLine line;
    for (std::size_t i = 0; i < kLines; ++i) {
      for (int copy = 0; copy < (i == repeated ? 2 : 1); ++copy) {
        const std::string t = lineText(i);
        generator::readLine(t, ++number, true, line);
        check.fileLine(line);
      }
    }
    check.finish(number);
    lists.close();
    const std::vector<reconcile::LineDifference> found = lists.sampleDifferences();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, reconcile::LineDifference::Kind::Duplicated);
    EXPECT_EQ(found[0].line, repeated + 2);
  }
}

// The blocks of the tables' lines go round once the check has read them, and a 550 line is built
// where a line stood before: whatever stood there (a 550 line, another record, a fresh place), the
// line read is the one build550 writes from nothing.
TEST(ExpectedLines, A550LineBuiltWhereAnotherLineStoodIsTheBuildersLine) {
  constexpr std::size_t kBlock = 256;
  legacy::DIADOS entry = generator::test_rows::journalEntry();
  // Line k of the stream: a 550 line of its own amount, or a line of 'x' in every column (the ones
  // a 550 line has alike included). The pattern moves on with each pair of blocks, so that a place
  // given back holds a 550 line where a 550 line or an 'x' line stood.
  const auto isJournal = [](std::size_t k) { return (k + 2 * (k / (2 * kBlock))) % 3 != 0; };
  const auto wanted = [&](std::size_t k) {
    generator::Line line{};
    if (!isJournal(k)) {
      line.fill('x');
      return line;
    }
    legacy::DIADOS row = entry;
    row.VALOR = generator::test_rows::dec(static_cast<long long>(k) + 1, 2);
    generator::JournalLot lot;
    lot.startTable();
    generator::FieldIssues issues;
    generator::build550(row, lot, line, issues);
    return line;
  };
  reconcile::ExpectedLines expected;
  reconcile::ExpectedLines::Segment& segment = expected.addSegment();
  generator::JournalLot lot;
  lot.startTable();
  std::size_t written = 0, read = 0;
  const auto write = [&](std::size_t n) {
    for (; n > 0; --n, ++written) {
      if (isJournal(written)) {
        legacy::DIADOS row = entry;
        row.VALOR = generator::test_rows::dec(static_cast<long long>(written) + 1, 2);
        generator::FieldIssues issues;
        generator::build550Prepared(row, lot, segment.slot550(), issues);
      } else {
        segment.slot().fill('x');
      }
      segment.push(1, written + 1);
    }
  };
  const auto readBack = [&](std::size_t n) {
    for (; n > 0; --n, ++read) {
      const reconcile::ExpectedLine* e = expected.next();
      ASSERT_NE(e, nullptr);
      ASSERT_EQ(generator::lineView(e->text), generator::lineView(wanted(read))) << "line " << read + 1;
    }
  };
  // Two blocks ahead; each block read is given back and filled again, its places now holding the
  // other kind of line.
  write(2 * kBlock);
  readBack(1);
  for (int round = 0; round < 6; ++round) {
    readBack(kBlock);  // into the next block: the one read is given back
    write(kBlock);
  }
  segment.finish();
  expected.noMoreSegments();
  readBack(written - read);
  EXPECT_EQ(expected.next(), nullptr);
}

// Lines of the tables given with their records straight to the check, set against a file's lines:
// the differences as "kind line record xcount".
std::vector<std::string> checkLines(const std::vector<std::pair<std::string, std::uint64_t>>& tables,
                                    const std::vector<std::string>& file,
                                    std::size_t window = reconcile::LineCheck::kWindow) {
  const auto full = [](std::string t) {
    t.resize(generator::kLineWidth, ' ');
    return t;
  };
  reconcile::ExpectedLines expected;
  reconcile::ExpectedLines::Segment& segment = expected.addSegment();
  const std::uint32_t source = expected.sourceId("DIARIO.DBF");
  for (const auto& [text, record] : tables) {
    const std::string t = full(text);
    std::copy(t.begin(), t.end(), segment.slot().begin());
    segment.push(source, record);
  }
  segment.finish();
  expected.noMoreSegments();
  reconcile::LongLists lists;
  reconcile::LineCheck check(expected, lists, window);
  generator::ReadLine line;
  std::uint64_t number = 0;
  for (const std::string& text : file) {
    const std::string t = full(text);
    generator::readLine(t, ++number, true, line);
    check.fileLine(line);
  }
  check.finish(number);
  lists.close();
  const std::vector<reconcile::LineDifference> found = lists.sampleDifferences();
  static const char* const kinds[] = {"field", "missing", "extra", "duplicated", "misplaced", "swapped"};
  std::vector<std::string> out;
  for (const reconcile::LineDifference& d : found)
    out.push_back(std::string(kinds[static_cast<int>(d.kind)]) + " " + std::to_string(d.line) + " " +
                  std::to_string(d.record) + " x" + std::to_string(d.count));
  return out;
}

// Missing lines are one entry only where their records follow each other in one table.
TEST(LineCheck, MissingLinesAreOneEntryOnlyForRecordsInARow) {
  const auto entry = [](int k) { return "550" + std::to_string(100000 + k); };
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::uint64_t>> tables;
    std::vector<std::string> file;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"records in a row", {{entry(1), 1}, {entry(2), 2}, {entry(3), 3}, {entry(4), 4}}, {entry(1), entry(4)},
       {"missing 2 2 x2"}},
      {"records apart (a deleted row between)", {{entry(1), 1}, {entry(2), 3}, {entry(3), 4}, {entry(4), 5}},
       {entry(4)}, {"missing 1 1 x1", "missing 1 3 x2"}},
      {"a record given twice", {{entry(1), 7}, {entry(2), 7}, {entry(3), 8}}, {entry(3)},
       {"missing 1 7 x1", "missing 1 7 x1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkLines(c.tables, c.file), c.expected);
  }
}

// A gap wider than the windows: the side behind in the file's order (companies by code, their
// groups, the journals from the latest year) is named missing or extra up to the other side's
// place, and the two sides meet again. A company's 520 lines, the same texts for every company, never pair one company's
// copy with the next company's lines.
TEST(LineCheck, AGapWiderThanTheWindowsIsNamedAndTheSidesMeetAgain) {
  constexpr std::size_t kWindowLines = 16, kHistory = 20, kChart = 10, kEntries = 60;
  // Line 1 is the 070 line; company c (from 1) takes the 92 lines from 2 + 92 (c - 1).
  const auto company = [&](int c) {
    const std::string code = "0000" + std::to_string(c);
    std::vector<std::string> lines = {"500" + code + "EMPRESA", "506" + code + "REPRESENTANTE"};
    for (std::size_t k = 0; k < kHistory; ++k) lines.push_back("520HISTORICO " + std::to_string(k));
    for (std::size_t k = 0; k < kChart; ++k) lines.push_back("530" + code + "CONTA " + std::to_string(k));
    // Three journals of 20 entries, 2009 down to 2007.
    for (std::size_t k = 0; k < kEntries; ++k)
      lines.push_back("55001/01/" + std::to_string(2009 - k / 20) + code + "LANCAMENTO " + std::to_string(k));
    return lines;
  };
  std::vector<std::string> original = {"070"};
  for (int c = 1; c <= 4; ++c) {
    const std::vector<std::string> block = company(c);
    original.insert(original.end(), block.begin(), block.end());
  }
  std::vector<std::pair<std::string, std::uint64_t>> tables;
  for (std::size_t k = 0; k < original.size(); ++k) tables.emplace_back(original[k], k + 1);
  struct Case {
    std::string name;
    std::vector<std::string> file;
    std::vector<std::string> expected;
  };
  std::vector<std::string> removed = original, twice = original, headless = original, inside = original,
                           journals = original;
  removed.erase(removed.begin() + 93, removed.begin() + 185);  // company 2, lines 94-185
  const std::vector<std::string> second = company(2), first = company(1);
  twice.insert(twice.begin() + 185, second.begin(), second.end());  // again after itself
  headless.erase(headless.begin() + 185);  // company 3's 500 line
  inside.insert(inside.begin() + 247, first.begin(), first.end());  // after company 3's 30th entry
  journals.erase(journals.begin() + 227, journals.begin() + 257);  // company 3's 2009 entries from the 11th, and 2008's
  const std::vector<Case> cases = {
      {"a company removed whole", removed,
       {"missing 94 94 x1", "missing 94 95 x1", "missing 94 96 x20", "missing 94 116 x10", "missing 94 126 x60"}},
      {"a company's block written twice", twice,
       {"extra 186 0 x1", "extra 187 0 x1", "extra 188 0 x20", "extra 208 0 x10", "extra 218 0 x60"}},
      {"a company's 500 line removed", headless, {"missing 186 186 x1"}},
      {"another company's block inside a journal", inside,
       {"extra 248 0 x1", "extra 249 0 x1", "extra 250 0 x20", "extra 270 0 x10", "extra 280 0 x60"}},
      {"a journal and a half removed, across the years", journals, {"missing 228 228 x30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkLines(tables, c.file, kWindowLines), c.expected);
  }
}

// The warnings the run gives while it reads a company belong to that company.
TEST(ReconcileWarnings, AreCountedByKindForTheCompanyThatGaveThem) {
  TempDir dir;
  using fixtures::Row;
  const auto entry = [](const std::string& date, const std::string& value) {
    return Row{{"DTALAN", date}, {"CTADEB", "11101001"}, {"CTACRE", "21101001"}, {"CODHIS", "3"}, {"VALOR", value}};
  };
  fixtures::writeTable(dir.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "2"}, {"RAZAO", "SEGUNDA"}},
                        {{"CODEMP", "1"}, {"RAZAO", "PRIMEIRA"}},
                        {{"CODEMP", "1"}, {"RAZAO", "REPETIDA"}}});
  fixtures::writeTable(dir.path() / "EMP00001" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       {entry("20090105", "10.00")});
  fixtures::writeTable(dir.path() / "EMP00002" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       {entry("20090105", "12,50"),              // a comma: read as 0
                        entry("20091399", "3.00"),               // no 13th month: no date
                        entry("20090107", "1000000000.00"),      // 12 digits in hundredths: does not fit
                        entry("20090108", "7.25")});
  ASSERT_TRUE(generate(dir));
  const Reconciliation r = reconcileTree(dir);
  const reconcile::Warnings& w2 = r.companies.at("00002").warnings;
  EXPECT_EQ(w2.zeroValues, 1);
  EXPECT_EQ(w2.missingDates, 1);
  EXPECT_EQ(w2.notFitting, 1);
  // A code given twice is one company, as the run writes it: its journal once, and the run's
  // warning for the row left out.
  const reconcile::CompanyFigures& c1 = r.companies.at("00001");
  EXPECT_EQ(c1.warnings.total(), 1);
  EXPECT_EQ(c1.warnings.other, 1);
  ASSERT_EQ(c1.warnings.findings.size(), 1u);
  EXPECT_EQ(c1.warnings.findings[0].kind, legacy::Finding::Kind::DuplicateCode);
  EXPECT_EQ(c1.warnings.findings[0].record, 3u);
  EXPECT_EQ(c1.companyLines.legacy, 1);
  EXPECT_EQ(c1.companyLines.file, 1);
  EXPECT_EQ(c1.years.at(2009).entries.legacy, 1);
  EXPECT_EQ(c1.name, "PRIMEIRA");
  EXPECT_FALSE(c1.differs());
  // The amount that did not fit is the run's own mark: a loss, on both sides alike, out of the
  // sums; the line is as the run writes it, so nothing differs and the verdict names the losses.
  EXPECT_EQ(r.invalidLines, 0);
  EXPECT_EQ(differences(r), std::set<std::string>{});
  EXPECT_EQ(lineDifferences(r), std::vector<std::string>{});
  EXPECT_EQ(r.companies.at("00002").years.at(2009).amountsLost.file, 1);
  EXPECT_EQ(r.companies.at("00002").years.at(2009).amountsLost.legacy, 1);
  EXPECT_EQ(r.companies.at("00002").years.at(2009).amount.legacy, Cents{725});
  EXPECT_TRUE(r.allMatch());
  EXPECT_EQ(reconcile::verdict(r), "confere, com 4 perdas");  // the 0, the missing date, the overflow, the row left out
  // The undated entry is kept apart from its year, on both sides alike, and counted as outside it.
  EXPECT_EQ(r.companies.at("00002").years.at(0).entries.file, 1);
  EXPECT_EQ(r.companies.at("00002").entriesOutsideTheirYear, 1);
  EXPECT_EQ(r.companies.at("00002").journalTables, (std::map<int, std::int64_t>{{2009, 4}}));
}

// The report's warnings are the run's: on a tree with every kind of oddity, the same findings,
// worded the same, as many of each, and the same losses by kind.
TEST(ReconcileWarnings, AreTheRunsOneByOne) {
  TempDir dir;
  using fixtures::Row;
  fixtures::writeTable(dir.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "-7"}, {"RAZAO", "NEGATIVA"}, {"PLANO", "I"}},
                        {{"CODEMP", "123456"}, {"RAZAO", "GRANDE"}},
                        {{"CODEMP", "3"}, {"RAZAO", "TERCEIRA"}, {"CEP", "12-345"}},
                        {{"CODEMP", "3"}, {"RAZAO", "OUTRA"}},
                        {{"CODEMP", "3"}, {"RAZAO", "TERCEIRA"}, {"CEP", "12-345"}}});
  fixtures::writeTable(dir.path() / "HISTOR.DBF", legacy::HISDOS::kDecl,
                       {{{"CODHIS", "1"}, {"DESCR", "A\rB"}}, {{"CODHIS", "x"}}});
  fixtures::writeTable(dir.path() / "EMP00003" / "2008" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       {{{"DTALAN", "20081301"}, {"CTADEB", "1"}, {"CTACRE", "2"}, {"VALOR", "-5.00"}},
                        {{"DTALAN", "20080101"}, {"CODHIS", "123456"}, {"VALOR", "1000000000.00"}},
                        {{"DTALAN", "20080102"}, {"VALOR", "1,5"}}});
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::RunResult run;
  {
    generator::GenerationSession session(dir.root(), display, errors);
    ASSERT_TRUE(session.open());
    run = session.run();
  }
  ASSERT_EQ(run.status, generator::RunResult::Status::Success);
  const Reconciliation r = reconcileTree(dir);

  std::multiset<std::string> logged, reported;
  for (const std::string& line : display.log)
    if (line.rfind("Aviso: ", 0) == 0 && line.find(" aviso(s) durante a geração.") == std::string::npos)
      logged.insert(line);
  legacy::LossCount losses;
  std::int64_t total = 0;
  const auto add = [&](const reconcile::Warnings& w) {
    total += w.total();
    for (const legacy::Finding& f : w.findings) {
      reported.insert(std::string(legacy::cutUtf8(legacy::visibleText("Aviso: " + legacy::describe(f)),
                                                  generator::kLogLineLength)));
      losses.add(f);
    }
  };
  add(r.generalWarnings);
  for (const auto& [code, c] : r.companies) add(c.warnings);
  EXPECT_EQ(reported, logged);
  EXPECT_EQ(total, run.warnings);
  EXPECT_EQ(losses, run.losses);
  EXPECT_EQ(r.losses(), run.losses.total());
  EXPECT_GE(run.losses.total(), 6);
  // The companies as the run writes them: -7 and 123456 without their tables, 3 once.
  EXPECT_EQ(r.companies.size(), 3u);
  EXPECT_EQ(r.companies.at("00003").companyLines.legacy, 1);
  EXPECT_TRUE(r.allMatch()) << ::testing::PrintToString(differences(r)) << ::testing::PrintToString(lineDifferences(r));
}

// A code given twice reads the same journal twice; the warning of its header is given once, as
// the run gives it, also when the register is long enough to be read by several readers at once.
TEST(ReconcileWarnings, AHeaderWarningOfACodeGivenTwiceIsGivenOnce) {
  TempDir dir;
  std::vector<fixtures::Row> companies;
  for (int code = 1; code <= 11; ++code) companies.push_back({{"CODEMP", std::to_string(code)}});
  companies.push_back({{"CODEMP", "1"}, {"RAZAO", "REPETIDA"}});  // last, far from the first
  fixtures::writeTable(dir.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl, companies);
  const fs::path journal = dir.path() / "EMP00001" / "2009" / "DIARIO.DBF";
  fixtures::writeTable(journal, legacy::DIADOS::kDecl,
                       {{{"DTALAN", "20090105"}, {"CTADEB", "1"}, {"CTACRE", "2"}, {"VALOR", "1.00"}}});
  fixtures::writeFile(journal, fixtures::readFile(journal) + "junk");  // more bytes than its records
  const Reconciliation r = reconcileTree(dir);
  const reconcile::CompanyFigures& c1 = r.companies.at("00001");
  const std::vector<legacy::Finding>& findings = c1.warnings.findings;
  // The repeated code, and the journal's header.
  EXPECT_EQ(c1.warnings.total(), 2);
  EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                          [](const legacy::Finding& f) { return f.file.find("DIARIO.DBF") != std::string::npos; }),
            1);
  EXPECT_EQ(c1.years.at(2009).entries.legacy, 1);  // one company: its journal read once
}

// An account code with a line break in it is written with a space there; both sides name the
// account as the line does.
TEST(ReconcileWarnings, AnAccountWithALineBreakIsTheAccountTheLineNames) {
  TempDir dir;
  fixtures::writeTable(dir.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl, {{{"CODEMP", "1"}}});
  fixtures::writeTable(dir.path() / "EMP00001" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       {{{"DTALAN", "20090105"}, {"CTADEB", "111\r0100"}, {"CTACRE", "2110100\n"}, {"VALOR", "1.00"}}});
  ASSERT_TRUE(generate(dir));
  const Reconciliation r = reconcileTree(dir);
  EXPECT_TRUE(r.allMatch()) << ::testing::PrintToString(differences(r));
  const reconcile::YearFigures& y = r.companies.at("00001").years.at(2009);
  EXPECT_EQ(y.accounts.count("111 0100"), 1u);
  EXPECT_EQ(y.accounts.count("2110100"), 1u);
}

// Whatever the tree, a run's own CTB.TXT reconciles with its tables with no difference.
TEST(ReconcileProperty, GeneratedTreesReconcileWithTheirOwnFile) {
  // Register sizes from one company (a single reader) to more than the readers that share them.
  const std::vector<std::pair<std::uint64_t, int>> trees = {{1, 0}, {7, 1}, {42, 3}, {1234, 45}};
  for (const auto& [seed, companies] : trees) {
    SCOPED_TRACE(seed);
    TempDir dir;
    bench::TreeOptions options;
    options.seed = seed;
    options.companies = companies;
    options.journalLines = 1500 + seed % 1000;
    const bench::TreeSummary summary = bench::makeLegacyTree(dir.path(), options);
    ASSERT_TRUE(generate(dir));
    const Reconciliation r = reconcileTree(dir);
    EXPECT_TRUE(r.allMatch()) << ::testing::PrintToString(differences(r));
    EXPECT_EQ(static_cast<std::uint64_t>(r.totalEntries().file), summary.journalLines);
    EXPECT_EQ(static_cast<std::uint64_t>(r.fileLines), summary.expectedLines);
    EXPECT_EQ(static_cast<int>(r.companies.size()), summary.companies);
  }
}

// Trees with what the run cannot write as it stands (negatives, overflows, codes that name no
// directory, DOS letters) and the sample: in each code page, the run's own file matches every line
// and figure of its tables; what it could not write is a loss, never a difference.
TEST(ReconcileProperty, OddTreesReconcileWithTheirOwnFileInEachCodePage) {
  TempDir odd;
  fixtures::writeTable(odd.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "-3"}, {"RAZAO", "NEGATIVA \x87\x80"}},
                        {{"CODEMP", "4"}, {"RAZAO", "S\x84O JO\x83O"}, {"PLANO", "I"}, {"REPRES", "ANT\x99NIO"},
                         {"CEP", "-12345"}},
                        {{"CODEMP", "4"}, {"RAZAO", "REPETIDA"}, {"DTAREG", "20100230"}}});
  fixtures::writeTable(odd.path() / "HISTOR.DBF", legacy::HISDOS::kDecl,
                       {{{"CODHIS", "-2"}, {"DESCR", "D\x82" "BITO"}}, {{"CODHIS", "1234567"}, {"DESCR", "GRANDE"}}});
  fixtures::writeTable(odd.path() / "EMP00004" / "PLCONTAS.DBF", legacy::PLCDOS::kDecl,
                       {{{"CODCTA", " 1110100"}, {"DESCR", "CAIXA \x87"}, {"CODRED", "-5"}}});
  fixtures::writeTable(odd.path() / "EMP00004" / "2005" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       {{{"DTALAN", "20050101"}, {"CTADEB", "1"}, {"CTACRE", "2"}, {"VALOR", "-12.34"}, {"LOTE", "7"}},
                        {{"DTALAN", "20050102"}, {"CTADEB", "1"}, {"CTACRE", "2"}, {"VALOR", "99999999999.99"}},
                        {{"DTALAN", "20000229"}, {"CTADEB", "2"}, {"CTACRE", "1"}, {"VALOR", "0.29"}, {"CODHIS", "-9"},
                         {"COMPLE", "A\x87\x83O"}}});
  TempDir sample;
  fs::copy("samples/legacy", sample.path(), fs::copy_options::recursive);
  for (const TempDir* dir : {&odd, &sample}) {
    for (const legacy::Codepage cp : {legacy::Codepage::None, legacy::Codepage::Cp850, legacy::Codepage::Cp437}) {
      SCOPED_TRACE(dir->root() + " " + std::string(legacy::codepageName(cp)));
      fixtures::RecordingDisplay display;
      fixtures::RecordingErrors errors;
      generator::RunResult run;
      {
        generator::GenerationSession session(dir->root(), display, errors, generator::RunOptions{cp});
        ASSERT_TRUE(session.open());
        run = session.run();
      }
      ASSERT_EQ(run.status, generator::RunResult::Status::Success);
      const Reconciliation r = reconcile::reconcileDirectory(dir->root(), cp);
      EXPECT_TRUE(r.allMatch()) << ::testing::PrintToString(differences(r))
                                << ::testing::PrintToString(lineDifferences(r)) << r.invalidLines;
      EXPECT_EQ(r.losses(), run.losses.total());
      EXPECT_EQ(static_cast<std::int64_t>(run.lines), r.fileLines);
      if (dir == &odd) {
        EXPECT_GE(r.losses(), 5);
      }
    }
    // Read in another code page than the run's, the texts differ, named line by line.
    if (dir == &odd) {
      const Reconciliation other = reconcile::reconcileDirectory(dir->root(), legacy::Codepage::None);
      EXPECT_FALSE(other.allMatch());
      EXPECT_FALSE(other.lineDifferences.empty());
    }
  }
}

// Each kind of difference as one sentence, the same on the console and in both reports: the line
// of CTB.TXT, the record type and company, the field by the layout's name, the table and record.
TEST(ReconcileFormat, EachDifferenceAsTheAccountantReadsIt) {
  using K = reconcile::LineDifference::Kind;
  const auto make = [](K kind, std::uint64_t line, std::uint64_t count) {
    reconcile::LineDifference d;
    d.kind = kind;
    d.line = line;
    d.count = count;
    d.type = "550";
    d.company = "00012";
    d.source = "EMP00012/2009/DIARIO.DBF";
    d.record = 7;
    return d;
  };
  reconcile::LineDifference field = make(K::Field, 151, 1);
  field.field = "VALOR";
  field.first = 114;
  field.last = 124;
  field.fileValue = "-147,42";
  field.tablesValue = "147,42";
  reconcile::LineDifference missing = make(K::Missing, 151, 1);
  missing.tablesValue = "55001/02/2009";
  reconcile::LineDifference extra = make(K::Extra, 151, 3);
  extra.source.clear();
  reconcile::LineDifference caused = make(K::Missing, 151, 2);
  caused.cause = "a tabela EMP00012/2009/DIARIO.DBF foi alterada depois da geração, em 18/12/2026 21:05:03";
  reconcile::LineDifference moved = make(K::Misplaced, 151, 1);
  moved.otherLine = 90;
  reconcile::LineDifference swapped = make(K::Swapped, 151, 1);
  swapped.otherLine = 152;
  const std::vector<std::pair<reconcile::LineDifference, std::string>> cases = {
      {field, "Linha 151, registro 550 da empresa 00012, campo VALOR (colunas 114-124): \"-147,42\" no CTB.TXT, "
              "\"147,42\" nas tabelas [EMP00012/2009/DIARIO.DBF, registro 7]"},
      {missing, "Falta uma linha do registro 550 da empresa 00012 antes da linha 151 do CTB.TXT (\"55001/02/2009\") "
                "[EMP00012/2009/DIARIO.DBF, registro 7]"},
      {caused, "Faltam 2 linhas do registro 550 da empresa 00012 antes da linha 151 do CTB.TXT "
               "[EMP00012/2009/DIARIO.DBF, registro 7 a 8]; a tabela EMP00012/2009/DIARIO.DBF foi alterada depois "
               "da geração, em 18/12/2026 21:05:03"},
      {extra, "Linhas 151 a 153, registro 550 da empresa 00012: a mais no CTB.TXT, as tabelas não as dão"},
      {make(K::Duplicated, 151, 1),
       "Linha 151, registro 550 da empresa 00012: repete a linha anterior [EMP00012/2009/DIARIO.DBF, registro 7]"},
      {moved, "Linha 151, registro 550 da empresa 00012: movida; as tabelas a dão antes da linha 90 "
              "[EMP00012/2009/DIARIO.DBF, registro 7]"},
      {swapped, "Linhas 151 e 152, registro 550 da empresa 00012: trocadas entre si; as tabelas dão uma no lugar "
                "da outra [EMP00012/2009/DIARIO.DBF, registro 7]"},
  };
  for (const auto& [d, text] : cases) {
    EXPECT_EQ(reconcile::differenceLine(d), text);
    Reconciliation r;
    r.lineDifferences = {d};
    const std::vector<std::string> console = reconcile::differenceLines(r);
    EXPECT_NE(std::find(console.begin(), console.end(), text), console.end());
    // As each file quotes a quote.
    const auto quoted = [&](std::string_view quote) {
      std::string s;
      for (char ch : text) s += ch == '"' ? std::string(quote) : std::string(1, ch);
      return s;
    };
    EXPECT_NE(reconcile::htmlReport(r).find(quoted("&quot;")), std::string::npos) << text;
    EXPECT_NE(reconcile::csvReport(r).find(quoted("\"\"")), std::string::npos) << text;
  }
}

// The head of the report names each file read with its size, time and SHA-256, as sha256sum and
// the file system give them.
TEST(ReconcileReport, TheHeadFingerprintsEveryFileRead) {
  TempDir dir;
  copyReference(dir);
  const Reconciliation r = reconcileTree(dir);
  ASSERT_FALSE(r.files.empty());
  EXPECT_EQ(r.files[0].name, "CTB.TXT");
  EXPECT_EQ(r.files[0].size, static_cast<std::int64_t>(fs::file_size(dir.path() / "CTB.TXT")));
  EXPECT_FALSE(r.files[0].modified.empty());
  std::set<std::string> names;
  for (const reconcile::FileFacts& f : r.files) {
    names.insert(f.name);
    EXPECT_EQ(f.sha256.size(), 64u) << f.name << f.error;
    EXPECT_EQ(f.size, static_cast<std::int64_t>(fs::file_size(dir.path() / f.name))) << f.name;
  }
  EXPECT_EQ(names.size(), r.files.size());  // each once, however often read
  for (std::string table : {"HISTOR.DBF", "PLCONTAS.DBF", "LANPAD.DBF", "EMPRESAS.DBF", "EMP00050/PLCONTAS.DBF",
                            "EMP00020/2009/DIARIO.DBF"}) {
    std::replace(table.begin(), table.end(), '/', legacy::kPathSeparator);
    EXPECT_EQ(names.count(table), 1u) << table;
  }
  EXPECT_FALSE(r.checkedAt.empty());
  EXPECT_EQ(r.programVersion.rfind("ctbgen ", 0), 0u);
  const std::string html = reconcile::htmlReport(r), csv = reconcile::csvReport(r);
  for (const reconcile::FileFacts& f : r.files) {
    EXPECT_NE(html.find(f.sha256), std::string::npos) << f.name;
    EXPECT_NE(csv.find("cabeçalho;Arquivo;" + f.name + ";" + std::to_string(f.size) + ";" + f.modified + ";" + f.sha256),
              std::string::npos)
        << f.name;
  }
#ifndef _WIN32
  if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "sha256sum is not installed";
  const fs::path out = dir.path() / "sum.txt";
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && sha256sum CTB.TXT EMP00020/2009/DIARIO.DBF >sum.txt").c_str()), 0);
  const std::string sums = fixtures::readFile(out);
  for (const reconcile::FileFacts& f : r.files) {
    if (f.name == "CTB.TXT" || f.name == "EMP00020/2009/DIARIO.DBF") {
      EXPECT_NE(sums.find(f.sha256 + "  " + f.name), std::string::npos) << sums;
    }
  }
#endif
}

// Without fingerprints, the head names the same files with their sizes and times, and says of each
// that its SHA-256 was not computed; the check itself sees the same lines and finds the same.
TEST(ReconcileReport, WithoutFingerprintsTheHeadSaysSoAndTheCheckIsTheSame) {
  TempDir dir;
  copyReference(dir);
  std::string file = fixtures::readFile(dir.path() / "CTB.TXT");
  const std::size_t entry = file.find("\r\n550");
  ASSERT_NE(entry, std::string::npos);
  file[entry + 2 + 135] = file[entry + 2 + 135] == 'Z' ? 'Y' : 'Z';  // DOCUM of the first 550 line
  fixtures::writeFile(dir.path() / "CTB.TXT", file);
  const Reconciliation hashed = reconcileTree(dir);
  const Reconciliation r =
      reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None, legacy::systemFileIo(), false);
  ASSERT_EQ(r.files.size(), hashed.files.size());
  for (std::size_t k = 0; k < r.files.size(); ++k) {
    const reconcile::FileFacts& f = r.files[k];
    EXPECT_EQ(f.name, hashed.files[k].name);
    EXPECT_EQ(f.size, hashed.files[k].size) << f.name;
    EXPECT_EQ(f.modified, hashed.files[k].modified) << f.name;
    EXPECT_EQ(f.sha256, "") << f.name;
    EXPECT_EQ(f.error, reconcile::kNotFingerprinted) << f.name;
  }
  EXPECT_EQ(r.fileLines, hashed.fileLines);
  EXPECT_EQ(differences(r), differences(hashed));
  ASSERT_EQ(lineDifferences(hashed).size(), 1u);
  EXPECT_EQ(lineDifferences(r), lineDifferences(hashed));
  EXPECT_NE(reconcile::csvReport(r).find(std::string("cabeçalho;Arquivo;CTB.TXT;") + std::to_string(r.files[0].size) +
                                         ";" + r.files[0].modified + ";" + reconcile::kNotFingerprinted),
            std::string::npos);
}

// Every list is whole in the spreadsheet; the HTML shows the first entries of a long one and says
// how many more there are and where. An unreadable 550 line is still a 550 line.
TEST(ReconcileReport, NothingIsCutOrHidden) {
  TempDir probe;
  copyReference(probe);
  const std::string original = fixtures::readFile(probe.path() / "CTB.TXT");
  std::size_t entries = 0;
  const Reconciliation r = reconcileAltered(original, [&](std::string& f) {
    for (std::size_t at = 0; at < f.size(); at += kLine) {
      if (f.compare(at, 3, "550") != 0) continue;
      if (++entries <= 250) f[at + 135] = f[at + 135] == 'Z' ? 'Y' : 'Z';  // DOCUM
      if (entries == 300) f.replace(at + 3, 10, "99/99/9999");          // a date that is none
    }
  });
  EXPECT_EQ(r.lineDifferences.size(), 251u);
  EXPECT_EQ(r.totalEntries().file, static_cast<std::int64_t>(entries));
  EXPECT_EQ(r.totalEntries().legacy, static_cast<std::int64_t>(entries));
  const std::string html = reconcile::htmlReport(r), csv = reconcile::csvReport(r);
  EXPECT_NE(html.find("<b>E mais 51</b>, que não cabem aqui: a lista inteira está em CONFERENCIA.csv, seção "
                      "\"diferenças\"."),
            std::string::npos);
  std::size_t rows = 0;
  for (std::size_t at = csv.find("\ndiferenças;"); at != std::string::npos; at = csv.find("\ndiferenças;", at + 1)) ++rows;
  EXPECT_EQ(rows, 251u + 1);
  EXPECT_GE(reconcile::differenceLines(r).size(), 251u);
}

// Texts from the tables that a spreadsheet would take for a formula are cells of text; a blank
// account has one name everywhere; a leading blank of a code stays visible.
TEST(ReconcileReport, TableTextsAreTextEverywhere) {
  TempDir dir;
  fixtures::writeTable(dir.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "1"}, {"RAZAO", "=HYPERLINK(\"http://x\")"}},
                        {{"CODEMP", "2"}, {"RAZAO", "+cmd|' /C calc'!A0"}}});
  fixtures::writeTable(dir.path() / "EMP00001" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       {{{"DTALAN", "20090105"}, {"CTADEB", " 1110100"}, {"CTACRE", ""}, {"VALOR", "1.00"}},
                        {{"DTALAN", "20090106"}, {"CTADEB", "@SUM(A1)"}, {"CTACRE", "-1"}, {"VALOR", "2.00"}}});
  ASSERT_TRUE(generate(dir));
  const Reconciliation r = reconcileTree(dir);
  ASSERT_TRUE(r.allMatch());
  const std::string csv = reconcile::csvReport(r), html = reconcile::htmlReport(r);
  EXPECT_NE(csv.find(";\"'=HYPERLINK(\"\"http://x\"\")\";"), std::string::npos) << csv;
  EXPECT_NE(csv.find(";'+cmd|' /C calc'!A0;"), std::string::npos);
  EXPECT_NE(csv.find(";'@SUM(A1);"), std::string::npos);
  EXPECT_NE(csv.find(";'-1;"), std::string::npos);
  EXPECT_EQ(csv.find(";=HYPERLINK"), std::string::npos);
  EXPECT_EQ(csv.find(";+cmd"), std::string::npos);
  // The amounts of the same rows are numbers, negative ones too.
  EXPECT_NE(csv.find(";2009;(em branco);0,00;0,00;1,00;1,00;-1,00;-1,00;confere\r\n"), std::string::npos) << csv;
  EXPECT_NE(html.find("<td class=\"t code\">(em branco)</td>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"t code\"> 1110100</td>"), std::string::npos);
  EXPECT_NE(html.find("white-space: pre"), std::string::npos);
}

TEST(ReconcileReport, CsvAndHtmlOfTheReference) {
  TempDir dir;
  copyReference(dir);
  const Reconciliation r = reconcileTree(dir);

  const std::string csv = reconcile::csvReport(r);
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF" "cabeçalho;", 0), 0u);
  std::size_t rows = 0;
  for (const auto& [code, c] : r.companies)
    for (const auto& [year, y] : c.years) rows += y.accounts.size();
  std::size_t accountRows = 0;
  for (std::size_t at = csv.find("\ncontas;"); at != std::string::npos; at = csv.find("\ncontas;", at + 1)) ++accountRows;
  EXPECT_EQ(accountRows, rows + 1);  // and the section's heading
  EXPECT_NE(csv.find("\r\ncontas;00027;DIAS & ALVES S/A;2007;11101002;9754,76;9754,76;4377,07;4377,07;5377,69;5377,69;confere\r\n"),
            std::string::npos);
  EXPECT_EQ(csvRowsMarked(csv, "contas"), 0u);

  const std::string html = reconcile::htmlReport(r);
  EXPECT_NE(html.find("size: A4"), std::string::npos);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("Tudo confere"), std::string::npos);
  // Self-contained: no script, no style sheet, image or font from elsewhere.
  for (const char* outside : {"<script", "<link", "src=", "url(", "@import", "href=\"http"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

// The report names the code page its texts were read in, and says at its head when the texts look
// to be in another one.
TEST(ReconcileReport, CodepageUsedAndTheOneTheTextsShow) {
  TempDir dir;
  fixtures::writePortugueseTree(dir.path(), legacy::Codepage::Cp850);
  const struct {
    legacy::Codepage used;
    const char* named;
    bool note;
  } cases[] = {{legacy::Codepage::Cp850, "cp850", false},
               {legacy::Codepage::None, "nenhuma (Windows-1252, bytes como estão)", true},
               {legacy::Codepage::Cp860, "cp860", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const Reconciliation r = reconcile::reconcileDirectory(dir.root(), c.used);
    EXPECT_EQ(r.codepage.page, c.used);
    const std::string html = reconcile::htmlReport(r);
    EXPECT_NE(html.find("Página de código</th><td class=\"t\">" + std::string(c.named) + "</td>"), std::string::npos);
    // What the texts show, with its certainty and evidence, whatever page was used.
    EXPECT_NE(html.find("Página dos textos</th><td class=\"t\">cp850 (certeza alta, pelos textos: "), std::string::npos);
    const std::size_t note = html.find("mas parecem estar em cp850");
    EXPECT_EQ(note != std::string::npos, c.note) << r.codepageNote;
    if (c.note) {
      EXPECT_LT(note, html.find("<h2>Resumo</h2>")) << "at the head";
    }
  }
}

}  // namespace

#ifndef _WIN32
// The report as the accountant opens it: a real browser, headless, loads it without network.
TEST(ReconcileBrowser, TheReportLoadsInAHeadlessBrowser) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
  TempDir dir;
  copyReference(dir);
  const reconcile::ConferenciaResult files = reconcile::writeConferencia(dir.root(), legacy::Codepage::None);
  const Reconciliation r = reconcileTree(dir);
  ASSERT_TRUE(files.written) << files.error.text;
  EXPECT_TRUE(files.allMatch);
  TempDir profile;
  const std::string browser = std::string("chromium --headless --disable-gpu --no-first-run "
                                          "--disable-background-networking --disable-component-update --disable-sync ") +
                              (geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" + profile.path().string() +
                              "' ";
  const fs::path dom = dir.path() / "dom.html", shot = dir.path() / "shot.png";
  const std::string url = "'file://" + files.htmlPath + "'";
  ASSERT_EQ(std::system((browser + "--dump-dom " + url + " >'" + dom.string() + "' 2>/dev/null").c_str()), 0);
  const std::string loaded = fixtures::readFile(dom);
  EXPECT_NE(loaded.find("<h1>Conferência da migração</h1>"), std::string::npos);
  // Every company's section came through the parser.
  for (const auto& code : {"00020", "00021", "00027", "00050"})
    EXPECT_NE(loaded.find(std::string("<section class=\"company\" id=\"emp") + code + "\">"), std::string::npos);
  ASSERT_EQ(std::system((browser + "--hide-scrollbars --window-size=900,1270 --screenshot='" + shot.string() + "' " +
                         url + " >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::string png = fixtures::readFile(shot);
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");

  // Printed, every page is A4 (595 x 842 points) and each company starts a page of its own.
  const fs::path pdf = dir.path() / "report.pdf";
  ASSERT_EQ(std::system((browser + "--no-pdf-header-footer --print-to-pdf='" + pdf.string() + "' " + url +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::string printed = fixtures::readFile(pdf);
  std::size_t pages = 0, a4 = 0;
  for (std::size_t at = printed.find("/MediaBox"); at != std::string::npos; at = printed.find("/MediaBox", at + 1)) {
    ++pages;
    a4 += printed.compare(at, 21, "/MediaBox [0 0 594.95") == 0;
  }
  EXPECT_GE(pages, 1u + r.companies.size());
  EXPECT_EQ(a4, pages);
}
#endif
