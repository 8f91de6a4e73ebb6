#ifndef _WIN32

#include "generator/grava_linha.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace generator {
namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using fixtures::TempDir;
using fixtures::writeFile;

using fixtures::sampleLine;

// The system's calls, with the k-th call of one kind (from 1) failing, and a log of what was called.
class FailingOutputIo : public OutputIo {
 public:
  enum class Call { None, OpenExisting, CreateNew, Seek, Write, Close };

  FailingOutputIo(Call call = Call::None, int k = 1, int error = EIO) : call_(call), k_(k), error_(error) {}

  int openExisting(const char* path) override {
    calls.push_back("openExisting");
    if (fails(Call::OpenExisting)) return -1;
    return real().openExisting(path);
  }
  int createNew(const char* path) override {
    calls.push_back("createNew");
    if (fails(Call::CreateNew)) return -1;
    return real().createNew(path);
  }
  bool isDevice(int handle) override { return real().isDevice(handle); }
  std::int64_t seekEnd(int handle) override {
    calls.push_back("seekEnd");
    if (fails(Call::Seek)) return -1;
    return real().seekEnd(handle);
  }
  std::int64_t write(int handle, const char* data, std::size_t size) override {
    calls.push_back("write");
    if (fails(Call::Write)) return -1;
    // A disk that takes only part of what it is given.
    if (maxWrite > 0 && size > maxWrite) size = maxWrite;
    return real().write(handle, data, size);
  }
  int truncate(int handle, std::int64_t length) override {
    calls.push_back("truncate");
    return real().truncate(handle, length);
  }
  int close(int handle) override {
    calls.push_back("close");
    const int rc = real().close(handle);
    if (fails(Call::Close)) return -1;
    return rc;
  }

  std::size_t maxWrite = 0;  // 0: no limit
  std::vector<std::string> calls;

 private:
  static OutputIo& real() { return systemOutputIo(); }
  bool fails(Call call) {
    if (call != call_) return false;
    if (++seen_ != k_) return false;
    errno = error_;
    return true;
  }
  Call call_;
  int k_;
  int error_;
  int seen_ = 0;
};

// Runs a test body inside a directory, so that relative paths can be tried, and goes back after.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(old_); }
 private:
  fs::path old_;
};

TEST(GravaLinha, CreatesAMissingFileWithOneLine) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  EXPECT_EQ(GravaLinha(sampleLine(), file.string()), kGravaOk);
  EXPECT_EQ(readFile(file), sampleLine() + "\r\n");
  EXPECT_EQ(fs::file_size(file), 1202u);
}

TEST(GravaLinha, AppendsToAnExistingFileAfterTheOldLine) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  const std::string old = sampleLine('a') + "\r\n";
  writeFile(file, old);
  EXPECT_EQ(GravaLinha(sampleLine('b'), file.string()), kGravaOk);
  EXPECT_EQ(fs::file_size(file), 2404u);
  EXPECT_EQ(readFile(file), old + sampleLine('b') + "\r\n");
}

TEST(GravaLinha, KeepsTrailingSpacesOfTheText) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  const std::string text = std::string(1100, 'z') + std::string(100, ' ');
  EXPECT_EQ(GravaLinha(text, file.string()), kGravaOk);
  EXPECT_EQ(readFile(file), text + "\r\n");
}

TEST(GravaLinha, WritesTheBytesAsTheyStand) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  std::string text = "A\xC7\xC3O\t\x01\x7F\xFF";  // Windows-1252 "AÇÃO" and control bytes
  text += std::string(1200 - text.size(), ' ');
  EXPECT_EQ(GravaLinha(text, file.string()), kGravaOk);
  EXPECT_EQ(readFile(file), text + "\r\n");
}

