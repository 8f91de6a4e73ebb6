#pragma once
// What the fault and kill tests share: a legacy tree with lines of every kind, ctbgen run in a
// child process (under a file-size limit, or as an unprivileged user so that permission bits
// mean the same for root as for anyone), and the check that an interrupted CTB.TXT holds only
// whole lines, each the line a clean run writes at that place.
#ifndef _WIN32

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generator/display.h"
#include "generator/run.h"
#include "legacy/tables.h"
#include "tests/support/fixtures.h"
#include "tests/support/unprivileged.h"

namespace faults {

namespace fs = std::filesystem;
using fixtures::Row;

inline constexpr std::size_t kLineBytes = 1202;
inline constexpr std::string_view kCompletion = generator::kCompletionText;
// The user a privileged test process becomes: permission bits stop it as they stop any operator.
inline constexpr uid_t kNobody = 65534;

inline std::string digits(long value, std::size_t width) {
  std::string s = std::to_string(value);
  return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

// A tree with every kind of line: histories, accounts and standard entries at the root, two
// companies (one with its own chart) and journals of two years with `entries` rows each.
inline void writeTree(const fs::path& root, int entries = 40) {
  std::vector<Row> histories, accounts, standards, journal2010, journal2008;
  for (int i = 1; i <= 6; ++i) histories.push_back({{"CODHIS", std::to_string(i)}, {"DESCR", "HISTORICO " + std::to_string(i)}});
  for (int i = 1; i <= 8; ++i) {
    accounts.push_back({{"CODCTA", "111" + digits(i, 5)}, {"CODRED", std::to_string(i)}, {"DESCR", "CONTA " + std::to_string(i)}});
  }
  for (int i = 1; i <= 4; ++i) {
    standards.push_back({{"CODLP", std::to_string(i)}, {"CTADEB", "11100001"}, {"CTACRE", "11100002"}, {"CODHIS", "1"}});
  }
  for (int i = 0; i < entries; ++i) {
    const std::string day = digits(1 + i % 28, 2);
    journal2010.push_back({{"DTALAN", "201003" + day}, {"CTADEB", "11100001"}, {"CTACRE", "11100002"},
                           {"CODHIS", "2"}, {"DOCUM", "D" + std::to_string(i)}, {"COMPLE", "LANCAMENTO " + std::to_string(i)},
                           {"VALOR", std::to_string(i) + ".25"}, {"LOTE", std::to_string(i / 10)}});
    journal2008.push_back({{"DTALAN", "200811" + day}, {"CTADEB", "11100002"}, {"CTACRE", "11100001"},
                           {"CODHIS", "3"}, {"VALOR", std::to_string(1000 + i)}, {"LOTE", "7"}});
  }
  fixtures::writeTable(root / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "2"}, {"RAZAO", "SEGUNDA LTDA"}, {"PLANO", "I"}, {"REPRES", "MARIA"}},
                        {{"CODEMP", "1"}, {"RAZAO", "PRIMEIRA SA"}, {"PLANO", "G"}, {"CEP", "80000-000"}}});
  fixtures::writeTable(root / "HISTOR.DBF", legacy::HISDOS::kDecl, histories);
  fixtures::writeTable(root / "PLCONTAS.DBF", legacy::PLCDOS::kDecl, accounts);
  fixtures::writeTable(root / "LANPAD.DBF", legacy::LANDOS::kDecl, standards);
  fixtures::writeTable(root / "DIARIO.DBF", legacy::DIADOS::kDecl, {});
  fixtures::writeTable(root / "EMP00002" / "PLCONTAS.DBF", legacy::PLCDOS::kDecl,
                       {{{"CODCTA", "1"}, {"DESCR", "PROPRIO"}}, {{"CODCTA", "11"}, {"DESCR", "PROPRIO 2"}}});
  fixtures::writeTable(root / "EMP00002" / "LANPAD.DBF", legacy::LANDOS::kDecl, standards);
  fixtures::writeTable(root / "EMP00001" / "2010" / "DIARIO.DBF", legacy::DIADOS::kDecl, journal2010);
  fixtures::writeTable(root / "EMP00001" / "2008" / "DIARIO.DBF", legacy::DIADOS::kDecl, journal2008);
}

