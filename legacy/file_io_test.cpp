#include "legacy/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include "legacy/paths.h"
#include "legacy/written_file.h"
#include "tests/support/fixtures.h"

namespace legacy {
namespace {

namespace fs = std::filesystem;

TEST(DescribeErrno, PortugueseTextWithTheNumber) {
  EXPECT_EQ(describeErrno(ENOENT), "Arquivo ou diretório não encontrado (2)");
  EXPECT_EQ(describeErrno(EACCES), "Permissão negada (13)");
  EXPECT_EQ(describeErrno(EISDIR), "É um diretório (21)");
  EXPECT_EQ(describeErrno(ENAMETOOLONG), "Nome de arquivo muito longo (" + std::to_string(ENAMETOOLONG) + ")");
  EXPECT_EQ(describeErrno(EROFS), "Sistema de arquivos somente leitura (30)");
  EXPECT_EQ(describeErrno(9999), "Erro de sistema (9999)");
}

TEST(SystemFileIo, OpensReadsAndSizesARegularFile) {
  fixtures::TempDir dir;
  fixtures::writeFile(dir.path() / "a.dbf", "0123456789");
  FileStatus status;
  auto file = systemFileIo().open((dir.path() / "a.dbf").string(), false, status);
  ASSERT_TRUE(file) << status.text;
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(file->size(), 10);
  EXPECT_EQ(file->sizeAtOpen(), 10);
  char buffer[8] = {};
  EXPECT_EQ(file->readAt(6, buffer, sizeof buffer), 4);  // short at the end
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file->readAt(10, buffer, sizeof buffer), 0);
  // The size is the file's as it is now; the one the POSIX layer learnt at the open stays what it
  // was (the Windows layer learns none, and answers the size of now).
  fixtures::writeFile(dir.path() / "a.dbf", "0123456789ab");
  EXPECT_EQ(file->size(), 12);
#ifndef _WIN32
  EXPECT_EQ(file->sizeAtOpen(), 10);
#endif
  // The shared read/write mode opens the same file; nothing is written through it.
  auto writable = systemFileIo().open((dir.path() / "a.dbf").string(), true, status);
  ASSERT_TRUE(writable) << status.text;
  writable.reset();
  EXPECT_EQ(fixtures::readFile(dir.path() / "a.dbf"), "0123456789ab");
}

#ifndef _WIN32  // errno numbers of the POSIX layer; see file_io_win32_test.cpp
TEST(SystemFileIo, RefusesADirectoryInBothModes) {
  fixtures::TempDir dir;
  fs::create_directory(dir.path() / "DIARIO.DBF");
  for (bool writable : {false, true}) {
    FileStatus status;
    EXPECT_FALSE(systemFileIo().open((dir.path() / "DIARIO.DBF").string(), writable, status));
    EXPECT_EQ(status.error, FileError::NotAFile);
    EXPECT_EQ(status.code, EISDIR);
    EXPECT_EQ(status.text, "É um diretório (21)");
  }
}
#endif  // _WIN32

TEST(SystemFileIo, RefusesADevice) {
  if (!fs::exists("/dev/null")) GTEST_SKIP();
  FileStatus status;
  EXPECT_FALSE(systemFileIo().open("/dev/null", false, status));
  EXPECT_EQ(status.error, FileError::NotAFile);
}

#ifndef _WIN32  // errno numbers of the POSIX layer; see file_io_win32_test.cpp
TEST(SystemFileIo, MissingFileAndMissingDirectoryAreNotFound) {
  fixtures::TempDir dir;
  FileStatus status;
  EXPECT_FALSE(systemFileIo().open((dir.path() / "none.dbf").string(), false, status));
  EXPECT_EQ(status.error, FileError::NotFound);
  EXPECT_EQ(status.text, "Arquivo ou diretório não encontrado (2)");
  EXPECT_FALSE(systemFileIo().open((dir.path() / "none" / "x.dbf").string(), true, status));
  EXPECT_EQ(status.error, FileError::NotFound);
  fixtures::writeFile(dir.path() / "file", "x");
  EXPECT_FALSE(systemFileIo().open((dir.path() / "file" / "x.dbf").string(), false, status));
  EXPECT_EQ(status.error, FileError::NotFound);  // ENOTDIR
  EXPECT_EQ(status.code, ENOTDIR);
}

TEST(SystemFileIo, APathTooLongFailsAndIsNotCut) {
  fixtures::TempDir dir;
  const std::string longName(300, 'A');
  fixtures::writeFile(dir.path() / "AAAA", "x");
  FileStatus status;
  EXPECT_FALSE(systemFileIo().open((dir.path() / longName).string(), false, status));
  EXPECT_EQ(status.error, FileError::Other);
  EXPECT_EQ(status.code, ENAMETOOLONG);
  EXPECT_EQ(status.text, "Nome de arquivo muito longo (36)");
  const FileStatus created = systemFileIo().create((dir.path() / longName).string(), "x");
  EXPECT_EQ(created.code, ENAMETOOLONG);
}

TEST(SystemFileIo, CreateWritesTheContentAndNeverReplacesAFile) {
  fixtures::TempDir dir;
  const std::string path = (dir.path() / "NEW.DBF").string();
  EXPECT_TRUE(systemFileIo().create(path, std::string("ab\0c", 4)).ok());
  EXPECT_EQ(fixtures::readFile(path), std::string("ab\0c", 4));
  const FileStatus again = systemFileIo().create(path, "other");
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(again.error, FileError::Exists);
  EXPECT_EQ(again.code, EEXIST);
  EXPECT_EQ(fixtures::readFile(path), std::string("ab\0c", 4));
  const FileStatus noDir = systemFileIo().create((dir.path() / "none" / "X.DBF").string(), "x");
  EXPECT_EQ(noDir.error, FileError::NotFound);
  EXPECT_EQ(noDir.text, "Arquivo ou diretório não encontrado (2)");
}

// The end of a create or a rewrite on either system: the file closed always, the first failure
// of the write and the close given back (one of the close alone too: the system may say only then
// that the bytes never reached the disk), a created file deleted again after either.
TEST(ClosingAWrittenFile, AFailedWriteOrCloseFailsTheCallAndUndoesACreate) {
  struct Case {
    int written, closed;
    bool created;
    int code;
    bool removed;
  };
  const Case cases[] = {
      {0, 0, true, 0, false},   {0, EIO, true, EIO, true},   {ENOSPC, EIO, true, ENOSPC, true},
      {ENOSPC, 0, false, ENOSPC, false}, {0, EIO, false, EIO, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "write " << c.written << ", close " << c.closed << ", created " << c.created);
    int closes = 0;
    bool removed = false;
    const int code = closeWritten(
        c.written, c.created, [&] { return ++closes, c.closed; }, [&] { removed = true; });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(removed, c.removed);
  }
}

#ifdef __linux__
// The descriptor under a table in the shared read/write mode is read-only all the same: with
// stdout closed, the log would otherwise be flushed into the first table opened (descriptor 1).
TEST(SystemFileIo, TheSharedReadWriteModeOpensForReadingOnly) {
  fixtures::TempDir dir;
  fixtures::writeFile(dir.path() / "EMPRESAS.DBF", "tabela");
  FileStatus status;
  auto file = systemFileIo().open((dir.path() / "EMPRESAS.DBF").string(), true, status);
  ASSERT_TRUE(file) << status.text;
  std::vector<int> fds;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) fds.push_back(std::stoi(e.path().filename()));
  int tables = 0;
  for (int fd : fds) {
    std::error_code ec;
    if (fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec) != fs::canonical(dir.path() / "EMPRESAS.DBF")) continue;
    ++tables;
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
  }
  EXPECT_EQ(tables, 1);
}
#endif  // __linux__
#endif  // _WIN32

