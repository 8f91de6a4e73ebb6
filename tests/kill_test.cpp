// ctbgen killed with SIGKILL at a dozen moments of a run: whatever the moment, CTB.TXT holds
// whole lines, each the line a clean run writes at that place (the last one possibly cut where
// the kernel stopped its write, at a page boundary), and no legacy file changed.
// The moments are points in the growth of CTB.TXT, watched as the child writes it, so that
// the test means the same on a fast machine as on a slow one.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "tests/fault_support.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using faults::kLineBytes;

// FNV-1a of a file's bytes: enough to tell a changed legacy file.
std::uint64_t hashOf(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// Every file of the tree but CTB.TXT, with its hash.
std::map<std::string, std::uint64_t> legacyFiles(const fs::path& root) {
  std::map<std::string, std::uint64_t> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file() && e.path().filename() != "CTB.TXT") {
      out[fs::relative(e.path(), root).string()] = hashOf(fixtures::readFile(e.path()));
    }
  }
  return out;
}

std::int64_t sizeOf(const fs::path& file) {
  struct stat st;
  return ::stat(file.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

pid_t startCtbgen(const fs::path& root) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string arg = root.string();
    ::execl(CTBGEN_EXE, "ctbgen", arg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Waits until the file has reached `bytes` or the child has ended by itself; true when the
// child is still running. Polls without asserting anything about how long it takes.
bool waitForGrowth(pid_t pid, const fs::path& file, std::int64_t bytes, int& status) {
  const timespec pause{0, 200 * 1000};  // 0.2 ms between looks
  for (;;) {
    if (sizeOf(file) >= bytes) return true;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    ::nanosleep(&pause, nullptr);
  }
}

TEST(KillTest, KilledRunLeavesAWholeLinePrefixAndTheTablesUnchanged) {
  fixtures::TempDir dir;
  // Journals long enough that the run is still writing at every kill point.
  faults::writeTree(dir.path(), 5000);
  const std::string clean = faults::cleanRun(dir.path());
  const std::map<std::string, std::uint64_t> before = legacyFiles(dir.path());
  ASSERT_GT(clean.size(), 10000 * kLineBytes);
  const fs::path output = dir.path() / "CTB.TXT";

  // The first moment is as soon as the child runs; the others spread over the file, some of
  // them in the middle of a line.
  constexpr int kMoments = 12;
  int killedMidRun = 0;
  int cutByTheKernel = 0;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (int k = 0; k < kMoments; ++k) {
    const std::int64_t at =
        k == 0 ? -1 : static_cast<std::int64_t>(clean.size()) * k / (kMoments + 1) + (k % 3) * 401;
    SCOPED_TRACE("kill at " + std::to_string(at) + " bytes");
    fs::remove(output);
    const pid_t pid = startCtbgen(dir.path());
    ASSERT_GT(pid, 0);
    int status = 0;
    if (waitForGrowth(pid, output, at, status)) {
      ::kill(pid, SIGKILL);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killedMidRun;
    }
    const std::string file = fs::exists(output) ? fixtures::readFile(output) : std::string();
    // The kernel stops a write at a page of the file when a SIGKILL arrives while it copies: a line
    // that straddles a page can be left cut at that page's end, and nothing in the process can
    // undo it. Any other cut (a line written in pieces, a line end written apart) is a fault.
    const std::size_t cut = file.size() % kLineBytes;
    if (cut != 0) {
      ++cutByTheKernel;
      EXPECT_EQ(file.size() % page, 0u) << "a line cut elsewhere than at a page boundary: " << file.size() << " bytes";
      EXPECT_EQ(file.compare(file.size() - cut, cut, clean, file.size() - cut, cut), 0) << "the cut line differs";
    }
    faults::expectWholeLinePrefix(file.substr(0, file.size() - cut), clean);
    if (k > 0 && WIFSIGNALED(status)) {
      EXPECT_GE(static_cast<std::int64_t>(file.size()), at);  // sizes only grow
    }
    EXPECT_EQ(legacyFiles(dir.path()), before);
  }
  // A run that ended before its kill would prove nothing about the kill.
  EXPECT_GE(killedMidRun, kMoments - 1);
  RecordProperty("LinesCutAtAPageBoundary", cutByTheKernel);
}

}  // namespace

#endif  // !_WIN32
