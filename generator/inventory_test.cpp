#include "generator/inventory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "legacy/tables.h"
#include "tests/support/fixtures.h"

namespace generator {
namespace {

namespace fs = std::filesystem;
using Why = legacy::Finding::JournalWhy;

struct Found {
  std::string path;  // below the root, '/'-separated
  Why why;
  std::string what;
  bool operator==(const Found&) const = default;
};
void PrintTo(const Found& f, std::ostream* os) { *os << f.path << " " << static_cast<char>(f.why) << " " << f.what; }

// Where a DIARIO.DBF stands decides whether the walk reads it: only the company directories and
// their subdirectories are looked at, and only the journal of a year 2010 to 2000 of a company
// with a live register row is read.
TEST(UnwalkedJournals, EveryJournalTheWalkDoesNotReadAndWhy) {
  fixtures::TempDir dir;
  const auto journal = [&](const std::string& relative) {
    fixtures::writeTable(dir.path() / relative, legacy::DIADOS::kDecl, {{{"DTALAN", "20090101"}}});
  };
  for (const char* read : {"EMP00001/2009/DIARIO.DBF", "EMP00001/2000/diario.dbf", "EMP00001/2010/DIARIO.DBF"})
    journal(read);
  journal("EMP00001/2011/DIARIO.DBF");
  journal("EMP00001/1999/Diario.Dbf");
  journal("EMP00001/ANTIGO/DIARIO.DBF");
  journal("EMP00001/DIARIO.DBF");
  journal("EMP00007/2009/DIARIO.DBF");  // no register row
  journal("EMP00008/2009/DIARIO.DBF");  // its register row deleted
  // Not the books: a directory that is not a company's, a subdirectory two levels down, a file of
  // that name that is not a file, other files.
  journal("OUTRO/2009/DIARIO.DBF");
  journal("EMP0001X/2009/DIARIO.DBF");
  journal("EMP00001/2009/VELHO/DIARIO.DBF");
  fs::create_directories(dir.path() / "EMP00001" / "2008" / "DIARIO.DBF");
  fixtures::writeFile(dir.path() / "EMP00001" / "LEIAME.TXT", "x");
  fixtures::writeFile(dir.path() / "DIARIO.DBF", "");

  std::set<std::string> asked;
  const auto deleted = [&](const std::string& name) {
    asked.insert(name);
    return name == "EMP00008";
  };
  std::vector<Found> found;
  for (const UnwalkedJournal& j : unwalkedJournals(legacy::systemFileIo(), dir.root(), {"EMP00001"}, deleted)) {
    found.push_back({fs::relative(fs::path(j.path), dir.path()).generic_string(), j.why, j.what});
  }
  const std::vector<Found> expected = {
      {"EMP00001/1999/Diario.Dbf", Why::OtherDirectory, "1999"},
      {"EMP00001/2011/DIARIO.DBF", Why::OtherDirectory, "2011"},
      {"EMP00001/ANTIGO/DIARIO.DBF", Why::OtherDirectory, "ANTIGO"},
      {"EMP00001/DIARIO.DBF", Why::CompanyDirectory, ""},
      {"EMP00007/2009/DIARIO.DBF", Why::NoRegisterRow, "7"},
      {"EMP00008/2009/DIARIO.DBF", Why::DeletedRow, "8"},
  };
  EXPECT_EQ(found, expected);
  EXPECT_EQ(asked, (std::set<std::string>{"EMP00007", "EMP00008"}));  // only for directories without a live row
}

#ifndef _WIN32
// On a file system that tells case apart, the walk reads the exact name; a second journal whose
// name differs only in case, and a second company directory, are not read.
TEST(UnwalkedJournals, ANameThatDiffersOnlyInCaseIsNotTheOneRead) {
  fixtures::TempDir dir;
  for (const char* path : {"EMP00001/2009/DIARIO.DBF", "EMP00001/2009/diario.dbf", "emp00001/2009/DIARIO.DBF"})
    fixtures::writeTable(dir.path() / path, legacy::DIADOS::kDecl, {});
  std::vector<std::string> found;
  for (const UnwalkedJournal& j :
       unwalkedJournals(legacy::systemFileIo(), dir.root(), {"EMP00001"}, [](const std::string&) { return false; })) {
    EXPECT_EQ(j.why, Why::CaseTwin) << j.path;
    found.push_back(fs::relative(fs::path(j.path), dir.path()).generic_string());
  }
  EXPECT_EQ(found, (std::vector<std::string>{"EMP00001/2009/diario.dbf", "emp00001/2009/DIARIO.DBF"}));
}
#endif

// What a journal not read is worth: its live records; a deleted one is no loss, and a file that
// is not a table is not the books.
TEST(UnwalkedJournals, TheFindingCountsTheLiveRecords) {
  fixtures::TempDir dir;
  std::string table = fixtures::tableImage(legacy::DIADOS::kDecl, {{{"DTALAN", "20110101"}}, {{"DTALAN", "20110102"}},
                                                                   {{"DTALAN", "20110103"}}});
  table[32 + 32 * 9 + 1 + 247] = '*';  // the second record
  fixtures::writeFile(dir.path() / "T.DBF", table);
  fixtures::writeFile(dir.path() / "NADA.DBF", "not a table");
  const auto f = unwalkedJournalFinding(legacy::systemFileIo(),
                                        {(dir.path() / "T.DBF").string(), Why::OtherDirectory, "2011"});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->counts, (std::vector<std::uint64_t>{3, 2, 1}));
  EXPECT_EQ(legacy::lossCount(*f), 2);
  EXPECT_FALSE(unwalkedJournalFinding(legacy::systemFileIo(),
                                      {(dir.path() / "NADA.DBF").string(), Why::OtherDirectory, "2011"}));
}

}  // namespace
}  // namespace generator
