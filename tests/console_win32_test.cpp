// ctbgen.exe as Windows starts it: without standard handles, as a scheduled task or a service
// starts it (the missing ones are the null device, and the program does its work as if they were
// there), and with a directory whose name the ANSI code page cannot write.

#include "legacy/windows_api.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "legacy/windows_text.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

const fs::path kReference = fs::path("tests") / "data" / "reference";

// An inheritable handle on a new file for one standard stream of the child.
HANDLE captureFile(const fs::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

// A copy of the reference tree at `root`, writable.
void copyReference(const fs::path& root) {
  fs::copy(kReference / "legacy", root, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
  }
}

struct Started {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out, err;  // what came on the handles that were there
};

// Runs ctbgen.exe with `arguments`, detached from any console, its standard handles NULL where
// `missing` says (stdin, stdout, stderr) and files otherwise.
Started runWithout(const std::vector<bool>& missing, const std::wstring& arguments, const TempDir& capture) {
  const fs::path outPath = capture.path() / "stdout", errPath = capture.path() / "stderr";
  HANDLE in = missing[0] ? nullptr : captureFile(capture.path() / "stdin");
  HANDLE out = missing[1] ? nullptr : captureFile(outPath);
  HANDLE err = missing[2] ? nullptr : captureFile(errPath);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  const std::wstring exe = *legacy::wideFromUtf8(CTBGEN_EXE);
  std::wstring command = L"\"" + exe + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  Started result;
  if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "CreateProcessW: " << GetLastError();
  }
  for (HANDLE h : {in, out, err}) {
    if (h != nullptr) CloseHandle(h);
  }
  if (!missing[1]) result.out = fixtures::readFile(outPath);
  if (!missing[2]) result.err = fixtures::readFile(errPath);
  return result;
}

TEST(StandardHandles, MissingOnesAreTheNullDeviceAndTheRunGoesOn) {
  const std::string expected = fixtures::readFile(kReference / "expected" / "CTB.TXT");
  ASSERT_FALSE(expected.empty());
  const std::vector<std::vector<bool>> cases = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, true}};
  for (const std::vector<bool>& missing : cases) {
    SCOPED_TRACE(::testing::Message() << "without stdin " << missing[0] << ", stdout " << missing[1] << ", stderr "
                                      << missing[2]);
    TempDir capture;
    const Started version = runWithout(missing, L"--version", capture);
    EXPECT_EQ(version.exitCode, 0u) << version.err;
    if (!missing[1]) {
      EXPECT_EQ(version.out.rfind("ctbgen 1.0.0 (commit ", 0), 0u) << version.out;
    }

    TempDir tree;
    copyReference(tree.path());
    std::vector<std::pair<fs::path, std::string>> tables;
    for (const auto& entry : fs::recursive_directory_iterator(tree.path())) {
      if (entry.is_regular_file()) tables.emplace_back(entry.path(), fixtures::readFile(entry.path()));
    }
    const Started run = runWithout(missing, quoted(tree.path()), capture);
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_TRUE(fs::exists(tree.path() / "CTB.TXT") && fixtures::readFile(tree.path() / "CTB.TXT") == expected)
        << "CTB.TXT is missing or differs from the reference";
    if (!missing[1]) {
      EXPECT_NE(run.out.find("Geração do arquivo texto concluída com sucesso!!!"), std::string::npos);
    }
    for (const auto& [path, bytes] : tables) {
      EXPECT_TRUE(fixtures::readFile(path) == bytes) << path.string() << " changed";
    }
  }
}

// The argument is read as the wide command line: a Greek and Chinese name reaches the run whole,
// where the ANSI arguments would have turned it into question marks ("não encontrado").
TEST(ConsoleArguments, ADirectoryOutsideTheAnsiCodePageIsFound) {
  TempDir work, capture;
  const fs::path tree = work.path() / fs::path(u8"\u03a9\u03bc\u03ad\u03b3\u03b1 \u4e2d\u6587");
  copyReference(tree);
  const Started run = runWithout({false, false, false}, quoted(tree), capture);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_TRUE(fs::exists(tree / "CTB.TXT") &&
              fixtures::readFile(tree / "CTB.TXT") == fixtures::readFile(kReference / "expected" / "CTB.TXT"))
      << "CTB.TXT is missing or differs from the reference";
}

}  // namespace
