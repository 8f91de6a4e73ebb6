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
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generator/run.h"
#include "tests/fault_support.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

// Every file and directory of a tree but CTB.TXT, with its bytes: the legacy tables must come out
// as they went in.
std::map<std::string, std::string> tablesOf(const fs::path& root) {
  std::map<std::string, std::string> files = fixtures::treeContents(root);
  files.erase("CTB.TXT");
  return files;
}

struct Child {
  std::set<int> closed;        // standard descriptors the child starts without
  bool unprivileged = false;   // become kNobody before the exec
  std::vector<std::string> args;
};

struct Exit {
  int code = -1;    // exit code, or 128 + signal
  std::string out;  // what came on stdout (when it was open)
  std::string err;  // what came on stderr (when it was open)
};

// Starts ctbgen as `child` says and waits for its end; stdout and stderr go to files.
Exit run(const Child& child) {
  TempDir capture;
  const std::string outPath = (capture.path() / "stdout").string();
  const std::string errPath = (capture.path() / "stderr").string();
  const std::string program = child.unprivileged ? fixtures::reachableCopy(CTBGEN_EXE) : CTBGEN_EXE;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) != 0 || ::dup2(out, 1) != 1 || ::dup2(err, 2) != 2) ::_exit(125);
    for (int fd : {in, out, err}) ::close(fd);
    for (int fd : child.closed) ::close(fd);
    if (child.unprivileged && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(faults::kNobody) != 0 || ::setuid(faults::kNobody) != 0) {
        ::_exit(126);
      }
    }
    std::vector<char*> argv{const_cast<char*>("ctbgen")};
    for (const std::string& a : child.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Exit result;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = fixtures::readFile(outPath);
  result.err = fixtures::readFile(errPath);
  return result;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A ctbgen started in the background whose stdout pipe this process reads only when told: a
// run with a log larger than the stdio buffer and the pipe together stops in the middle, with
// its directory taken, until finish() reads.
class Background {
 public:
  explicit Background(const fs::path& dir) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      const std::string arg = dir.string();
      ::execl(CTBGEN_EXE, "ctbgen", arg.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Background() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      finish();
    }
  }
  // Reads the log to its end and waits: the exit code, or 128 + signal.
  int finish() {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    }
    ::close(out_);
    int status = 0;
    const bool ended = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void kill() { ::kill(pid_, SIGKILL); }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// writeTree's tree with a register of `companies`: the log of a run then outgrows the stdio
// buffer and a pipe together (about 70 bytes per company).
void writeLargeRegister(const fs::path& root, int companies = 4000) {
  faults::writeTree(root);
  std::vector<fixtures::Row> rows{{{"CODEMP", "2"}, {"RAZAO", "SEGUNDA LTDA"}, {"PLANO", "I"}, {"REPRES", "MARIA"}},
                                  {{"CODEMP", "1"}, {"RAZAO", "PRIMEIRA SA"}, {"PLANO", "G"}}};
  for (int code = 3; code <= companies; ++code) {
    rows.push_back({{"CODEMP", std::to_string(code)}, {"RAZAO", "EMPRESA " + std::to_string(code)}, {"PLANO", "G"}});
  }
  fixtures::writeTable(root / "EMPRESAS.DBF", legacy::EMPDOS::kDecl, rows);
}

// Waits until a run has taken its directory: the lock comes before CTB.TXT is written anew.
bool waitForOutput(const fs::path& dir) {
  for (int i = 0; i < 10000; ++i) {
    std::error_code ec;
    if (fs::file_size(dir / "CTB.TXT", ec) > 0 && !ec) return true;
    ::usleep(1000);
  }
  return false;
}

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

// ---------------------------------------------------------------------------------------------
// A log reader that goes away
// ---------------------------------------------------------------------------------------------

// `ctbgen DIR | head -1`: the reader closes the pipe after the first line. The run goes on to
// its end and writes the whole file; the exit code and one line on stderr say that the log did
// not get out.
TEST(ClosedLogReader, TheRunWritesTheWholeFileAndSaysTheLogWasLost) {
  TempDir dir;
  writeLargeRegister(dir.path());
  const std::string clean = faults::cleanRun(dir.path());
  fs::remove(dir.path() / "CTB.TXT");

  int out[2], err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    const std::string arg = dir.path().string();
    ::execl(CTBGEN_EXE, "ctbgen", arg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  std::string first;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') first += c;
  ::close(out[0]);  // head has what it wanted
  std::string errText;
  char buffer[4096];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) errText.append(buffer, static_cast<std::size_t>(n));
  ::close(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);

  EXPECT_EQ(first, "Gerando registro do tipo 080.");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(errText, "ctbgen: não foi possível escrever o log na saída padrão\n");
  EXPECT_EQ(fixtures::readFile(dir.path() / "CTB.TXT"), clean);
}

// ---------------------------------------------------------------------------------------------
// Two runs on one directory
// ---------------------------------------------------------------------------------------------

// Two cron jobs, the console beside the desktop, two desktop windows: while one run is under
// way, a second one on the same directory is refused at once, and the first one's file stays
// whole.
TEST(OneRunAtATime, ASecondRunOnTheDirectoryIsRefusedAndTheFirstFileStaysWhole) {
  TempDir dir;
  writeLargeRegister(dir.path());
  const std::string clean = faults::cleanRun(dir.path());
  fs::remove(dir.path() / "CTB.TXT");
  const auto tables = tablesOf(dir.path());

  Background first(dir.path());
  ASSERT_TRUE(waitForOutput(dir.path()));

  Child second;
  second.args = {dir.path().string()};
  const Exit refused = run(second);
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(contains(refused.err, "Já há uma geração em andamento no diretório " + dir.root())) << refused.err;
  EXPECT_FALSE(contains(refused.out, faults::kCompletion));

  // A second window of the same program is refused the same way.
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::GenerationSession window(dir.root(), display, errors);
  ASSERT_TRUE(window.open());
  EXPECT_EQ(window.run().status, generator::RunResult::Status::Failed);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0].kind, "error");
  EXPECT_TRUE(contains(errors.messages[0].text, dir.root())) << errors.messages[0].text;
  EXPECT_EQ(display.notices, 0);
  window.close();

  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(fixtures::readFile(dir.path() / "CTB.TXT"), clean);
  EXPECT_EQ(tablesOf(dir.path()), tables);
}

