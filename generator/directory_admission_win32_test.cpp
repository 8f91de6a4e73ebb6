// The admission on Windows: directories around MAX_PATH and beyond and with names outside the
// ANSI code page are admitted; names the system would read as another folder or as a device are
// refused with their reason, not as missing.

#include "generator/directory_admission.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixtures.h"
#include "tests/support/long_paths.h"

namespace generator {
namespace {

std::string windowsRoot(const fixtures::TempDir& dir) { return dir.path().string() + '\\'; }

TEST(DirectoryAdmissionOnWindows, LongAndNonAnsiDirectoriesAreAdmitted) {
  fixtures::TempDir dir;
  const std::string root = windowsRoot(dir);
  for (std::size_t length : {259u, 260u, 299u}) {
    const std::string directory = fixtures::makeDirectoryOfLength(root, length);
    const DirectoryAdmission a = admitDirectory(directory);
    EXPECT_TRUE(a.admitted()) << length << ": " << a.refusal->text;
    EXPECT_EQ(a.directory, directory);
    // Without its separator it is one character shorter and gets it back.
    EXPECT_EQ(admitDirectory(directory.substr(0, directory.size() - 1)).directory, directory);
  }
  const std::string greekAndChinese = root + "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe4\xb8\xad\xe6\x96\x87";
  fixtures::makeDirectories(greekAndChinese);
  const DirectoryAdmission a = admitDirectory(greekAndChinese);
  EXPECT_TRUE(a.admitted()) << a.refusal->text;
  EXPECT_EQ(a.directory, greekAndChinese + '\\');

  const std::string tooLong = fixtures::makeDirectoryOfLength(root, 300);
  ASSERT_FALSE(admitDirectory(tooLong).admitted());
  EXPECT_EQ(admitDirectory(tooLong).refusal->text, kDirectoryTooLongText);
}

TEST(DirectoryAdmissionOnWindows, NamesTheSystemReadsOtherwiseAreRefusedWithTheReason) {
  fixtures::TempDir dir;
  const std::string root = windowsRoot(dir);
  // Such folders can exist (made through the long path form); a path to them still names another.
  fixtures::makeDirectories(root + "dados ");
  for (const std::string& directory : {root + "dados \\", root + "dados ", root + "CON\\", root + "nul", root + "AUX"}) {
    const DirectoryAdmission a = admitDirectory(directory);
    ASSERT_FALSE(a.admitted()) << directory;
    EXPECT_NE(a.refusal->text, kDirectoryNotFoundText) << directory;
    EXPECT_EQ(a.refusal->text.find("Erro na criação"), std::string::npos);
  }
  EXPECT_NE(admitDirectory(root + "dados \\").refusal->text.find("termina com espaço"), std::string::npos);
  EXPECT_NE(admitDirectory(root + "CON\\").refusal->text.find("dispositivo"), std::string::npos);
  // The temporary folder's own clean-up goes through the short form, which cannot name it.
  fixtures::removeDirectory(root + "dados ");
}

}  // namespace
}  // namespace generator
