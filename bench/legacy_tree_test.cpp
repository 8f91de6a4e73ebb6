// The synthetic trees must be tables our driver reads like any other: the same layout as a table
// the driver creates, the same bytes for the same seed, and a run over a tree writes the lines the
// summary announces (the benchmark script relies on that count for the floor).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/legacy_tree.h"
#include "generator/run.h"
#include "legacy/dbf.h"
#include "legacy/tables.h"
#include "tests/support/fixtures.h"

namespace {

// Binary mode keeps the bytes as stored, with no newline translation. A file that cannot be opened
// gives an empty string, so comparing it with a file that has content fails.
std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DbfWriter, LaysOutATableAsTheDriverDoes) {
  fixtures::TempDir dir;
  const auto columns = legacy::LANDOS::kDecl.dbfColumns();
  // The columns are 5, 8, 8, 5 and 2 characters wide, 28 in all. Text is padded with blanks on the
  // right and numbers on the left, so 14 in the fourth column is three blanks and "14".
  const std::vector<std::string> records{
      std::string("00012") + "11101003" + "21101001" + "   14" + " 0",
      std::string("7    ") + "1110    " + "        " + "    0" + " 0",
  };
  {
    bench::DbfWriter w(dir.path() / "LANPAD.DBF", legacy::LANDOS::kDecl);
    w.begin();
    w.setText(0, "00012");
    w.setText(1, "11101003");
    w.setText(2, "21101001");
    w.setNumber(3, 14);
    w.setNumber(4, 0);
    w.end();
    // Column 2 is not set in this record. The expected eight blanks therefore also check that
    // begin() clears the record, so that "21101001" does not carry over from the first one.
    w.begin();
    w.setText(0, "7");
    w.setText(1, "1110");
    w.setNumber(3, 0);
    w.setNumber(4, 0);
    w.end();
    // finish() must come before the file is read back: it writes the end marker and puts the
    // count, 2 here, in the header, and both are compared below.
    w.finish();
  }
  const std::string ours = slurp(dir.path() / "LANPAD.DBF");
  const std::string theirs = legacy::DbfFile::image(columns, records);
  ASSERT_EQ(ours.size(), theirs.size());
  // Bytes 1-3 are the date of last update, which is not part of the layout.
  EXPECT_EQ(ours.substr(0, 1), theirs.substr(0, 1));
  // The comparison resumes at byte 4, where the dBase header holds the record count, and runs
  // through the column descriptors and records to the end marker.
  EXPECT_EQ(ours.substr(4), theirs.substr(4));
}

TEST(DbfWriter, WritesNumbersRightAlignedWithTheirDecimals) {
  fixtures::TempDir dir;
  const auto file = dir.path() / "DIARIO.DBF";
  {
    bench::DbfWriter w(file, legacy::DIADOS::kDecl);
    w.begin();
    w.setDate(0, 2009, 3, 7);
    // With two decimals 123456 stands for 1234.56, stored as eight blanks and seven characters to
    // fill the width of 15. Reading it back at two decimals must give the magnitude 123456 again.
    w.setNumber(6, 123456);  // VALOR N 15,2
    w.setNumber(7, 0);
    w.end();
    w.begin();
    // This is -0.05, whose integer part is zero, so the sign has to be written on its own account.
    // The date is left blank and must read back as empty.
    w.setNumber(6, -5);
    w.end();
    w.finish();
  }
  legacy::Table<legacy::DIADOS> table(legacy::systemFileIo());
  fixtures::RecordingErrors errors;
  fixtures::RecordingWarnings warnings;
  table.setWarningReporter(&warnings);
  table.bind(file.string());
  ASSERT_TRUE(table.open(errors));
  EXPECT_EQ(table.count(), 2);
  table.streamOn();
  table.clear();
  table.rewind();
  // row() holds a record only after next() has returned true, so each call is asserted before the
  // fields are looked at.
  ASSERT_TRUE(table.next());
  EXPECT_EQ(table.row().DTALAN, (legacy::Date{2009, 3, 7}));
  EXPECT_EQ(table.row().VALOR.rounded(2).magnitude, 123456u);
  ASSERT_TRUE(table.next());
  EXPECT_TRUE(table.row().DTALAN.empty());
  EXPECT_TRUE(table.row().VALOR.rounded(2).negative);
  EXPECT_EQ(table.row().VALOR.rounded(2).magnitude, 5u);
  EXPECT_FALSE(table.next());
  table.close();
  // The columns left blank in the second record must not raise a finding either.
  EXPECT_TRUE(warnings.messages.empty());
  EXPECT_TRUE(errors.messages.empty());
}

TEST(LegacyTree, IsTheSameForTheSameSeed) {
  fixtures::TempDir a, b;
  bench::TreeOptions options;
  options.seed = 42;
  options.journalLines = 3000;
  const auto sa = bench::makeLegacyTree(a.path(), options);
  const auto sb = bench::makeLegacyTree(b.path(), options);
  EXPECT_EQ(sa.expectedLines, sb.expectedLines);
  EXPECT_EQ(sa.dbfBytes, sb.dbfBytes);
  EXPECT_EQ(sa.journalLines, 3000u);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(a.path())) {
    if (!entry.is_regular_file()) continue;
    // Each file is looked up in the second tree under the same relative path. One that is missing
    // there reads as empty and shows up as a difference.
    const auto other = b.path() / std::filesystem::relative(entry.path(), a.path());
    EXPECT_EQ(slurp(entry.path()), slurp(other)) << entry.path();
  }
}

TEST(LegacyTree, ARunWritesTheLinesTheSummaryAnnounces) {
  fixtures::TempDir dir;
  bench::TreeOptions options;
  options.seed = 5;
  options.journalLines = 2000;
  options.companies = 8;
  const auto summary = bench::makeLegacyTree(dir.path(), options);
  EXPECT_EQ(summary.companies, 8);

  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::GenerationSession session(dir.root(), display, errors);
  ASSERT_TRUE(session.open());
  const auto result = session.run();
  session.close();
  EXPECT_EQ(result.status, generator::RunResult::Status::Success);
  // Success is not enough: the generated data must also be clean enough to raise no warning.
  EXPECT_EQ(result.warnings, 0);
  EXPECT_TRUE(errors.messages.empty());
  const auto size = std::filesystem::file_size(dir.path() / "CTB.TXT");
  // A line takes 1202 bytes, its 1200 columns and two more for the line end, so 100 lines would
  // make 120,200 bytes. The size checks the file itself, and the next check the count the session
  // reports.
  EXPECT_EQ(size, summary.expectedLines * 1202);
  EXPECT_EQ(static_cast<std::uint64_t>(result.lines), summary.expectedLines);
}

}  // namespace