// The lock is the kernel's: a run killed in the middle leaves nothing that blocks the next one.
TEST(OneRunAtATime, AKilledRunDoesNotBlockTheNext) {
  TempDir dir;
  writeLargeRegister(dir.path());
  const std::string clean = faults::cleanRun(dir.path());
  fs::remove(dir.path() / "CTB.TXT");
  {
    Background killed(dir.path());
    ASSERT_TRUE(waitForOutput(dir.path()));
    killed.kill();
    EXPECT_EQ(killed.finish(), 128 + SIGKILL);
  }
  Child next;
  next.args = {dir.path().string()};
  const Exit r = run(next);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(fixtures::readFile(dir.path() / "CTB.TXT"), clean);
  // The lock is held on the directory itself: no lock file stays in it.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "CTB.TXT" || name.rfind("EMP", 0) == 0 || entry.path().extension() == ".DBF") << name;
  }
}

// ---------------------------------------------------------------------------------------------
// Directories that cannot be checked
// ---------------------------------------------------------------------------------------------

// Only "does not exist" means missing. A company directory the operator may not enter, or a
// loop of symbolic links where a directory should be, stops the run with the path and the
// reason instead of dropping the company's lines.
TEST(UncheckableDirectories, StopTheRunNamingThePathAndTheReason) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    bool unprivileged;
    std::string path;    // in the message, below the root
    std::string reason;  // in the message
  };
  const std::vector<Case> cases = {
      {"company directory without search permission",
       [](const fs::path& root) { fs::permissions(root / "EMP00001", fs::perms::owner_all); }, true,
       "EMP00001/2010/DIARIO.DBF", "Permissão negada (13)"},
      {"company directory that is a loop of links",
       [](const fs::path& root) {
         fs::remove_all(root / "EMP00001");
         fs::create_directory_symlink("EMP00001", root / "EMP00001");
       },
       false, "EMP00001", "Níveis demais de links simbólicos (40)"},
      {"journal-year directory that is a loop of links",
       [](const fs::path& root) {
         fs::remove_all(root / "EMP00001" / "2010");
         fs::create_directory_symlink("2010", root / "EMP00001" / "2010");
       },
       false, "EMP00001/2010/DIARIO.DBF", "Níveis demais de links simbólicos (40)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    faults::writeTree(dir.path());
    if (c.unprivileged) {
      faults::shareTables(dir.path());
      faults::openUpFor(dir.path(), dir.path(), fs::perms::all);
    }
    c.change(dir.path());
    Child child;
    child.unprivileged = c.unprivileged;
    child.args = {dir.path().string()};
    const Exit r = run(child);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "Não foi possível verificar se " + dir.root() + c.path + " existe: " + c.reason))
        << r.err;
    EXPECT_FALSE(contains(r.out, faults::kCompletion)) << r.out;
  }
}

}  // namespace

#endif  // !_WIN32
