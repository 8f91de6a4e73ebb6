#include "generator/grava_linha.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace generator {
namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using fixtures::TempDir;
using fixtures::writeFile;

using fixtures::sampleLine;

// The system's calls, one of them failing on request, with a log of what was called.
using testkit::FaultyFileIo;
using Call = FaultyFileIo::Call;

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
    FaultyFileIo io(legacy::systemFileIo());
    EXPECT_EQ(GravaLinha(sampleLine(), name, io), kGravaOk);
    EXPECT_EQ(readFile(dir.path() / name), "old\r\n" + sampleLine() + "\r\n");
    EXPECT_EQ(io.calls, (std::vector<std::string>{"openForAppend", "seekEnd", "write", "close"}));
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
  FaultyFileIo io(legacy::systemFileIo(), Call::OpenForAppend, 1, EACCES);
  EXPECT_EQ(GravaLinha(sampleLine('b'), file.string(), io), kGravaOpenFailed);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openForAppend", "createForAppend"}));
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
  FaultyFileIo io(legacy::systemFileIo(), Call::Write, 2, ENOSPC);
  io.maxWrite = 500;  // the first write takes 500 bytes, the second fails: a disk that fills up
  EXPECT_EQ(GravaLinha(sampleLine('b'), file.string(), io), kGravaShortWrite);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openForAppend", "seekEnd", "write", "write", "truncate", "close"}));
  EXPECT_EQ(readFile(file), old);
}

TEST(GravaLinha, PartialAndInterruptedWritesAreCompleted) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  FaultyFileIo io(legacy::systemFileIo(), Call::Write, 2, EINTR);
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
  FaultyFileIo io(legacy::systemFileIo(), Call::Seek, 1);
  EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io), kGravaSeekFailed);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openForAppend", "seekEnd", "close"}));
  EXPECT_EQ(readFile(file), "old\r\n");
}

TEST(GravaLinha, AFailedCloseGivesStatus3) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  FaultyFileIo io(legacy::systemFileIo(), Call::Close, 1);
  EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io), kGravaCloseFailed);
  EXPECT_EQ(readFile(file), sampleLine() + "\r\n");
}

TEST(GravaLinha, AMissingFileIsCreatedAfterTheOpenFails) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  FaultyFileIo io(legacy::systemFileIo());
  EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io), kGravaOk);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openForAppend", "createForAppend", "seekEnd", "write", "close"}));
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

TEST(GravaLinha, ADeviceIsSeekedLikeAFileAndAStreamIsWrittenWhereItStands) {
  // No call of its own tells a device: a character device that can move (/dev/null) loses
  // nothing by the move to its end, and a stream that cannot (a pipe) answers the move with
  // ESPIPE and gets the line where it stands.
  FaultyFileIo io(legacy::systemFileIo());
  EXPECT_EQ(GravaLinha(sampleLine(), "/dev/null", io), kGravaOk);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openForAppend", "seekEnd", "write", "close"}));

  TempDir dir;
  const fs::path fifo = dir.path() / "PIPE";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FaultyFileIo piped(legacy::systemFileIo());
  EXPECT_EQ(GravaLinha(sampleLine('p'), fifo.string(), piped), kGravaOk);
  EXPECT_EQ(piped.calls, (std::vector<std::string>{"openForAppend", "seekEnd", "write", "close"}));
  std::string got(1300, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_EQ(n, 1202);
  got.resize(1202);
  EXPECT_EQ(got, sampleLine('p') + "\r\n");
}

TEST(GravaLinha, TheFailingCallsErrorIsKeptThroughTheCleanUp) {
  // The run's message names the system's reason: the close and cut-back after a failure must not
  // overwrite it, and a line that goes in leaves no error behind.
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  writeFile(file, "old\r\n");
  struct Case { Call call; int error; GravaStatus status; };
  for (const Case c : {Case{Call::Seek, EBADF, kGravaSeekFailed},
                       Case{Call::Write, ENOSPC, kGravaShortWrite},
                       Case{Call::Close, EIO, kGravaCloseFailed}}) {
    FaultyFileIo io(legacy::systemFileIo(), c.call, 1, c.error);
    legacy::FileStatus why;
    EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io, &why), c.status);
    EXPECT_EQ(why.code, c.error);
    EXPECT_EQ(why.text, legacy::describeErrno(c.error));
    EXPECT_EQ(GravaLinha(sampleLine(), file.string(), io, &why), kGravaOk);
    EXPECT_TRUE(why.ok());
  }
  // The real calls' own errors, as portable kinds: a missing directory, and a full device.
  legacy::FileIo& system = legacy::systemFileIo();
  legacy::FileStatus why;
  EXPECT_EQ(GravaLinha(sampleLine(), (dir.path() / "NAO" / "CTB.TXT").string(), system, &why), kGravaOpenFailed);
  EXPECT_EQ(why.error, legacy::FileError::NotFound);
  EXPECT_EQ(why.code, ENOENT);
  EXPECT_EQ(GravaLinha(sampleLine(), "/dev/full", system, &why), kGravaShortWrite);
  EXPECT_EQ(why.error, legacy::FileError::Other);
  EXPECT_EQ(why.code, ENOSPC);
  EXPECT_EQ(legacy::describeSystemError(ENOSPC), "Não há espaço disponível no dispositivo (28)");
}