TEST(GravaLinha, TrailingSpacesOfThePathNameTheSameFile) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  EXPECT_EQ(GravaLinha(sampleLine('a'), file.string() + "     "), kGravaOk);
  EXPECT_EQ(GravaLinha(sampleLine('b'), file.string()), kGravaOk);
  EXPECT_EQ(readFile(file), sampleLine('a') + "\r\n" + sampleLine('b') + "\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(GravaLinha, PortLikeNamesAreOrdinaryFiles) {
  // Only a character device is written without moving to its end; "com", "COM1" and "LPT1" are names.
  TempDir dir;
  InDirectory here(dir.path());
  for (const std::string name : {"com1.txt", "COM1", "LPT1.TXT"}) {
    SCOPED_TRACE(name);
    writeFile(dir.path() / name, "old\r\n");
    FailingOutputIo io;
    EXPECT_EQ(GravaLinha(sampleLine(), name, io), kGravaOk);
    EXPECT_EQ(readFile(dir.path() / name), "old\r\n" + sampleLine() + "\r\n");
    EXPECT_EQ(io.calls, (std::vector<std::string>{"openExisting", "seekEnd", "write", "close"}));
  }
}

TEST(GravaLinha, ARelativeDirectoryNamedComHoldsAnOrdinaryFile) {
  TempDir dir;
  InDirectory here(dir.path());
  fs::create_directory(dir.path() / "com");
  EXPECT_EQ(GravaLinha(sampleLine('a'), "com/CTB.TXT"), kGravaOk);
  EXPECT_EQ(GravaLinha(sampleLine('b'), "com/CTB.TXT"), kGravaOk);
  EXPECT_EQ(readFile(dir.path() / "com" / "CTB.TXT"), sampleLine('a') + "\r\n" + sampleLine('b') + "\r\n");
}

TEST(GravaLinha, ATargetThatCannotBeOpenedGivesStatus1AndStaysUnchanged) {
  // What a read-only file looks like to the calls: the open for writing is refused, and the
  // creation finds the file there. (Permission bits do not stop root, so the refusal is staged.)
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  const std::string old = sampleLine('a') + "\r\n";
  writeFile(file, old);
  FailingOutputIo io(FailingOutputIo::Call::OpenExisting, 1, EACCES);
  EXPECT_EQ(GravaLinha(sampleLine('b'), file.string(), io), kGravaOpenFailed);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openExisting", "createNew"}));
  EXPECT_EQ(readFile(file), old);
}

TEST(GravaLinha, AReadOnlyFileGivesStatus1) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  writeFile(file, "old\r\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(GravaLinha(sampleLine(), file.string()), kGravaOpenFailed);
  EXPECT_EQ(readFile(file), "old\r\n");
}

TEST(GravaLinha, ADirectoryAtThePathGivesStatus1) {
  TempDir dir;
  const fs::path target = dir.path() / "CTB.TXT";
  fs::create_directory(target);
  EXPECT_EQ(GravaLinha(sampleLine(), target.string()), kGravaOpenFailed);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_TRUE(fs::is_empty(target));
}

TEST(GravaLinha, AMissingDirectoryGivesStatus1) {
  TempDir dir;
  EXPECT_EQ(GravaLinha(sampleLine(), (dir.path() / "NAOEXISTE" / "CTB.TXT").string()), kGravaOpenFailed);
  EXPECT_FALSE(fs::exists(dir.path() / "NAOEXISTE"));
}

TEST(GravaLinha, APathTooLongIsNotCutButFails) {
  TempDir dir;
  const std::string longName = dir.root() + std::string(5000, 'A');
  EXPECT_EQ(GravaLinha(sampleLine(), longName), kGravaOpenFailed);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(GravaLinha, AnEmptyPathFails) {
  EXPECT_EQ(GravaLinha(sampleLine(), ""), kGravaOpenFailed);
  EXPECT_EQ(GravaLinha(sampleLine(), "    "), kGravaOpenFailed);
}

TEST(GravaLinha, ATextLongerThan1998CharactersIsNotWritten) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  EXPECT_EQ(GravaLinha(std::string(1999, 'x'), file.string()), kGravaShortWrite);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(GravaLinha(std::string(1998, 'x'), file.string()), kGravaOk);
  EXPECT_EQ(fs::file_size(file), 2000u);
}