TEST(SystemFileIo, ExistsIsDirectoryAndList) {
  fixtures::TempDir dir;
  fixtures::writeFile(dir.path() / "b.txt", "x");
  fs::create_directory(dir.path() / "Sub");
  FileIo& io = systemFileIo();
  EXPECT_TRUE(io.exists((dir.path() / "b.txt").string()));
  EXPECT_TRUE(io.exists((dir.path() / "Sub").string()));
  EXPECT_FALSE(io.exists((dir.path() / "c.txt").string()));
  EXPECT_TRUE(io.isDirectory((dir.path() / "Sub").string()));
  EXPECT_FALSE(io.isDirectory((dir.path() / "b.txt").string()));
  std::vector<std::string> names;
  ASSERT_TRUE(io.list(dir.path().string(), names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Sub", "b.txt"}));
  EXPECT_FALSE(io.list((dir.path() / "none").string(), names));
}

TEST(SystemFileIo, RewriteCutsAFileToTheNewContentAndMakesNone) {
  fixtures::TempDir dir;
  const fs::path report = dir.path() / "R.html";
  fixtures::writeFile(report, "an older and longer content");
  FileIo& io = systemFileIo();
  EXPECT_TRUE(io.rewrite(report.string(), std::string("ne\0w", 4)).ok());
  EXPECT_EQ(fixtures::readFile(report), std::string("ne\0w", 4));

  const fs::path missing = dir.path() / "S.html";
  EXPECT_EQ(io.rewrite(missing.string(), "x").error, FileError::NotFound);
  EXPECT_FALSE(fs::exists(missing));
  fs::create_directory(dir.path() / "Sub");
  EXPECT_EQ(io.rewrite((dir.path() / "Sub").string(), "x").error, FileError::NotAFile);
}

TEST(SystemFileIo, LastWrittenIsTheTimeTheSystemKeepsForTheFile) {
  using namespace std::chrono;
  fixtures::TempDir dir;
  const fs::path file = dir.path() / "DIARIO.DBF";
  fixtures::writeFile(file, "x");
  const sys_seconds set = sys_days{year{2009} / March / 1} + hours{12} + minutes{34} + seconds{56};
  fs::last_write_time(file, file_clock::from_sys(set));
  system_clock::time_point when;
  ASSERT_TRUE(systemFileIo().lastWritten(file.string(), when).ok());
  EXPECT_EQ(floor<seconds>(when), set);
  EXPECT_EQ(systemFileIo().lastWritten((dir.path() / "NADA.DBF").string(), when).error, FileError::NotFound);
}

// The two calls of a file written beside another and put in its place. replace: over a file,
// which it replaces whole, or refused where the place cannot take it, the new file then left where
// it was. makeDirectory: the missing directories made, one that is there no failure, a file of
// its name or of one above it refused. Whatever the answer, nothing else is touched. The codes
// are the POSIX layer's; file_io_win32_test.cpp has the Windows ones.
TEST(SystemFileIo, ReplaceAndMakeDirectoryChangeOnlyWhatTheyAreAskedFor) {
  enum class Call { Replace, MakeDirectory };
  struct Case {
    const char* name;
    Call call;
    std::string path;  // replace T.tmp onto it, or make it; below a directory of the files below
    FileError expected;
    int posixCode;
  } cases[] = {
      {"replace over an existing file", Call::Replace, "OLD.INI", FileError::None, 0},
      {"replace to a missing file", Call::Replace, "NEW.INI", FileError::None, 0},
      {"replace onto a missing folder", Call::Replace, "FALTA/NEW.INI", FileError::NotFound, ENOENT},
      {"replace with a directory in the way", Call::Replace, "Sub", FileError::NotAFile, EISDIR},
      {"make a directory there already", Call::MakeDirectory, "Sub", FileError::None, 0},
      {"make one with the folders above it", Call::MakeDirectory, "a/b/c", FileError::None, 0},
      {"make one with a trailing separator", Call::MakeDirectory, "Sub/d/e/", FileError::None, 0},
      {"make one where a file is", Call::MakeDirectory, "F", FileError::Exists, EEXIST},
      {"make one below a file", Call::MakeDirectory, "F/g", FileError::Exists, EEXIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    const std::map<std::string, std::string> before = {
        {"OLD.INI", "old"}, {"Sub/x", "x"}, {"F", "a file"}, {"T.tmp", "new"}};
    for (const auto& [name, bytes] : before) fixtures::writeFile(dir.path() / name, bytes);
    const FileStatus status = c.call == Call::Replace
                                  ? systemFileIo().replace(dir.root() + "T.tmp", dir.root() + c.path)
                                  : systemFileIo().makeDirectory(dir.root() + c.path);
    EXPECT_EQ(status.error, c.expected) << status.text;
#ifndef _WIN32
    EXPECT_EQ(status.code, c.posixCode);
#endif
    std::map<std::string, std::string> after = before;
    if (c.expected == FileError::None && c.call == Call::Replace) {
      after.erase("T.tmp");
      after[c.path] = "new";
    }
    if (c.expected == FileError::None && c.call == Call::MakeDirectory) {
      EXPECT_TRUE(fs::is_directory(dir.path() / c.path));
    }
    for (const auto& [name, bytes] : after) EXPECT_EQ(fixtures::readFile(dir.path() / name), bytes) << name;
    EXPECT_EQ(fs::exists(dir.path() / "T.tmp"), after.count("T.tmp") != 0);
  }
  fixtures::TempDir dir;
  EXPECT_EQ(systemFileIo().replace(dir.root() + "NONE.tmp", dir.root() + "NEW.INI").error, FileError::NotFound);
  EXPECT_FALSE(fs::exists(dir.path() / "NEW.INI"));
}

#ifndef _WIN32
// On Windows the file system itself matches names ignoring case; file_io_win32_test.cpp covers it.
class ResolvePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::writeFile(dir.path() / "EMP00012" / "2005" / "diario.dbf", "x");
    fixtures::writeFile(dir.path() / "EMP00012" / "Lanpad.DBF", "x");
    fixtures::writeFile(dir.path() / "empresas.dbf", "x");
  }
  std::string resolve(std::string_view relative) { return resolvePath(systemFileIo(), dir.root(), relative); }
  fixtures::TempDir dir;
};

TEST_F(ResolvePathTest, ExactNamesStay) {
  EXPECT_EQ(resolve("EMP00012/2005/diario.dbf"), dir.root() + "EMP00012/2005/diario.dbf");
}

TEST_F(ResolvePathTest, EveryComponentIsMatchedIgnoringCase) {
  EXPECT_EQ(resolve("emp00012/2005/DIARIO.DBF"), dir.root() + "EMP00012/2005/diario.dbf");
  EXPECT_EQ(resolve("EMP00012/LANPAD.DBF"), dir.root() + "EMP00012/Lanpad.DBF");
  EXPECT_EQ(resolve("EMPRESAS.DBF"), dir.root() + "empresas.dbf");
}

TEST_F(ResolvePathTest, AnExactMatchWinsOverAnotherCase) {
  fixtures::writeFile(dir.path() / "EMPRESAS.DBF", "y");
  EXPECT_EQ(resolve("EMPRESAS.DBF"), dir.root() + "EMPRESAS.DBF");
  EXPECT_EQ(resolve("empresas.dbf"), dir.root() + "empresas.dbf");
  // Neither exactly: of the two, the same one every time.
  EXPECT_EQ(resolve("Empresas.Dbf"), dir.root() + "EMPRESAS.DBF");
}

TEST_F(ResolvePathTest, TheRestStaysAsFormedFromTheFirstComponentThatMatchesNothing) {
  EXPECT_EQ(resolve("emp00012/2006/DIARIO.DBF"), dir.root() + "EMP00012/2006/DIARIO.DBF");
  EXPECT_EQ(resolve("emp00099/2005/DIARIO.DBF"), dir.root() + "emp00099/2005/DIARIO.DBF");
  EXPECT_EQ(resolve("emp00012/histor.dbf"), dir.root() + "EMP00012/histor.dbf");
}

TEST_F(ResolvePathTest, SeparatorsAreKeptAsWritten) {
  EXPECT_EQ(resolve("emp00012//2005/"), dir.root() + "EMP00012//2005/");
  EXPECT_EQ(resolve("./emp00012/./lanpad.dbf"), dir.root() + "./EMP00012/./Lanpad.DBF");
}

TEST_F(ResolvePathTest, AnAbsolutePathResolvesFromAnEmptyRoot) {
  std::string upper = dir.root() + "EMP00012/2005/DIARIO.DBF";
  EXPECT_EQ(resolvePath(systemFileIo(), "", upper), dir.root() + "EMP00012/2005/diario.dbf");
}
#endif  // _WIN32

}  // namespace
}  // namespace legacy

