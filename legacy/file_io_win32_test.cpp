// The Win32 file layer under the table driver: what each failure is taken for, reads at offsets,
// creation of missing tables only, listings and the path limit. Runs on Windows and under Wine.

#include "legacy/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "legacy/file_io.h"
#include "legacy/paths.h"
#include "tests/support/fixtures.h"
#include "tests/support/long_paths.h"

namespace legacy {
namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using fixtures::TempDir;
using fixtures::writeFile;

// Every test appends names straight to this result, so it must end in exactly one separator. The
// path must not be empty, because back() is undefined on an empty string.
std::string windowsRoot(const TempDir& dir) {
  std::string root = dir.path().string();
  if (root.back() != '\\') root += '\\';
  return root;
}

TEST(Win32FileIo, ReadsAtOffsetsAndSizesAFile) {
  TempDir dir;
  writeFile(dir.path() / "TABELA.DBF", "0123456789");
  FileStatus status;
  auto file = systemFileIo().open(windowsRoot(dir) + "TABELA.DBF", false, status);
  ASSERT_TRUE(file) << status.text;
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(file->size(), 10);
  char buffer[16] = {};
  EXPECT_EQ(file->readAt(3, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  // The file has ten bytes, so offset 8 leaves only '8' and '9': 16 are asked for and 2 are given.
  // The buffer holds all 16, so even a full read would fit.
  EXPECT_EQ(file->readAt(8, buffer, 16), 2) << "a read across the end gives what is there";
  EXPECT_EQ(std::string(buffer, 2), "89");
  // An offset equal to the size and one far beyond it both give 0, so callers see the end of the
  // file as an empty read and not as an error.
  EXPECT_EQ(file->readAt(10, buffer, 4), 0);
  EXPECT_EQ(file->readAt(1000, buffer, 4), 0);
  // Reads at explicit offsets do not depend on one another.
  EXPECT_EQ(file->readAt(0, buffer, 1), 1);
  EXPECT_EQ(buffer[0], '0');

  // Opened for writing as well, the file is still read the same and nothing is written to it.
  auto shared = systemFileIo().open(windowsRoot(dir) + "TABELA.DBF", true, status);
  // The read-only object from above is still alive here, so this open also checks that a reader
  // and a writable open can hold the same table together.
  ASSERT_TRUE(shared) << status.text;
  EXPECT_EQ(shared->readAt(5, buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "56789");
  // Both objects are let go before the fixture reads the file back, so the comparison does not
  // depend on how they share it.
  shared.reset();
  file.reset();
  EXPECT_EQ(readFile(dir.path() / "TABELA.DBF"), "0123456789");
}

TEST(Win32FileIo, TablesOpenSharedWithOtherReaders) {
  TempDir dir;
  writeFile(dir.path() / "TABELA.DBF", "abc");
  FileStatus status;
  auto first = systemFileIo().open(windowsRoot(dir) + "TABELA.DBF", true, status);
  ASSERT_TRUE(first) << status.text;
  // Both opens ask for writing while the first is still held. Windows checks each open's access
  // against the other's share mode, so sharing for reading alone would end in a sharing violation
  // here.
  auto second = systemFileIo().open(windowsRoot(dir) + "TABELA.DBF", true, status);
  EXPECT_TRUE(second) << "a second open of the same table: " << status.text;
}

TEST(Win32FileIo, WhatAFailedOpenIsTakenFor) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  FileStatus status;

  EXPECT_FALSE(systemFileIo().open(root + "FALTA.DBF", false, status));
  EXPECT_EQ(status.error, FileError::NotFound);
  // The category, the system's code and the text are checked apart. ERROR_FILE_NOT_FOUND (2) and
  // ERROR_PATH_NOT_FOUND (3) both become NotFound, while code and text still tell which of the two
  // it was.
  EXPECT_EQ(status.code, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(status.text, "O sistema não pode encontrar o arquivo especificado (2)");

  EXPECT_FALSE(systemFileIo().open(root + "FALTA\\DIARIO.DBF", false, status));
  EXPECT_EQ(status.error, FileError::NotFound) << "a missing directory is a missing table too";
  EXPECT_EQ(status.code, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(status.text, "O sistema não pode encontrar o caminho especificado (3)");

  // A directory is no table in either mode, and must not be taken for a read-only file.
  fs::create_directory(dir.path() / "PASTA.DBF");
  for (bool writable : {false, true}) {
    EXPECT_FALSE(systemFileIo().open(root + "PASTA.DBF", writable, status));
    EXPECT_EQ(status.error, FileError::NotAFile) << "writable " << writable << ": " << status.text;
    // The number is 5, the same as for the read-only file further down. The system's code alone
    // cannot separate the two cases, so the layer has to find out that the path is a directory.
    EXPECT_EQ(status.text, "É um diretório (5)");
  }

  // Neither is a device.
  EXPECT_FALSE(systemFileIo().open("NUL", false, status));
  EXPECT_EQ(status.error, FileError::NotAFile) << status.text;
  EXPECT_EQ(status.text, "É um dispositivo, não um arquivo em disco (222)");

  // A read-only file refuses the writable open only: the driver then falls back to reading.
  writeFile(dir.path() / "SOLEITUR.DBF", "abc");
  ASSERT_TRUE(SetFileAttributesA((root + "SOLEITUR.DBF").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(systemFileIo().open(root + "SOLEITUR.DBF", true, status))
      << "read-only is not enforced for this user (Wine run as root?)";
  EXPECT_EQ(status.error, FileError::AccessDenied);
  EXPECT_EQ(status.text, "Acesso negado (5)");
  auto readOnly = systemFileIo().open(root + "SOLEITUR.DBF", false, status);
  EXPECT_TRUE(readOnly) << status.text;
  readOnly.reset();
  // Windows refuses to delete a file that carries the read-only attribute, so it is cleared again
  // before the temporary directory is given up.
  SetFileAttributesA((root + "SOLEITUR.DBF").c_str(), FILE_ATTRIBUTE_NORMAL);

  // A file another program holds without sharing is denied, not missing.
  writeFile(dir.path() / "BLOQUEIO.DBF", "abc");
  // A share mode of 0 makes the system refuse further opens for reading or writing until this
  // handle is closed. The handle must therefore stay open across the checks below.
  HANDLE holder = CreateFileA((root + "BLOQUEIO.DBF").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(systemFileIo().open(root + "BLOQUEIO.DBF", false, status));
  // For a file, a sharing violation is reported as AccessDenied. The same system code from
  // lockDirectory is reported as InUse, so the category depends on the call as well as on the
  // code.
  EXPECT_EQ(status.error, FileError::AccessDenied);
  EXPECT_EQ(status.code, ERROR_SHARING_VIOLATION);
  CloseHandle(holder);
}

TEST(Win32FileIo, APathTooLongFailsAndIsNeverCut) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  // Beyond what even the long path form takes (32767 characters), and a name beyond what a file
  // system of Windows holds (255).
  std::string tooLong = root;
  // 170 parts of 201 characters make 34170, past the limit of 32767. Each name has 200 characters,
  // within the 255 a file system takes, so the total length alone is at fault.
  for (int i = 0; i < 170; ++i) tooLong += std::string(200, 'X') + '\\';
  tooLong += "A.DBF";
  // The second path is short as a whole, but its last name has 256 + 4 = 260 characters. Both
  // kinds of excess must end in the same error from open and create.
  for (const std::string& path : {tooLong, root + std::string(256, 'X') + ".DBF"}) {
    SCOPED_TRACE(path.size());
    FileStatus status;
    EXPECT_FALSE(systemFileIo().open(path, false, status));
    EXPECT_EQ(status.error, FileError::Other) << "too long is not missing: no table may be created for it";
    EXPECT_EQ(status.text, "O nome do arquivo ou a extensão é muito grande (206)");
    const FileStatus created = systemFileIo().create(path, "abc");
    EXPECT_FALSE(created.ok());
    EXPECT_EQ(created.code, ERROR_FILENAME_EXCED_RANGE);
    // The probe carries a status beside the presence. A caller has to look at the status first, or
    // a path that could not be examined would pass for a free name.
    const Probe probed = systemFileIo().probe(path);
    EXPECT_FALSE(probed.status.ok()) << "a path that cannot be checked is not a missing one";
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing made under a cut name";
  }
}

// Paths as Windows users have them: directories around MAX_PATH and beyond, and names outside
// the ANSI code page, reached by every call of the layer.
TEST(Win32FileIo, LongAndNonAnsiPathsAreReachedByEveryCall) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  std::vector<std::string> directories;
  // MAX_PATH is 260 and counts the terminating NUL, so 259 is the longest path of the short form,
  // 260 the first beyond it and 299 well past it.
  for (std::size_t length : {259u, 260u, 299u}) directories.push_back(fixtures::makeDirectoryOfLength(root, length));
  // The name is spelled as UTF-8 bytes, so the test does not depend on the encoding the compiler
  // assumes for the source. The final separator is cut for the making of the directory and kept
  // for the names appended later.
  const std::string greekAndChinese = root + "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe4\xb8\xad\xe6\x96\x87\\";
  fixtures::makeDirectories(greekAndChinese.substr(0, greekAndChinese.size() - 1));
  directories.push_back(greekAndChinese);

  for (const std::string& directory : directories) {
    SCOPED_TRACE(directory.size());
    const std::string journal = directory + "EMP00001\\2009\\DIARIO.DBF";
    fixtures::makeDirectories(directory + "EMP00001\\2009");
    EXPECT_EQ(systemFileIo().probe(directory).presence, Presence::Directory);
    // The probe before the create must say Missing and the one after it File. Without the first
    // check, a probe that took every path for a file would pass.
    EXPECT_EQ(systemFileIo().probe(journal).presence, Presence::Missing);
    ASSERT_TRUE(systemFileIo().create(journal, "diario").ok());
    EXPECT_EQ(systemFileIo().probe(journal).presence, Presence::File);
    FileStatus status;
    auto file = systemFileIo().open(journal, true, status);
    ASSERT_TRUE(file) << status.text;
    // The six bytes fill the buffer and leave no room for a terminator, so the string below is
    // built with an explicit length.
    char buffer[6];
    EXPECT_EQ(file->readAt(0, buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "diario");
    file.reset();
    std::vector<std::string> names;
    ASSERT_TRUE(systemFileIo().list(directory + "EMP00001\\2009", names));
    EXPECT_EQ(names, std::vector<std::string>{"DIARIO.DBF"});
    // The file was made with upper-case names and is looked for in lower case, so the match must
    // ignore case in the long and non-ANSI directories too.
    EXPECT_EQ(systemFileIo().probe(directory + "emp00001\\2009\\diario.dbf").presence, Presence::File);
    // The hold lives to the end of the loop's body and is released before the next directory is
    // taken. The journal's object was let go earlier, so the lock is tried with no file of this
    // test open below it.
    const auto hold = systemFileIo().lockDirectory(directory, status);
    EXPECT_TRUE(hold) << status.text;
  }
  std::vector<std::string> names;
  ASSERT_TRUE(systemFileIo().list(root, names));
  // The list may hold other entries in whatever order the system gives, so the name is searched
  // for and the whole list is not compared.
  EXPECT_NE(std::find(names.begin(), names.end(), "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe4\xb8\xad\xe6\x96\x87"),
            names.end())
      << "a listed name comes back as UTF-8";
}

// The lock of a run is the directory's handle: no file is created, opened or deleted for it, so a
// user's file of any name is left as it was; a second run is still kept out, and lists, reads and
// creates in the directory go on meanwhile.
TEST(Win32FileIo, TheLockHoldsTheDirectoryAndTouchesNoFileInIt) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  // The second file's content starts with a NUL, so its length of 3 is given. Built from the bare
  // literal, the string would be empty and the comparison at the end would prove little.
  const std::vector<std::pair<std::string, std::string>> users = {
      {"CTBGEN.LCK", "arquivo do usuário\r\n"}, {"ctb.lck", std::string("\x00\x01\x02", 3)}};
  for (const auto& [name, bytes] : users) writeFile(dir.path() / name, bytes);

  FileStatus status;
  auto first = systemFileIo().lockDirectory(root, status);
  ASSERT_TRUE(first) << status.text;
  // The second attempt comes from the same process and is still refused, so the exclusion rests on
  // the open handle and not on which program asks.
  EXPECT_FALSE(systemFileIo().lockDirectory(root, status));
  EXPECT_EQ(status.error, FileError::InUse);
  EXPECT_EQ(status.code, ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(systemFileIo().lockDirectory(dir.path().string(), status)) << "the same directory without '\\'";
  EXPECT_EQ(status.error, FileError::InUse);

  EXPECT_TRUE(systemFileIo().create(root + "NOVA.DBF", "x").ok());
  std::vector<std::string> names;
  ASSERT_TRUE(systemFileIo().list(root, names));
  // The listing order is not relied on. After the sort by byte value, capitals come before small
  // letters, which puts "ctb.lck" behind "NOVA.DBF".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CTBGEN.LCK", "NOVA.DBF", "ctb.lck"}));
  EXPECT_TRUE(systemFileIo().open(root + "CTBGEN.LCK", false, status)) << status.text;
  // Letting the first hold go has to be enough for the next attempt to succeed; nothing in the
  // directory needs tidying up in between.
  first.reset();

  EXPECT_TRUE(systemFileIo().lockDirectory(root, status)) << "released with its handle: " << status.text;
  for (const auto& [name, bytes] : users) EXPECT_EQ(readFile(dir.path() / name), bytes) << name;
  // The user's file must not have been hidden either. GetFileAttributesW returns a value with all
  // bits set on failure, so a file that has vanished would fail this check too.
  EXPECT_EQ(GetFileAttributesW((dir.path() / "CTBGEN.LCK").wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(Win32FileIo, CreateMakesAMissingFileOnlyAndNeverReplacesOne) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  // The image has 4 + 60 + 2 = 66 bytes, 60 of them NUL. A create that measured its data as a C
  // string would write just the first 4.
  const std::string image = std::string("\x03\x7D\x01\x01", 4) + std::string(60, '\0') + "\r\x1A";
  ASSERT_TRUE(systemFileIo().create(root + "NOVA.DBF", image).ok());
  EXPECT_EQ(readFile(dir.path() / "NOVA.DBF"), image) << "written byte for byte, no text-mode CR LF";

  // The second call brings other bytes, so the read-back below would show even a partial overwrite
  // of the first image.
  const FileStatus again = systemFileIo().create(root + "NOVA.DBF", "outra coisa");
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(again.error, FileError::Exists);
  EXPECT_EQ(again.code, ERROR_FILE_EXISTS);
  EXPECT_EQ(again.text, "O arquivo já existe (80)");
  EXPECT_EQ(readFile(dir.path() / "NOVA.DBF"), image);

  // Creating a file does not make its parent directory, whereas makeDirectory does make missing
  // parents. A mistyped company or year thus leaves no stray folder behind.
  const FileStatus noDirectory = systemFileIo().create(root + "FALTA\\NOVA.DBF", image);
  EXPECT_EQ(noDirectory.error, FileError::NotFound);
  EXPECT_FALSE(fs::exists(dir.path() / "FALTA"));
}

TEST(Win32FileIo, ExistsIsDirectoryAndList) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  fs::create_directories(dir.path() / "EMP00012" / "2009");
  writeFile(dir.path() / "EMP00012" / "DIARIO.DBF", "x");
  writeFile(dir.path() / "EMP00012" / "Plano.dbf", "x");

  EXPECT_TRUE(systemFileIo().exists(root + "EMP00012\\DIARIO.DBF"));
  EXPECT_TRUE(systemFileIo().exists(root + "EMP00012"));
  EXPECT_FALSE(systemFileIo().exists(root + "EMP00013"));
  EXPECT_TRUE(systemFileIo().isDirectory(root + "EMP00012\\2009"));
  EXPECT_TRUE(systemFileIo().isDirectory(root + "EMP00012\\2009\\"));
  EXPECT_FALSE(systemFileIo().isDirectory(root + "EMP00012\\DIARIO.DBF"));

  // The vector starts with a leftover entry to prove that list replaces the contents and does not
  // append to them. The later rounds reuse the filled vector for the same reason.
  std::vector<std::string> names{"stale"};
  // The directory may be given bare, with a backslash or with a forward slash. The expected names
  // contain neither "." nor "..", which a Windows directory search yields as well.
  for (const std::string& directory : {root + "EMP00012", root + "EMP00012\\", root + "EMP00012/"}) {
    ASSERT_TRUE(systemFileIo().list(directory, names)) << directory;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"2009", "DIARIO.DBF", "Plano.dbf"})) << directory;
  }
  ASSERT_TRUE(systemFileIo().list(root + "EMP00012\\2009", names));
  // An empty directory is a success with no names. A missing directory and a file in its place
  // give false, so callers must not judge by the vector alone.
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(systemFileIo().list(root + "EMP00013", names));
  EXPECT_FALSE(systemFileIo().list(root + "EMP00012\\DIARIO.DBF", names));
}

TEST(Win32FileIo, NamesAreMatchedIgnoringCaseByTheFileSystem) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  fs::create_directories(dir.path() / "EMP00012" / "2009");
  writeFile(dir.path() / "EMP00012" / "2009" / "DIARIO.DBF", "diario");
  FileStatus status;
  // The directories and the file name are asked for in lower case although they were made in
  // capitals; the open succeeds without a search for the stored spelling.
  auto file = systemFileIo().open(root + "emp00012\\2009\\diario.dbf", false, status);
  ASSERT_TRUE(file) << status.text;
  char buffer[6];
  EXPECT_EQ(file->readAt(0, buffer, 6), 6);
  EXPECT_EQ(std::string(buffer, 6), "diario");
  // The formed path already names the file, so the look-up keeps it as formed.
  EXPECT_EQ(resolvePath(systemFileIo(), root, "emp00012\\2009\\Diario.Dbf"), root + "emp00012\\2009\\Diario.Dbf");
  // A table that is missing keeps its formed name, to be created under it.
  EXPECT_EQ(resolvePath(systemFileIo(), root, "EMP00012\\2009\\LANPAD.DBF"), root + "EMP00012\\2009\\LANPAD.DBF");
}

// The settings file's two calls: the system's codes for what keeps them from their work, and the
// paths Windows users have, where CreateDirectoryW takes the short form only up to 248 characters
// (room for an 8.3 name below), MAX_PATH and beyond, names outside the ANSI code page.
TEST(Win32FileIo, ReplaceAndMakeDirectoryGiveTheSystemsReasonOnEveryPath) {
  TempDir dir;
  const std::string root = windowsRoot(dir);
  writeFile(dir.path() / "T.tmp", "new");
  writeFile(dir.path() / "F", "a file");
  writeFile(dir.path() / "Sub" / "x", "x");
  // The calls under test run while this array is initialised, in the order written, before the
  // first expectation. They share T.tmp, so a refused replace must leave it in place for the next
  // entry.
  const struct {
    const char* name;
    FileStatus status;
    FileError expected;
    DWORD code;
    const char* text;
  } refusals[] = {
      {"replace onto a missing folder", systemFileIo().replace(root + "T.tmp", root + "FALTA\\NEW.INI"),
       FileError::NotFound, ERROR_PATH_NOT_FOUND, "O sistema não pode encontrar o caminho especificado (3)"},
      {"replace with a directory in the way", systemFileIo().replace(root + "T.tmp", root + "Sub"),
       FileError::NotAFile, ERROR_ACCESS_DENIED, "É um diretório (5)"},
      {"a directory where a file is", systemFileIo().makeDirectory(root + "F"), FileError::Exists,
       ERROR_ALREADY_EXISTS, "O arquivo já existe (183)"},
      {"a directory below a file", systemFileIo().makeDirectory(root + "F\\G"), FileError::Exists,
       ERROR_ALREADY_EXISTS, "O arquivo já existe (183)"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.status.error, r.expected) << r.status.text;
    // The status holds a signed code and the system's constants are unsigned; the cast keeps the
    // comparison between equal types.
    EXPECT_EQ(r.status.code, static_cast<int>(r.code));
    EXPECT_EQ(r.status.text, r.text);
  }
  // A refused replace must lose neither side: the new content stays in the temporary file, and
  // what stood in the way is unchanged.
  EXPECT_EQ(readFile(dir.path() / "T.tmp"), "new");
  EXPECT_EQ(readFile(dir.path() / "F"), "a file");
  EXPECT_EQ(readFile(dir.path() / "Sub" / "x"), "x");

  const std::string parent = fixtures::makeDirectoryOfLength(root, 200);
  std::vector<std::string> folders;
  for (std::size_t length : {250u, 259u, 300u}) {
    // The 2 stands for "N\", so each folder comes out at exactly the wanted length: under a parent
    // of 200 characters, 250 leaves 48 times 'D'. N does not exist before the first call, which
    // therefore has to make two levels.
    folders.push_back(parent + "N\\" + std::string(length - parent.size() - 2, 'D'));
  }
  // This folder ends in a separator and the ones above do not, so makeDirectory, probe and
  // joinPath meet both forms.
  folders.push_back(root + "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe4\xb8\xad\xe6\x96\x87\\\xce\xa1\\");
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder.size());
    ASSERT_TRUE(systemFileIo().makeDirectory(folder).ok());
    EXPECT_EQ(systemFileIo().probe(folder).presence, Presence::Directory);
    // A directory that is already there counts as success, while a file of that name gave Exists
    // above. Callers can ask for the folder each time without probing first.
    EXPECT_TRUE(systemFileIo().makeDirectory(folder).ok()) << "there already";
    const std::string file = joinPath(folder, "gexlot.INI");
    ASSERT_TRUE(systemFileIo().create(file, "old").ok());
    ASSERT_TRUE(systemFileIo().create(file + ".tmp", "new").ok());
    // The target exists with old content, so the call has to overwrite it. Afterwards the
    // temporary name must be gone and the target must read as the new bytes.
    const FileStatus replaced = systemFileIo().replace(file + ".tmp", file);
    ASSERT_TRUE(replaced.ok()) << replaced.text;
    EXPECT_EQ(systemFileIo().probe(file + ".tmp").presence, Presence::Missing);
    FileStatus status;
    auto opened = systemFileIo().open(file, false, status);
    ASSERT_TRUE(opened) << status.text;
    char buffer[4];
    // The buffer has one byte more than the content, so a result of 3 also proves that the file
    // ends there.
    EXPECT_EQ(opened->readAt(0, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "new");
  }
}

}  // namespace
}  // namespace legacy
