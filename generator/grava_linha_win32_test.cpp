// GravaLinha over the Windows calls: status codes, the port test, long and non-ANSI paths and
// backslash paths. Runs on Windows (and under Wine on the build machine).

#include "legacy/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/grava_linha.h"
#include "generator/run.h"
#include "legacy/file_io.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace generator {
namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using fixtures::TempDir;
using fixtures::writeFile;

using fixtures::sampleLine;

std::string withLineEnd(const std::string& text) { return text + "\r\n"; }

// The directory's full Windows path with a trailing backslash, as the run forms paths from it.
std::string windowsRoot(const TempDir& dir) {
  std::string root = dir.path().string();
  if (root.back() != '\\') root += '\\';
  return root;
}

// Runs a test body with the current directory set to `directory`, and puts the old one back.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const fs::path& directory) : old_(fs::current_path()) { fs::current_path(directory); }
  ~CurrentDirectory() { fs::current_path(old_); }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  fs::path old_;
};

// The system's calls, one kind of them failing on request, and a log of what was called with what.
using testkit::FaultyFileIo;
using Fail = FaultyFileIo::Call;

bool calledSeek(const std::vector<std::string>& calls) {
  for (const std::string& c : calls) {
    if (c == "seekEnd") return true;
  }
  return false;
}

// Holds a file open without sharing, the way another program can lock a file on Windows.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const fs::path& file)
      : handle_(CreateFileA(file.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr)) {}
  ~ExclusiveHolder() {
    if (held()) CloseHandle(handle_);
  }
  ExclusiveHolder(const ExclusiveHolder&) = delete;
  ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Started with CTB_TEST_HOLD naming a file, this program is the other program of a test: it
// opens the file as a viewer that lets others delete it would (read, write and delete sharing),
// says on its standard output whether it could, and holds it until its standard input closes.
const bool heldForAnotherProcess = [] {
  std::wstring path(32768, L'\0');
  const DWORD n = GetEnvironmentVariableW(L"CTB_TEST_HOLD", path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return false;
  path.resize(n);
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const char answer = held != INVALID_HANDLE_VALUE ? 'y' : 'n';
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &answer, 1, &done, nullptr);
  char byte = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &done, nullptr) && done > 0) {
  }
  ExitProcess(0);
}();

