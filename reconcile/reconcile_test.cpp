// The reconciliation against figures computed from the reference tables by hand, a generated tree
// against its own CTB.TXT, and CTB.TXT files altered in known ways.

#include "reconcile/reconcile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/legacy_tree.h"
#include "generator/run.h"
#include "reconcile/report.h"
#include "reconcile/conferencia.h"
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

  struct Case {
    std::string name;
    std::function<void(std::string&)> alter;
    std::set<std::string> expected;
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
       {at + "amount", at + debit + "/debit", at + credit + "/credit"}},
      {"line removed", [&](std::string& f) { f.erase(target, kLine); }, entryMoved},
      {"line duplicated", [&](std::string& f) { f.insert(target, line); }, entryMoved},
      {"debit account changed", [&](std::string& f) { f.replace(target + 13, 8, "99999999"); },
       {at + debit + "/debit", at + "99999999/debit"}},
      {"history line removed", [&](std::string& f) { f.erase(first520, kLine); }, {"00027/520"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    copyReference(dir);
    std::string altered = original;
    c.alter(altered);
    fixtures::writeFile(dir.path() / "CTB.TXT", altered);
    const Reconciliation r = reconcileTree(dir);
    EXPECT_FALSE(r.allMatch());
    EXPECT_EQ(differences(r), c.expected);
    EXPECT_EQ(r.invalidLines, 0);
    // The spreadsheet marks the rows of exactly those accounts.
    std::set<std::string> accounts;
    for (const std::string& key : c.expected)
      if (std::count(key.begin(), key.end(), '/') == 3) accounts.insert(key.substr(0, key.rfind('/')));
    const std::string csv = reconcile::csvReport(r);
    std::size_t marked = 0;
    for (std::size_t at = csv.find(";diferença\r\n"); at != std::string::npos; at = csv.find(";diferença\r\n", at + 1))
      ++marked;
    EXPECT_EQ(marked, accounts.size());
  }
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
  // A code given twice is one company: written once, its journal once, and the run says so.
  const reconcile::CompanyFigures& c1 = r.companies.at("00001");
  EXPECT_EQ(c1.warnings.total(), 1);
  EXPECT_EQ(c1.warnings.other, 1);
  EXPECT_EQ(c1.companyLines.file, 1);
  EXPECT_EQ(c1.years.at(2009).entries.legacy, 1);
  EXPECT_FALSE(c1.differs());
  // The amount that did not fit cannot be read back: a difference in its year, and nowhere else.
  // Its "#" are the run's own mark, so the line is not invalid.
  EXPECT_EQ(r.invalidLines, 0);
  EXPECT_EQ(differences(r), (std::set<std::string>{"00002/2009/entries", "00002/2009/amount",
                                                   "00002/2009/11101001/debit", "00002/2009/21101001/credit"}));
  // The undated entry is kept apart from its year, on both sides alike, and counted as outside it.
  EXPECT_EQ(r.companies.at("00002").years.at(0).entries.file, 1);
  EXPECT_EQ(r.companies.at("00002").entriesOutsideTheirYear, 1);
  EXPECT_EQ(r.companies.at("00002").journalTables, (std::map<int, std::int64_t>{{2009, 4}}));
}

// A code given twice is one company, whose journal is read once; the warning of its header is
// given once, as the run gives it, also when the register is long enough for several readers.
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
  const std::vector<std::string>& messages = c1.warnings.messages;
  // The repeated code, and the journal's header.
  EXPECT_EQ(c1.warnings.total(), 2);
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) { return m.find("DIARIO.DBF") != std::string::npos; }),
            1);
  EXPECT_EQ(c1.years.at(2009).entries.legacy, 1);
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

TEST(ReconcileFormat, AmountsAsTheAccountantWritesThem) {
  const std::vector<std::pair<Cents, std::string>> cases = {
      {0, "0,00"},          {5, "0,05"},           {100, "1,00"},
      {-100, "-1,00"},      {100000, "1.000,00"},  {123456789, "1.234.567,89"},
      {-99999999999, "-999.999.999,99"},
  };
  for (const auto& [cents, text] : cases) EXPECT_EQ(reconcile::formatCents(cents), text);
}

TEST(ReconcileReport, CsvAndHtmlOfTheReference) {
  TempDir dir;
  copyReference(dir);
  const Reconciliation r = reconcileTree(dir);

  const std::string csv = reconcile::csvReport(r);
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF" "Empresa;", 0), 0u);
  std::size_t rows = 0;
  for (const auto& [code, c] : r.companies)
    for (const auto& [year, y] : c.years) rows += y.accounts.size();
  EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), rows + 1);
  EXPECT_NE(csv.find("\r\n00027;DIAS & ALVES S/A;2007;11101002;9754,76;9754,76;4377,07;4377,07;5377,69;5377,69;confere\r\n"),
            std::string::npos);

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
  } cases[] = {{legacy::Codepage::Cp850, "<b>cp850</b>", false},
               {legacy::Codepage::None, "<b>nenhuma (Windows-1252, bytes como estão)</b>", true},
               {legacy::Codepage::Cp860, "<b>cp860</b>", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const Reconciliation r = reconcile::reconcileDirectory(dir.root(), c.used);
    EXPECT_EQ(r.codepage, c.used);
    const std::string html = reconcile::htmlReport(r);
    EXPECT_NE(html.find("lidos na página de código " + std::string(c.named)), std::string::npos);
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
  ASSERT_TRUE(files.written) << files.error;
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
