// The lists that grow with CTB.TXT: the console and the HTML list the first entries, up to the
// bound given, with the exact counts; the spreadsheet lists every one, the same whether the lists
// stayed in memory or went to files of their own beside the reports, which are gone afterwards;
// and a list that cannot be kept is a report not written, never a shorter list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "reconcile/conferencia.h"
#include "reconcile/reconcile.h"
#include "reconcile/report.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;
using reconcile::Reconciliation;

constexpr std::size_t kLine = 1202;  // 1200 columns and CR LF

// The reference tree with changed, invalid, missing and moved lines in its CTB.TXT: a few dozen differences
// (a moved line and a missing one among them, which the check pairs only at the end) and 8
// invalid lines.
void alteredReference(const TempDir& dir) {
  fs::copy("tests/data/reference/legacy", dir.path(), fs::copy_options::recursive);
  std::string f = fixtures::readFile("tests/data/reference/expected/CTB.TXT");
  std::size_t entries = 0;
  std::vector<std::size_t> at550;
  for (std::size_t at = 0; at < f.size(); at += kLine)
    if (f.compare(at, 3, "550") == 0) at550.push_back(at);
  for (const std::size_t at : at550) {
    ++entries;
    if (entries % 10 == 0 && entries <= 150) f[at + 135] = f[at + 135] == 'Z' ? 'Y' : 'Z';  // DOCUM
    if (entries % 50 == 0) f[at + 124] = f[at + 124] == '9' ? '8' : '9';  // the second amount: invalid
  }
  const std::string moved = f.substr(at550[3], kLine);
  f.erase(at550[3], kLine);
  f += moved;                     // the fourth entry moved to the end
  f.erase(at550[100], kLine);     // one missing
  f.replace(0, 3, "07X");         // an invalid first line
  fixtures::writeFile(dir.path() / "CTB.TXT", f);
}