// A second process holding a file with delete sharing, as a viewer or an indexer does.
class SharingHolder {
 public:
  explicit SharingHolder(const fs::path& file) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (!CreatePipe(&childIn, &input_, &inherit, 0) || !CreatePipe(&output_, &childOut, &inherit, 0)) return;
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = childIn;
    start.hStdOutput = childOut;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    SetEnvironmentVariableW(L"CTB_TEST_HOLD", file.wstring().c_str());
    std::wstring command = L"\"" + self + L"\"";
    const bool started = CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &start, &process_) != 0;
    SetEnvironmentVariableW(L"CTB_TEST_HOLD", nullptr);
    CloseHandle(childIn);
    CloseHandle(childOut);
    char answer = 0;
    DWORD done = 0;
    held_ = started && ReadFile(output_, &answer, 1, &done, nullptr) && done == 1 && answer == 'y';
  }
  ~SharingHolder() {
    if (input_ != nullptr) CloseHandle(input_);  // the holder's standard input ends: it lets go
    if (process_.hProcess != nullptr) {
      WaitForSingleObject(process_.hProcess, 30000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (output_ != nullptr) CloseHandle(output_);
  }
  SharingHolder(const SharingHolder&) = delete;
  SharingHolder& operator=(const SharingHolder&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool held_ = false;
};

// The old CTB.TXT held by another program that lets it be deleted: the delete goes through, the
// name may stay until that program lets go. The run never appends to the old bytes.
TEST(GravaLinhaWin32, AnOldOutputHeldWithDeleteSharingIsNeverAppendedTo) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  const std::string old = withLineEnd(sampleLine('o')) + "meia linha";
  writeFile(file, old);
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  RunResult r;
  {
    SharingHolder holder(file);
    ASSERT_TRUE(holder.held()) << "the second process could not open the file";
    GenerationSession session(windowsRoot(dir), display, errors);
    ASSERT_TRUE(session.open());
    r = session.run();
    if (r.status != RunResult::Status::Success) {
      // The name survived the delete: the run stopped before its first line, saying why.
      EXPECT_EQ(r.status, RunResult::Status::Failed);
      EXPECT_EQ(r.lines, 0);
      EXPECT_EQ(display.notices, 0);
      ASSERT_EQ(errors.messages.size(), 1u);
      EXPECT_NE(errors.messages[0].text.find("continua lá depois de apagado"), std::string::npos)
          << errors.messages[0].text;
      EXPECT_EQ(readFile(file), old);
    }
  }
  // Or the name went with the delete, as on a system that removes it at once: a new file.
  if (r.status == RunResult::Status::Success) {
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(readFile(file).size(), 1202u);
    EXPECT_EQ(readFile(file).find("meia linha"), std::string::npos);
  }
}

// While the run holds CTB.TXT, no other program may write into it, rename or delete it; a viewer
// may read it. The check at the end finds the file it wrote.
TEST(GravaLinhaWin32, TheRunsOutputIsHeldAgainstWritersAndDeletesButNotReaders) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  LineAppender appender(legacy::systemFileIo());
  appender.reset(OutputTarget(file.string()));
  const std::string bytes = withLineEnd(sampleLine('a'));
  ASSERT_EQ(appender.append(bytes.data(), bytes.size()), kGravaOk);
  const std::wstring name = file.wstring();
  HANDLE reader = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "a viewer cannot read the file";
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "another program may write into the file";
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_FALSE(DeleteFileW(name.c_str()));
  EXPECT_FALSE(MoveFileW(name.c_str(), (dir.path() / "CTB.OLD").wstring().c_str()));
  ASSERT_EQ(appender.append(bytes.data(), bytes.size()), kGravaOk);
  EXPECT_EQ(appender.check(), TargetCheck::Same);
  EXPECT_EQ(appender.close(), kGravaOk);
  EXPECT_EQ(readFile(file), bytes + bytes);
}

TEST(GravaLinhaWin32, WritesANewFileAndAppendsToAnExistingOne) {
  TempDir dir;
  const std::string target = windowsRoot(dir) + "CTB.TXT";
  const std::string first = sampleLine('a');
  const std::string second = sampleLine('b');
  ASSERT_EQ(GravaLinha(first, target), kGravaOk);
  EXPECT_EQ(readFile(target), withLineEnd(first));
  ASSERT_EQ(GravaLinha(second, target), kGravaOk);
  EXPECT_EQ(readFile(target), withLineEnd(first) + withLineEnd(second)) << "the old line first, 2404 bytes";

  // Trailing blanks of the text stay in the line; bytes above 127 go out as they stand.
  const std::string padded = std::string("090\xC7\xE3o\x80") + std::string(100, ' ');
  ASSERT_EQ(GravaLinha(padded, target), kGravaOk);
  EXPECT_EQ(readFile(target).substr(2404), withLineEnd(padded));
}

TEST(GravaLinhaWin32, TheStatusCodesOfEachFailingCall) {
  TempDir dir;
  const std::string target = windowsRoot(dir) + "CTB.TXT";
  const std::string old = withLineEnd(sampleLine('o'));
  struct Case {
    Fail fail;
    std::uint8_t status;
    bool lineWritten;
  };
  for (const Case& c : {Case{Fail::Seek, kGravaSeekFailed, false},
                        Case{Fail::Write, kGravaShortWrite, false},
                        Case{Fail::Close, kGravaCloseFailed, true}}) {
    writeFile(target, old);
    FaultyFileIo io(legacy::systemFileIo(), c.fail);
    EXPECT_EQ(GravaLinha(sampleLine(), target, io), c.status) << "failing call " << static_cast<int>(c.fail);
    EXPECT_EQ(readFile(target), c.lineWritten ? old + withLineEnd(sampleLine()) : old);
    EXPECT_EQ(io.calls.back(), "close") << "the handle is closed before the status is returned";
    // An open handle would keep the file from being deleted.
    EXPECT_TRUE(DeleteFileA(target.c_str())) << "handle left open after status " << int(c.status);
  }
}