// Lines of the tree of writeTree before the first journal line: 070, 6 x 080, 8 x 090, 4 x 100,
// company 1's 500, then the journals.
inline constexpr std::size_t kLinesBeforeJournals = 1 + 6 + 8 + 4 + 1;

// A run with nothing in the way: the file every faulty run is compared with.
inline std::string cleanRun(const fs::path& root) {
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::GenerationSession session(root.string(), display, errors);
  EXPECT_TRUE(session.open());
  const generator::RunResult r = session.run();
  EXPECT_EQ(r.status, generator::RunResult::Status::Success);
  EXPECT_EQ(display.notices, 1);
  return fixtures::readFile(root / "CTB.TXT");
}

// The file holds whole lines only, each equal to the clean run's line at its place; with
// `lines`, exactly that many.
inline void expectWholeLinePrefix(const std::string& file, const std::string& clean,
                                  std::optional<std::size_t> lines = std::nullopt) {
  EXPECT_EQ(file.size() % kLineBytes, 0u) << "a part of a line is in the file: " << file.size() << " bytes";
  ASSERT_LE(file.size(), clean.size());
  for (std::size_t at = 0; at < file.size(); at += kLineBytes) {
    ASSERT_EQ(file.compare(at, kLineBytes, clean, at, kLineBytes), 0) << "line " << at / kLineBytes + 1 << " differs";
  }
  if (lines) {
    EXPECT_EQ(file.size() / kLineBytes, *lines);
  }
}

struct ChildOptions {
  std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE, with SIGXFSZ ignored so writes fail with EFBIG
  bool unprivileged = false;            // as root, become kNobody before the exec
  std::string readOnlyMount;            // a directory the child sees on a read-only file system
};

// The exit code of a child that could not set up what it was asked for (no mount namespace).
inline constexpr int kChildSetUpFailed = 125;

struct ChildResult {
  int exitCode = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

inline ChildOptions unprivileged() {
  ChildOptions o;
  o.unprivileged = true;
  return o;
}
// The child sees `dir` as a read-only bind mount of itself, in a mount namespace of its own, so
// that nothing outlives it.
inline ChildOptions readOnlyMount(const fs::path& dir) {
  ChildOptions o;
  o.readOnlyMount = dir.string();
  return o;
}
inline ChildOptions fileSizeLimit(rlim_t bytes) {
  ChildOptions o;
  o.fileSizeLimit = bytes;
  return o;
}

// Runs ctbgen DIR in a child process and waits for it. Its stdout and stderr come through
// pipes, which no file-size limit touches.
inline ChildResult runCtbgen(const fs::path& dir, const ChildOptions& options = {}) {
  // Chosen before the fork: the child of a fork only execs.
  const std::string program = options.unprivileged ? fixtures::reachableCopy(CTBGEN_EXE) : CTBGEN_EXE;
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    if (options.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (!options.readOnlyMount.empty()) {
      const char* dir = options.readOnlyMount.c_str();
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(dir, dir, nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::_exit(kChildSetUpFailed);
      }
    }
    if (options.unprivileged && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
    }
    const std::string arg = dir.string();
    ::execl(program.c_str(), "ctbgen", arg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  ChildResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0 && ::poll(fds, 2, -1) >= 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// Lets an unprivileged child reach `dir` and do what `mode` allows there. TempDir's own
// directory is made traversable; its parent is the system's temporary folder.
inline void openUpFor(const fs::path& tempRoot, const fs::path& dir, fs::perms mode) {
  fs::permissions(tempRoot, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(dir, mode);
}

// Makes every table of a tree readable and writable for anyone, so that only what a test
// changes afterwards stands in an unprivileged child's way.
inline void shareTables(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::perms all = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : all);
  }
}

}  // namespace faults

#endif  // !_WIN32
