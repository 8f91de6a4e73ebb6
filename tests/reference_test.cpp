// The reference legacy tree: the file and the log a run over it must produce, computed independently.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "generator/run.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReference = fs::path("tests") / "data" / "reference";

// The exit code of a command run by std::system, or -1 when it did not exit normally.
int exitCode(int status) {
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Copies the reference tree, whose files may be read-only, to a writable place.
void copyLegacy(const fixtures::TempDir& dir) {
  fs::copy(kReference / "legacy", dir.path(), fs::copy_options::recursive);
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
  }
}

// Reports the first differing line and the field (first column) where it differs.
void expectSameFile(const std::string& actual, const std::string& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t at = 0; at < expected.size(); at += 1202) {
    const std::string a = actual.substr(at, 1202), e = expected.substr(at, 1202);
    if (a != e) {
      std::size_t col = 0;
      while (a[col] == e[col]) ++col;
      FAIL() << "line " << at / 1202 + 1 << " (type " << e.substr(0, 3) << ") differs from column " << col + 1
             << ":\n  got      [" << a.substr(col, 40) << "]\n  expected [" << e.substr(col, 40) << "]";
    }
  }
}

TEST(ReferenceRun, ConsoleFrontEndReproducesFileAndLog) {
  fixtures::TempDir dir;
  copyLegacy(dir);
  const fs::path out = dir.path() / "stdout.txt";
  const std::string command = std::string("\"") + CTBGEN_EXE + "\" \"" + dir.path().string() + "\" > \"" +
                              out.string() + "\" 2> \"" + (dir.path() / "stderr.txt").string() + "\"";
#ifdef _WIN32
  // cmd.exe drops the first and the last quote of a command line that holds more than two.
  const int status = std::system(("\"" + command + "\"").c_str());
#else
  const int status = std::system(command.c_str());
#endif
  EXPECT_EQ(exitCode(status), 0) << fixtures::readFile(dir.path() / "stderr.txt");
  expectSameFile(fixtures::readFile(dir.path() / "CTB.TXT"), fixtures::readFile(kReference / "expected" / "CTB.TXT"));
  EXPECT_THAT(splitLines(fixtures::readFile(out)),
              ::testing::ElementsAreArray(splitLines(fixtures::readFile(kReference / "expected" / "log.txt"))));
  EXPECT_TRUE(fs::exists(dir.path() / "DIARIO.DBF"));
}

TEST(ReferenceRun, EngineLeavesExistingLegacyFilesUnchanged) {
  fixtures::TempDir dir;
  copyLegacy(dir);
  std::vector<std::pair<fs::path, std::string>> before;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (e.is_regular_file()) before.emplace_back(e.path(), fixtures::readFile(e.path()));
  }
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  {
    generator::GenerationSession session(dir.root(), display, errors);
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.run().status, generator::RunResult::Status::Success);
  }
  for (const auto& [path, bytes] : before) EXPECT_EQ(fixtures::readFile(path), bytes) << path;
  // Apart from the output, the one new file is the empty root journal the opening created.
  std::vector<std::string> added;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    bool known = false;
    for (const auto& [path, bytes] : before) known = known || path == e.path();
    if (!known) added.push_back(fs::relative(e.path(), dir.path()).string());
  }
  std::sort(added.begin(), added.end());
  EXPECT_THAT(added, ::testing::ElementsAre("CTB.TXT", "DIARIO.DBF"));
  EXPECT_TRUE(errors.messages.empty());
}

}  // namespace