TEST(GravaLinhaWin32, AShortWriteCutsTheFileBackToItsOldLength) {
  TempDir dir;
  const std::string target = windowsRoot(dir) + "CTB.TXT";
  const std::string old = withLineEnd(sampleLine('o'));
  writeFile(target, old);
  FaultyFileIo io(legacy::systemFileIo());
  io.capacity = 700;  // part of the line gets in, then the disk is full
  EXPECT_EQ(GravaLinha(sampleLine(), target, io), kGravaShortWrite);
  EXPECT_EQ(readFile(target), old) << "only whole lines stay in the file";
  EXPECT_EQ(io.calls.back(), "close");

  // Writes that take the line in several pieces still give one whole line.
  FaultyFileIo pieces(legacy::systemFileIo());
  pieces.maxWrite = 500;
  EXPECT_EQ(GravaLinha(sampleLine('p'), target, pieces), kGravaOk);
  EXPECT_EQ(readFile(target), old + withLineEnd(sampleLine('p')));
  EXPECT_EQ(std::count(pieces.calls.begin(), pieces.calls.end(), "write"), 3);
}

TEST(GravaLinhaWin32, AMissingFileIsCreatedOnlyWhenTheOpenFails) {
  TempDir dir;
  const std::string target = windowsRoot(dir) + "CTB.TXT";
  FaultyFileIo io(legacy::systemFileIo());
  ASSERT_EQ(GravaLinha(sampleLine(), target, io), kGravaOk);
  EXPECT_EQ((std::vector<std::string>{"openForAppend", "createForAppend", "seekEnd", "write", "close"}), io.calls);

  // The existing file is opened, never created anew.
  FaultyFileIo again(legacy::systemFileIo());
  ASSERT_EQ(GravaLinha(sampleLine(), target, again), kGravaOk);
  EXPECT_EQ((std::vector<std::string>{"openForAppend", "seekEnd", "write", "close"}), again.calls);
  EXPECT_EQ(readFile(target).size(), 2404u);

  // Should the first open of an existing file fail, the creation does not empty it.
  FaultyFileIo refused(legacy::systemFileIo(), Fail::OpenForAppend);
  EXPECT_EQ(GravaLinha(sampleLine(), target, refused), kGravaOpenFailed);
  EXPECT_EQ(readFile(target).size(), 2404u);
}