TEST(GravaLinha, TheRunsFormWritesTheLineAndItsEndInOneWrite) {
  TempDir dir;
  const OutputTarget target((dir.path() / "CTB.TXT").string() + "  ");
  ASSERT_TRUE(target.valid());
  EndedLine<1200> line;
  std::array<char, 1200>& text = line;
  const std::string sample = sampleLine('r');
  std::copy(sample.begin(), sample.end(), text.begin());
  FaultyFileIo io(legacy::systemFileIo());
  EXPECT_EQ(GravaLinha(line, target, io), kGravaOk);
  EXPECT_EQ(GravaLinha(line, target, io), kGravaOk);
  EXPECT_EQ(std::count(io.calls.begin(), io.calls.end(), "write"), 2);
  EXPECT_EQ(readFile(dir.path() / "CTB.TXT"), sample + "\r\n" + sample + "\r\n");
  // A path that cannot be opened as given says why, as the open would.
  EXPECT_EQ(OutputTarget("  ").error().error, legacy::FileError::NotFound);
  EXPECT_EQ(OutputTarget("  ").error().code, ENOENT);
  EXPECT_EQ(OutputTarget(std::string("A\0B", 3)).error().code, EINVAL);
  EXPECT_EQ(OutputTarget(std::string(5000, 'A')).error().code, ENAMETOOLONG);
  legacy::FileStatus why;
  EXPECT_EQ(GravaLinha(line, OutputTarget(std::string(5000, 'A')), io, &why), kGravaOpenFailed);
  EXPECT_EQ(why.code, ENAMETOOLONG);
  EXPECT_EQ(why.text, legacy::describeErrno(ENAMETOOLONG));
}

TEST(GravaLinha, TheOldOutputIsDeletedUnlessItIsWriteProtected) {
  // Judged by the mode bits, so that root, who may write anything, is refused as anyone is.
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  // Nothing there is NotFound; what stays is AccessDenied or NotAFile; a path that cannot be
  // looked at is any other kind, never taken for one that stays.
  using legacy::FileError;
  legacy::FileIo& io = legacy::systemFileIo();
  EXPECT_EQ(io.remove(file.c_str()).error, FileError::NotFound);
  EXPECT_EQ(io.remove((dir.path() / "NAO" / "CTB.TXT").c_str()).error, FileError::NotFound);
  writeFile(file, "old\r\n");
  EXPECT_TRUE(io.remove(file.c_str()).ok());
  EXPECT_FALSE(fs::exists(file));

  writeFile(file, "old\r\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  legacy::FileStatus removed = io.remove(file.c_str());
  EXPECT_EQ(removed.error, FileError::AccessDenied);
  EXPECT_EQ(removed.code, EACCES);
  EXPECT_EQ(readFile(file), "old\r\n");
  fs::permissions(file, fs::perms::group_write, fs::perm_options::add);  // one write bit is enough
  EXPECT_TRUE(io.remove(file.c_str()).ok());

  fs::create_directory(file);  // an empty directory of the name is not the old output either
  removed = io.remove(file.c_str());
  EXPECT_EQ(removed.error, FileError::NotAFile);
  EXPECT_EQ(removed.code, EISDIR);
  EXPECT_TRUE(fs::is_directory(file));
  fs::create_directories(dir.path() / "CTB.TXT" / "inside");
  removed = io.remove(file.c_str());
  EXPECT_EQ(removed.error, FileError::NotAFile);
  EXPECT_EQ(removed.code, EISDIR);
  EXPECT_TRUE(fs::is_directory(file / "inside"));

  const std::string looped = (dir.path() / "LOOP" / "CTB.TXT").string();
  fs::create_symlink(dir.path() / "LOOP", dir.path() / "LOOP");
  removed = io.remove(looped.c_str());
  EXPECT_EQ(removed.error, FileError::Other);
  EXPECT_EQ(removed.code, ELOOP);
}

TEST(GravaLinha, TheSystemCallsTellADeviceAStreamAndAFile) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  writeFile(file, "");
  legacy::FileIo& io = legacy::systemFileIo();
  legacy::FileStatus status;
  legacy::WriteFile dev = io.openForAppend("/dev/null", status);
  ASSERT_TRUE(dev.isOpen()) << status.text;
  EXPECT_TRUE(dev.isDevice());
  EXPECT_TRUE(dev.close().ok());
  legacy::WriteFile reg = io.openForAppend(file.string().c_str(), status);
  ASSERT_TRUE(reg.isOpen()) << status.text;
  EXPECT_FALSE(reg.isDevice());
  EXPECT_TRUE(reg.close().ok());
  EXPECT_FALSE(io.createForAppend(file.string().c_str(), status).isOpen()) << "an existing file is not created anew";
  EXPECT_EQ(status.error, legacy::FileError::Exists);
  EXPECT_EQ(status.code, EEXIST);

  // A pipe cannot move to its end: the layer says so by kind, not by ESPIPE above it.
  const fs::path fifo = dir.path() / "PIPE";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  legacy::WriteFile pipe = io.openForAppend(fifo.c_str(), status);
  ASSERT_TRUE(pipe.isOpen()) << status.text;
  EXPECT_LT(pipe.seekEnd(status), 0);
  EXPECT_EQ(status.error, legacy::FileError::NotSeekable);
  EXPECT_TRUE(pipe.close().ok());
  ::close(reader);
}

}  // namespace
}  // namespace generator