TEST(GravaLinha, AnEmptyTextGivesTheLineEndOnly) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  EXPECT_EQ(GravaLinha("", file.string()), kGravaOk);
  EXPECT_EQ(readFile(file), "\r\n");
}

TEST(GravaLinha, AShortWriteGivesStatus2AndCutsTheFileBack) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  const std::string old = sampleLine('a') + "\r\n";
  writeFile(file, old);
  FailingOutputIo io(FailingOutputIo::Call::Write, 2, ENOSPC);
  io.maxWrite = 500;  // the first write takes 500 bytes, the second fails: a disk that fills up
  EXPECT_EQ(GravaLinha(sampleLine('b'), file.string(), io), kGravaShortWrite);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openExisting", "seekEnd", "write", "write", "truncate", "close"}));
  EXPECT_EQ(readFile(file), old);
}

TEST(GravaLinha, PartialAndInterruptedWritesAreCompleted) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  FailingOutputIo io(FailingOutputIo::Call::Write, 2, EINTR);
  io.maxWrite = 500;
  EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io), kGravaOk);
  EXPECT_EQ(readFile(file), sampleLine() + "\r\n");
  // 500 + interrupted + 500 + 202
  EXPECT_EQ(std::count(io.calls.begin(), io.calls.end(), "write"), 4);
}

TEST(GravaLinha, AFailedMoveToTheEndGivesStatus4AndClosesTheFile) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  writeFile(file, "old\r\n");
  FailingOutputIo io(FailingOutputIo::Call::Seek, 1);
  EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io), kGravaSeekFailed);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openExisting", "seekEnd", "close"}));
  EXPECT_EQ(readFile(file), "old\r\n");
}

TEST(GravaLinha, AFailedCloseGivesStatus3) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  FailingOutputIo io(FailingOutputIo::Call::Close, 1);
  EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io), kGravaCloseFailed);
  EXPECT_EQ(readFile(file), sampleLine() + "\r\n");
}

TEST(GravaLinha, AMissingFileIsCreatedAfterTheOpenFails) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  FailingOutputIo io;
  EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io), kGravaOk);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openExisting", "createNew", "seekEnd", "write", "close"}));
  EXPECT_EQ(fs::file_size(file), 1202u);
}

TEST(GravaLinha, ANewFileGetsTheUsualPermissions) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  const mode_t mask = ::umask(022);
  EXPECT_EQ(GravaLinha(sampleLine(), file.string()), kGravaOk);
  ::umask(mask);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(GravaLinha, ACharacterDeviceIsWrittenWithoutMovingToItsEnd) {
  FailingOutputIo io;
  EXPECT_EQ(GravaLinha(sampleLine(), "/dev/null", io), kGravaOk);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openExisting", "write", "close"}));
  EXPECT_EQ(GravaLinha(sampleLine(), "/dev/null"), kGravaOk);
}

TEST(GravaLinha, TheSystemCallsTellADeviceFromAFile) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  writeFile(file, "");
  OutputIo& io = systemOutputIo();
  const int dev = io.openExisting("/dev/null");
  ASSERT_GE(dev, 0);
  EXPECT_TRUE(io.isDevice(dev));
  EXPECT_EQ(io.close(dev), 0);
  const int reg = io.openExisting(file.string().c_str());
  ASSERT_GE(reg, 0);
  EXPECT_FALSE(io.isDevice(reg));
  EXPECT_EQ(io.close(reg), 0);
  EXPECT_LT(io.createNew(file.string().c_str()), 0) << "an existing file is not created anew";
}

}  // namespace
}  // namespace generator

#endif  // _WIN32