TEST(GravaLinhaWin32, ATargetThatCannotBeWrittenGivesStatus1AndStaysUnchanged) {
  TempDir dir;
  const std::string old = withLineEnd(sampleLine('o'));

  const fs::path readOnly = dir.path() / "SOLEITUR.TXT";
  writeFile(readOnly, old);
  ASSERT_TRUE(SetFileAttributesA(readOnly.string().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GravaLinha(sampleLine(), readOnly.string()), kGravaOpenFailed)
      << "read-only is not enforced for this user (Wine run as root?)";
  EXPECT_EQ(readFile(readOnly), old);
  EXPECT_NE(GetFileAttributesA(readOnly.string().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesA(readOnly.string().c_str(), FILE_ATTRIBUTE_NORMAL);

  const fs::path locked = dir.path() / "BLOQUEADO.TXT";
  writeFile(locked, old);
  {
    ExclusiveHolder holder(locked);
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(GravaLinha(sampleLine(), locked.string()), kGravaOpenFailed);
  }
  EXPECT_EQ(readFile(locked), old);

  fs::create_directory(dir.path() / "PASTA");
  EXPECT_EQ(GravaLinha(sampleLine(), (dir.path() / "PASTA").string()), kGravaOpenFailed);
  EXPECT_EQ(GravaLinha(sampleLine(), windowsRoot(dir) + "NAOEXISTE\\CTB.TXT"), kGravaOpenFailed);
  EXPECT_FALSE(fs::exists(dir.path() / "NAOEXISTE"));
  EXPECT_EQ(GravaLinha(sampleLine(), ""), kGravaOpenFailed);
  EXPECT_EQ(GravaLinha(sampleLine(), "   "), kGravaOpenFailed);
}

TEST(GravaLinhaWin32, ATextLongerThan1998CharactersIsNotWritten) {
  TempDir dir;
  const std::string target = windowsRoot(dir) + "CTB.TXT";
  EXPECT_EQ(GravaLinha(std::string(1999, 'x'), target), kGravaShortWrite);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(GravaLinha(std::string(1998, 'x'), target), kGravaOk);
  EXPECT_EQ(readFile(target).size(), 2000u);
}

// The name test: "COM" or "LPT" in upper case at the start of the path, on a handle that is a port.
TEST(GravaLinhaWin32, PortsAreWrittenWithoutMovingToTheirEnd) {
  for (const char* port : {"COM1", "LPT1", "COM2:", "LPT3  "}) {
    const std::string name = std::string(port).substr(0, std::string(port).find_last_not_of(' ') + 1);
    testkit::MemoryFileIo device;
    device.devices.insert(name);
    FaultyFileIo io(device);
    EXPECT_EQ(GravaLinha(sampleLine(), port, io), kGravaOk) << port;
    EXPECT_FALSE(calledSeek(io.calls)) << port << " is a port";
    EXPECT_EQ(device.files[name].size(), 1202u) << port;
    ASSERT_EQ(io.appended.size(), 1u);
    EXPECT_EQ(io.appended[0], std::string(port).substr(0, std::string(port).find_last_not_of(' ') + 1))
        << "a device name is opened as given";
  }
  for (const char* notAPort : {"com1", "Com1", "lpt1", "PRN", "CON1"}) {
    testkit::MemoryFileIo memory;
    FaultyFileIo io(memory);
    EXPECT_EQ(GravaLinha(sampleLine(), notAPort, io), kGravaOk) << notAPort;
    EXPECT_TRUE(calledSeek(io.calls)) << notAPort << " does not pass the upper-case test";
  }
}

TEST(GravaLinhaWin32, AFileWhosePathBeginsWithComIsAppendedTo) {
  TempDir dir;
  CurrentDirectory here(dir.path());
  fs::create_directory(dir.path() / "COMPRAS");
  fs::create_directory(dir.path() / "LPTDADOS");
  for (const char* relative : {"COMPRAS\\CTB.TXT", "LPTDADOS\\CTB.TXT", "COMUM.TXT"}) {
    ASSERT_EQ(GravaLinha(sampleLine('a'), relative), kGravaOk) << relative;
    ASSERT_EQ(GravaLinha(sampleLine('b'), relative), kGravaOk) << relative;
    EXPECT_EQ(readFile(dir.path() / relative), withLineEnd(sampleLine('a')) + withLineEnd(sampleLine('b')))
        << relative << " must not be overwritten from its start";
  }
  // A pretended ordinary file behind a port-like name is moved to its end as well.
  testkit::MemoryFileIo memory;
  FaultyFileIo io(memory);
  EXPECT_EQ(GravaLinha(sampleLine(), "COMPRAS\\CTB.TXT", io), kGravaOk);
  EXPECT_TRUE(calledSeek(io.calls));
}

std::wstring wideOf(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// A full path as the file calls take it at any length.
fs::path longPath(const std::string& utf8) { return fs::path(L"\\\\?\\" + wideOf(utf8)); }

// Paths as Windows users have them: beyond the old 128 characters, at and beyond MAX_PATH, with
// Greek and CJK names, in UTF-8 inside the program.
TEST(GravaLinhaWin32, LongAndNonAnsiPathsAreWrittenWhole) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  for (const std::size_t length : {127, 128, 259, 260, 299, 600}) {
    SCOPED_TRACE(length);
    // Directories of 100 characters at most, then a file name that makes up the length.
    std::string path = root + std::to_string(length);
    ASSERT_TRUE(CreateDirectoryW(longPath(path).c_str(), nullptr));
    while (length - path.size() > 112) {
      path += "\\" + std::string(100, 'D');
      ASSERT_TRUE(CreateDirectoryW(longPath(path).c_str(), nullptr));
    }
    path += "\\" + std::string(length - path.size() - 5, 'A') + ".TXT";
    ASSERT_EQ(path.size(), length);
    EXPECT_EQ(GravaLinha(sampleLine('a'), path), kGravaOk);
    EXPECT_EQ(GravaLinha(sampleLine('b'), path + "   "), kGravaOk);
    EXPECT_EQ(readFile(longPath(path)), withLineEnd(sampleLine('a')) + withLineEnd(sampleLine('b')));
  }
  for (const std::string name : {"\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE", "\xE6\x95\xB0\xE6\x8D\xAE", "A\xC3\xA7\xC3\xA3o"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(CreateDirectoryW(wideOf(root + name).c_str(), nullptr));
    const std::string target = root + name + "\\CTB.TXT";
    EXPECT_EQ(GravaLinha(sampleLine(), target), kGravaOk);
    EXPECT_EQ(readFile(fs::path(wideOf(target))), withLineEnd(sampleLine()));
    EXPECT_TRUE(legacy::systemFileIo().remove(target.c_str()).ok());
    EXPECT_FALSE(fs::exists(fs::path(wideOf(target))));
  }
  // Bytes that are not UTF-8 name no file: refused, never guessed at.
  EXPECT_EQ(OutputTarget(root + "\xC7\xC3O.TXT").error().code, ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(GravaLinha(sampleLine(), root + "\xC7\xC3O.TXT"), kGravaOpenFailed);
}

TEST(GravaLinhaWin32, BackslashPathsAndTheFileSystemsCaseRule) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  fs::create_directories(dir.path() / "EMP00012" / "2009");
  const std::string target = root + "EMP00012\\2009\\CTB.TXT";
  ASSERT_EQ(GravaLinha(sampleLine('a'), target), kGravaOk);
  // The same file, named with trailing blanks, in another case and with forward slashes.
  ASSERT_EQ(GravaLinha(sampleLine('b'), target + "   "), kGravaOk);
  ASSERT_EQ(GravaLinha(sampleLine('c'), root + "emp00012\\2009\\ctb.txt"), kGravaOk);
  std::string forward = target;
  for (char& ch : forward) {
    if (ch == '\\') ch = '/';
  }
  ASSERT_EQ(GravaLinha(sampleLine('d'), forward), kGravaOk);
  EXPECT_EQ(readFile(dir.path() / "EMP00012" / "2009" / "CTB.TXT"),
            withLineEnd(sampleLine('a')) + withLineEnd(sampleLine('b')) + withLineEnd(sampleLine('c')) +
                withLineEnd(sampleLine('d')));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path() / "EMP00012" / "2009")) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(GravaLinhaWin32, AReadOnlyOldOutputIsNotDeleted) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  legacy::FileIo& io = legacy::systemFileIo();
  EXPECT_EQ(io.remove(file.string().c_str()).error, legacy::FileError::NotFound);
  writeFile(file, "old\r\n");
  ASSERT_TRUE(SetFileAttributesA(file.string().c_str(), FILE_ATTRIBUTE_READONLY));
  const legacy::FileStatus removed = io.remove(file.string().c_str());
  EXPECT_EQ(removed.error, legacy::FileError::AccessDenied);
  EXPECT_EQ(static_cast<DWORD>(removed.code), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(removed.text, "Acesso negado (5)");
  EXPECT_EQ(readFile(file), "old\r\n");
  ASSERT_TRUE(SetFileAttributesA(file.string().c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(io.remove(file.string().c_str()).ok());
  EXPECT_FALSE(fs::exists(file));
}

TEST(GravaLinhaWin32, ABareFileNameIsTheOneInTheCurrentDirectory) {
  TempDir dir;
  CurrentDirectory here(dir.path());
  FaultyFileIo io(legacy::systemFileIo());
  ASSERT_EQ(GravaLinha(sampleLine(), "CTB.TXT", io), kGravaOk);
  EXPECT_EQ(readFile(dir.path() / "CTB.TXT"), withLineEnd(sampleLine()));
  ASSERT_EQ(io.appended.size(), 1u);
  EXPECT_EQ(fs::path(io.appended[0]), dir.path() / "CTB.TXT") << "opened by its full path, not searched for";
  ASSERT_EQ(GravaLinha(sampleLine(), ".\\CTB.TXT"), kGravaOk);
  EXPECT_EQ(readFile(dir.path() / "CTB.TXT").size(), 2404u);
}

}  // namespace
}  // namespace generator
