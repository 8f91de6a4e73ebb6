// The hold of a run on its directory, as the run takes it: files of the user's with the names a
// lock file could have are left byte for byte as they were, and a second run is still refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/run.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

TEST(DirectoryLock, AUsersFilesAreUntouchedAndASecondRunIsRefused) {
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> users = {
      {"CTBGEN.LCK", "arquivo do usuário\r\n"}, {"ctb.lck", std::string("\x00\xff\x1a", 3)}};
  for (const auto& [name, bytes] : users) fixtures::writeFile(dir.path() / name, bytes);

  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::GenerationSession session(dir.root(), display, errors);
  ASSERT_TRUE(session.open());
  EXPECT_EQ(session.run().status, generator::RunResult::Status::Success);

  {
    // Another run holding the directory, in this process as in another one.
    legacy::FileStatus status;
    const auto other = legacy::systemFileIo().lockDirectory(dir.root(), status);
    ASSERT_TRUE(other) << status.text;
    fs::remove(dir.path() / "CTB.TXT");
    EXPECT_EQ(session.run().status, generator::RunResult::Status::Failed);
    ASSERT_FALSE(errors.messages.empty());
    EXPECT_NE(errors.messages.back().text.find("Já há uma geração em andamento"), std::string::npos)
        << errors.messages.back().text;
    EXPECT_FALSE(fs::exists(dir.path() / "CTB.TXT"));
  }
  EXPECT_EQ(session.run().status, generator::RunResult::Status::Success) << "the hold ends with its run";
  session.close();

  for (const auto& [name, bytes] : users) EXPECT_EQ(fixtures::readFile(dir.path() / name), bytes) << name;
  // Nothing but the output and the tables a run creates when they are missing.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    const bool known = name == "CTB.TXT" || name.ends_with(".DBF") ||
                       std::any_of(users.begin(), users.end(), [&](const auto& u) { return u.first == name; });
    EXPECT_TRUE(known) << name << " was left in the directory";
  }
}

}  // namespace
