#include "legacy/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace legacy {
namespace {

struct PathCase {
  std::string directory;
  std::string withSeparator;   // withTrailingSeparator(directory)
  std::string joined;          // joinPath(directory, "CTB.TXT")
};

TEST(Paths, TrailingSeparatorAndJoin) {
  const std::string sep(1, kPathSeparator);
  const PathCase cases[] = {
      {"", "", "CTB.TXT"},  // the current directory, never the root of the file system
      {"dados", "dados" + sep, "dados" + sep + "CTB.TXT"},
      {"dados/", "dados/", "dados/CTB.TXT"},
      {"/", "/", "/CTB.TXT"},
#ifdef _WIN32
      {"C:\\Tervik\\Ctb\\", "C:\\Tervik\\Ctb\\", "C:\\Tervik\\Ctb\\CTB.TXT"},
#else
      {"a\\", "a\\/", "a\\/CTB.TXT"},  // a backslash is part of a name here
#endif
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE("\"" + c.directory + "\"");
    EXPECT_EQ(withTrailingSeparator(c.directory), c.withSeparator);
    EXPECT_EQ(joinPath(c.directory, "CTB.TXT"), c.joined);
  }
}

TEST(Paths, TheFileNameStartsAfterTheLastSeparator) {
  EXPECT_EQ(fileNameStart("EMPRESAS.DBF"), 0u);
  EXPECT_EQ(fileNameStart("/dados/EMP00001/lanpad.dbf"), 16u);
  EXPECT_EQ(fileNameStart("/dados/"), 7u);
#ifdef _WIN32
  // Where a missing table is created depends on it: the directory found, not the drive's root.
  EXPECT_EQ(fileNameStart("C:\\Ctb\\EMP00001\\lanpad.dbf"), 16u);
  EXPECT_EQ(fileNameStart("C:\\Ctb/EMP00001\\lanpad.dbf"), 16u);
#else
  EXPECT_EQ(fileNameStart("/dados/a\\b.dbf"), 7u);
#endif
}

TEST(Paths, NamesCompareIgnoringAsciiCaseOnly) {
  EXPECT_TRUE(equalsIgnoringAsciiCase("Lanpad.Dbf", "LANPAD.DBF"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("LANPAD.DBF", "LANPAD.DB"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xC9", "\xE9"));  // É and é in Windows-1252: not ASCII
}

}  // namespace
}  // namespace legacy