std::vector<std::string> sentences(const std::vector<reconcile::LineDifference>& list) {
  std::vector<std::string> out;
  for (const reconcile::LineDifference& d : list) out.push_back(reconcile::differenceLine(d));
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> ownFiles(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("CONFERENCIA", 0) == 0) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(LongLists, TheReportsListTheFirstEntriesAndTheSpreadsheetEveryOne) {
  TempDir dir;
  alteredReference(dir);
  const Reconciliation whole = reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None);
  ASSERT_GE(whole.lineDifferences.size(), 20u);
  ASSERT_EQ(whole.invalidSamples.size(), 8u) << ::testing::PrintToString(whole.invalidSamples);
  bool moved = false;
  for (const reconcile::LineDifference& d : whole.lineDifferences)
    moved = moved || d.kind == reconcile::LineDifference::Kind::Misplaced;
  ASSERT_TRUE(moved);

  // A sample of 3, and a few hundred bytes of each list in memory: the rest go to files.
  reconcile::ListBounds bounds;
  bounds.sample = 3;
  bounds.memoryBytes = 300;
  bounds.io = &legacy::systemFileIo();
  bounds.directory = dir.root();
  std::optional<Reconciliation> kept = reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None,
                                                                      legacy::systemFileIo(), true, bounds);
  Reconciliation& r = *kept;
  r.checkedAt = whole.checkedAt;
  EXPECT_EQ(ownFiles(dir), (std::vector<std::string>{"CONFERENCIA.csv.diferencas.tmp", "CONFERENCIA.csv.invalidas.tmp"}))
      << "the lists outgrew memory";

  // The counts are the whole lists'; the first entries are the whole lists' first ones.
  const std::int64_t total = static_cast<std::int64_t>(whole.lineDifferences.size());
  EXPECT_EQ(r.differenceCount(), total);
  EXPECT_EQ(r.linesThatDiffer(), whole.linesThatDiffer());
  EXPECT_EQ(r.invalidLines, 8);
  EXPECT_EQ(r.invalidCount(), 8);
  std::vector<std::string> first = sentences(whole.lineDifferences);
  first.resize(3);
  EXPECT_EQ(sentences(r.lineDifferences), first);
  EXPECT_EQ(r.invalidSamples, std::vector<std::string>(whole.invalidSamples.begin(), whole.invalidSamples.begin() + 3));
  for (const auto& [code, c] : whole.companies) EXPECT_EQ(r.companies.at(code).lineDifferences, c.lineDifferences) << code;
  EXPECT_EQ(reconcile::verdict(r), reconcile::verdict(whole));

  // The spreadsheet is the same, byte for byte, with every entry.
  const std::string csv = reconcile::csvReport(r);
  EXPECT_EQ(csv, reconcile::csvReport(whole));
  EXPECT_EQ(occurrences(csv, "\ndiferenças;"), static_cast<std::size_t>(total) + 1);
  EXPECT_EQ(occurrences(csv, "\nlinhas inválidas;"), 8u + 1);

  // The HTML and the console list 3 of each, and say how many there are and where the rest are.
  const std::string html = reconcile::htmlReport(r);
  EXPECT_NE(html.find("<b>E mais " + std::to_string(total - 3) + "</b>, que não cabem aqui: a lista inteira está em "
                      "CONFERENCIA.csv, seção \"diferenças\"."),
            std::string::npos);
  EXPECT_NE(html.find("<b>E mais 5</b>, que não cabem aqui: a lista inteira está em CONFERENCIA.csv, seção "
                      "\"linhas inválidas\"."),
            std::string::npos);
  const std::vector<std::string> console = reconcile::differenceLines(r);
  std::size_t listed = 0;
  for (const std::string& line : console) listed += line.find("Linha") == 0 || line.find("CTB.TXT, ") == 0;
  EXPECT_EQ(listed, 3u + 3u);
  const auto says = [&](const std::string& line) {
    return std::find(console.begin(), console.end(), line) != console.end();
  };
  EXPECT_TRUE(says("Listadas aqui 3 de " + std::to_string(total) +
                   " diferenças de linha; a lista inteira está em CONFERENCIA.csv, seção \"diferenças\""));
  EXPECT_TRUE(says("Listadas aqui 3 de 8 linhas inválidas; a lista inteira está em CONFERENCIA.csv, seção "
                   "\"linhas inválidas\""));
  // Within the bound, the console is the same as ever: no such line.
  for (const std::string& line : reconcile::differenceLines(whole)) EXPECT_EQ(line.find("Listadas aqui"), std::string::npos) << line;

  // The reports written, the lists' files go with the reconciliation.
  const reconcile::ConferenciaResult files = reconcile::writeReportFiles(r);
  ASSERT_TRUE(files.written) << files.error.text;
  EXPECT_EQ(fixtures::readFile(dir.path() / "CONFERENCIA.csv"), csv);
  kept.reset();
  EXPECT_EQ(ownFiles(dir), (std::vector<std::string>{"CONFERENCIA.csv", "CONFERENCIA.html"}));
}

// A disk that fills up while the lists go to their files: the reports are not written, the
// failure names the file and the system's reason, and no file of the reconciliation is left.
TEST(LongLists, AListThatCannotBeKeptIsAReportNotWritten) {
  TempDir dir;
  alteredReference(dir);
  testkit::FaultyFileIo io(legacy::systemFileIo());
  io.capacity = 100;
  reconcile::ListBounds bounds;
  bounds.memoryBytes = 300;
  bounds.io = &io;
  bounds.directory = dir.root();
  {
    const Reconciliation r = reconcile::reconcileDirectory(dir.root(), legacy::Codepage::None, io, true, bounds);
    const reconcile::ConferenciaResult files = reconcile::writeReportFiles(r, {}, io);
    EXPECT_FALSE(files.written);
    EXPECT_EQ(files.error.code, ENOSPC);
    EXPECT_NE(files.error.text.find(dir.root() + "CONFERENCIA.csv.diferencas.tmp: " + legacy::describeErrno(ENOSPC)),
              std::string::npos)
        << files.error.text;
  }
  EXPECT_EQ(ownFiles(dir), std::vector<std::string>{});
}

}  // namespace
