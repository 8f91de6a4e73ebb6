// A hostile machine rather than hostile tables: ctbgen started with standard descriptors closed,
// two runs on one directory at once, directories that cannot be checked, a log reader that goes
// away. Each case runs the real binary in a child process, the way an operator's shell, a cron
// line or a second window starts it, and checks what the legacy tables and CTB.TXT hold afterwards
// against a clean run.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fault_support.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

// Every file of a tree but CTB.TXT, with its bytes: the legacy tables must come out as they went in.
std::map<std::string, std::string> tablesOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path() == root / "CTB.TXT") continue;
    files[fs::relative(entry.path(), root).string()] = fixtures::readFile(entry.path());
  }
  return files;
}

struct Child {
  std::set<int> closed;        // standard descriptors the child starts without
  bool unprivileged = false;   // become kNobody before the exec
  bool stdoutToPipe = true;    // fd 1 to a pipe this process reads (unless closed)
  std::vector<std::string> args;
};

struct Exit {
  int code = -1;    // exit code, or 128 + signal
  std::string out;  // what came on stdout (when it went to our pipe)
  std::string err;  // what came on stderr (when it was open)
};

// Starts ctbgen as `child` says and waits for its end, reading stdout and stderr meanwhile.
Exit run(const Child& child) {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    ::close(0);
    if (!child.closed.count(0)) ::open("/dev/null", O_RDONLY);
    for (int fd : child.closed) ::close(fd);
    if (child.unprivileged && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(faults::kNobody) != 0 || ::setuid(faults::kNobody) != 0) {
        ::_exit(126);
      }
    }
    std::vector<char*> argv{const_cast<char*>("ctbgen")};
    for (const std::string& a : child.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(CTBGEN_EXE, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Exit result;
  for (auto [fd, sink] : {std::pair{err[0], &result.err}, std::pair{out[0], &result.out}}) {
    // stderr first is safe: the child writes its log to stdout in one block at the end only
    // when stdout is a file or a pipe of at most 64 KiB, which our trees stay far below.
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) sink->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid) {
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------------------------------------
// Closed standard descriptors
// ---------------------------------------------------------------------------------------------

// `ctbgen DIR <&- >&-`, `2>&-` and all three closed: the first tables opened would get the
// free numbers and the log or a notice would be written into them.
TEST(ClosedDescriptors, NeverLetTheLogOrANoticeIntoATable) {
  for (const std::set<int>& closed : std::vector<std::set<int>>{{0, 1}, {2}, {0, 1, 2}}) {
    std::string name;
    for (int fd : closed) name += std::to_string(fd);
    SCOPED_TRACE("closed: " + name);
    TempDir dir;
    faults::writeTree(dir.path());
    const std::string clean = faults::cleanRun(dir.path());
    fs::remove(dir.path() / "CTB.TXT");
    // A table the child may only read makes the run write the notice "Acesso Negado" to stderr.
    faults::shareTables(dir.path());
    fs::permissions(dir.path() / "HISTOR.DBF", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    faults::openUpFor(dir.path(), dir.path(), fs::perms::all);
    const auto before = tablesOf(dir.path());

    Child child;
    child.closed = closed;
    child.unprivileged = true;
    child.args = {dir.path().string()};
    const Exit r = run(child);

    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(tablesOf(dir.path()), before) << "a legacy table was written";
    EXPECT_EQ(fixtures::readFile(dir.path() / "CTB.TXT"), clean);
    if (!closed.count(2)) {
      EXPECT_TRUE(contains(r.err, "Acesso Negado")) << r.err;
    }
  }
}

}  // namespace

#endif  // !_WIN32