namespace legacy {
namespace {

// One run at a time: a second lock on the directory is refused while the first is held, also
// from the same process (two windows), and taken once it is released. Nothing stays behind.
TEST(SystemFileIo, TheDirectoryLockIsExclusiveAndLeavesNothing) {
  fixtures::TempDir dir;
  const std::string root = dir.root();
  FileStatus status;
  {
    auto first = systemFileIo().lockDirectory(root, status);
    ASSERT_TRUE(first) << status.text;
    auto second = systemFileIo().lockDirectory(root, status);
    EXPECT_FALSE(second);
    EXPECT_EQ(status.error, FileError::InUse) << status.text;
  }
  auto again = systemFileIo().lockDirectory(root, status);
  EXPECT_TRUE(again) << status.text;
  again.reset();
  EXPECT_TRUE(fs::is_empty(dir.path()));

  EXPECT_FALSE(systemFileIo().lockDirectory((dir.path() / "NAOEXISTE").string(), status));
  EXPECT_EQ(status.error, FileError::NotFound) << status.text;
}

// Only "does not exist" is Missing; a test that could not be made is a failure with its reason.
TEST(SystemFileIo, ProbeTellsMissingFromUncheckable) {
  fixtures::TempDir dir;
  fixtures::writeFile(dir.path() / "A.DBF", "x");
  fs::create_directory(dir.path() / "EMP00001");
  FileIo& io = systemFileIo();
  EXPECT_EQ(io.probe((dir.path() / "A.DBF").string()).presence, Presence::File);
  EXPECT_EQ(io.probe((dir.path() / "EMP00001").string()).presence, Presence::Directory);
  const Probe missing = io.probe((dir.path() / "B.DBF").string());
  EXPECT_EQ(missing.presence, Presence::Missing);
  EXPECT_TRUE(missing.status.ok());
#ifndef _WIN32
  // A file where a directory should be: nothing below it exists.
  const Probe below = io.probe((dir.path() / "A.DBF" / "DIARIO.DBF").string());
  EXPECT_EQ(below.presence, Presence::Missing);
  EXPECT_TRUE(below.status.ok());
  fs::create_directory_symlink("LACO", dir.path() / "LACO");
  const Probe loop = io.probe((dir.path() / "LACO" / "DIARIO.DBF").string());
  EXPECT_FALSE(loop.status.ok());
  EXPECT_EQ(loop.status.code, ELOOP);
  const Probe tooLong = io.probe(dir.root() + std::string(300, 'A'));
  EXPECT_EQ(tooLong.status.code, ENAMETOOLONG);
#else
  // Over the ANSI limit: refused, never taken for missing.
  const Probe tooLong = io.probe(dir.root() + std::string(300, 'A'));
  EXPECT_FALSE(tooLong.status.ok());
#endif
}

}  // namespace
}  // namespace legacy
