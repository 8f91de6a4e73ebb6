// The run's appender on every system: one open for the run, the check of what the path names at
// the end, a CTB.TXT that survives its delete, a close that fails at the end, and files beyond
// 2 and 4 GiB.

#include "generator/grava_linha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "generator/run.h"
#include "legacy/file_io.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace generator {
namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using fixtures::sampleLine;
using fixtures::TempDir;
using fixtures::writeFile;
using testkit::FaultyFileIo;
using testkit::MemoryFileIo;

std::string line(char fill) { return sampleLine(fill) + "\r\n"; }

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The name the system's calls are given for a path (on Windows its full path).
std::string nameOf(const char* path) { return OutputTarget(path).name(); }

TEST(LineAppender, OpensOnceForTheRunAndWritesEachLineInOneCall) {
  MemoryFileIo memory;
  FaultyFileIo io(memory);
  LineAppender appender(io);
  appender.reset(OutputTarget("CTB.TXT  "));
  for (char fill : {'a', 'b', 'c'}) {
    const std::string bytes = line(fill);
    ASSERT_EQ(appender.append(bytes.data(), bytes.size()), kGravaOk);
  }
  EXPECT_EQ(appender.check(), TargetCheck::Same);
  EXPECT_EQ(appender.close(), kGravaOk);
  EXPECT_EQ(appender.close(), kGravaOk) << "a second close has nothing to close";
  EXPECT_EQ(io.calls, (std::vector<std::string>{"createForAppend", "seekEnd", "identify", "write", "write", "write",
                                                "lookUp", "close"}));
  EXPECT_EQ(memory.files[nameOf("CTB.TXT")], line('a') + line('b') + line('c'));
  EXPECT_EQ(appender.written(), 3 * 1202);
}

TEST(LineAppender, TellsWhatThePathNamesAtTheEnd) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileIo&)> change;
    TargetCheck found;
  };
  const Case cases[] = {
      {"nothing changed", [](MemoryFileIo&) {}, TargetCheck::Same},
      {"deleted", [](MemoryFileIo& m) { m.files.erase(nameOf("CTB.TXT")); }, TargetCheck::Removed},
      {"replaced by another file of the same length",
       [](MemoryFileIo& m) { m.putInPlace(nameOf("CTB.TXT"), std::string(2 * 1202, 'z')); }, TargetCheck::Replaced},
      {"replaced by a directory",
       [](MemoryFileIo& m) {
         m.files.erase(nameOf("CTB.TXT"));
         m.directories.insert(nameOf("CTB.TXT"));
       },
       TargetCheck::Replaced},
      {"cut", [](MemoryFileIo& m) { m.files[nameOf("CTB.TXT")].resize(1202); }, TargetCheck::Changed},
      {"written to by someone else", [](MemoryFileIo& m) { m.files[nameOf("CTB.TXT")] += "x"; }, TargetCheck::Changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileIo memory;
    LineAppender appender(memory);
    appender.reset(OutputTarget("CTB.TXT"));
    for (char fill : {'a', 'b'}) ASSERT_EQ(appender.append(line(fill).data(), 1202), kGravaOk);
    c.change(memory);
    EXPECT_EQ(appender.check(), c.found);
    if (c.found == TargetCheck::Changed) {
      EXPECT_EQ(appender.foundSize(), static_cast<std::int64_t>(memory.files[nameOf("CTB.TXT")].size()));
    }
  }
  // A path that cannot be looked up is not taken for the file written.
  MemoryFileIo memory;
  FaultyFileIo io(memory, FaultyFileIo::Call::LookUp, 1, EACCES);
  LineAppender appender(io);
  appender.reset(OutputTarget("CTB.TXT"));
  ASSERT_EQ(appender.append(line('a').data(), 1202), kGravaOk);
  legacy::FileStatus why;
  EXPECT_EQ(appender.check(&why), TargetCheck::NotChecked);
  EXPECT_EQ(why.error, legacy::FileError::AccessDenied);
  EXPECT_EQ(why.code, EACCES);
}

TEST(LineAppender, AFileStillThereAtTheFirstLineIsLeftAlone) {
  MemoryFileIo memory;
  memory.files[nameOf("CTB.TXT")] = line('o');
  FaultyFileIo io(memory);
  LineAppender appender(io);
  appender.reset(OutputTarget("CTB.TXT"));
  EXPECT_EQ(appender.append(line('n').data(), 1202), kGravaOpenFailed);
  EXPECT_TRUE(appender.survived());
  EXPECT_EQ(memory.files[nameOf("CTB.TXT")], line('o'));
  EXPECT_EQ(std::count(io.calls.begin(), io.calls.end(), "write"), 0);
  EXPECT_EQ(appender.append(line('n').data(), 1202), kGravaOpenFailed) << "nor at a later line";
  EXPECT_EQ(memory.files[nameOf("CTB.TXT")], line('o'));

  // A device is there by nature, and is written.
  MemoryFileIo port;
  port.files[nameOf("COM1")];
  port.devices.insert(nameOf("COM1"));
  LineAppender toPort(port);
  toPort.reset(OutputTarget("COM1"));
  EXPECT_EQ(toPort.append(line('p').data(), 1202), kGravaOk);
  EXPECT_FALSE(toPort.survived());
  EXPECT_EQ(toPort.check(), TargetCheck::Same);
  EXPECT_EQ(port.files[nameOf("COM1")], line('p'));
}

// A run over a tree whose tables are all missing (created empty): its only line is 070.
class AppenderRun : public ::testing::Test {
 protected:
  RunResult run(legacy::FileIo& io) {
    GenerationSession session(dir.root(), display, errors, {}, io);
    outputPath = session.outputPath();
    EXPECT_TRUE(session.open());
    return session.run();
  }
  fs::path output() const { return dir.path() / "CTB.TXT"; }

  TempDir dir;
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  std::string outputPath;  // as the run names it
};

// A viewer that held the old CTB.TXT with delete sharing: the delete succeeds and the name stays.
TEST_F(AppenderRun, AnOldFileThatSurvivesItsDeleteStopsTheRunBeforeAnyLine) {
  const std::string old = line('o') + "meia linha";
  writeFile(output(), old);
  FaultyFileIo io(legacy::systemFileIo());
  io.removeAnswer = legacy::FileStatus{};  // said to be gone, and still there
  const RunResult r = run(io);
  EXPECT_EQ(r.status, RunResult::Status::Failed);
  EXPECT_EQ(r.lines, 0);
  EXPECT_EQ(display.notices, 0);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0].text, "O arquivo " + outputPath +
                                         " continua lá depois de apagado: outro programa o mantém aberto (um "
                                         "visualizador, um indexador ou um antivírus). Feche esse programa e gere de "
                                         "novo. O arquivo antigo ficou como estava; nenhuma linha foi gravada.");
  EXPECT_EQ(readFile(output()), old);
  EXPECT_EQ(std::count(io.calls.begin(), io.calls.end(), "write"), 0);
}

TEST_F(AppenderRun, AFailedCloseAtTheEndIsNotAnnouncedAsSuccess) {
  FaultyFileIo io(legacy::systemFileIo(), FaultyFileIo::Call::Close, 1, EIO);
  const RunResult r = run(io);
  EXPECT_EQ(r.status, RunResult::Status::Failed);
  EXPECT_EQ(r.lines, 1);
  EXPECT_EQ(display.notices, 0);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_TRUE(contains(errors.messages[0].text, "Não foi possível gravar o arquivo " + outputPath +
                                                    " até o fim: o arquivo não pôde ser fechado: " +
                                                    legacy::describeSystemError(EIO) + " (situação 3)"))
      << errors.messages[0].text;
  EXPECT_EQ(std::count(io.calls.begin(), io.calls.end(), "close"), 1) << "closed once, at the end";
  EXPECT_EQ(fs::file_size(output()), 1202u);
  // The file is closed, failed or not: it can be deleted and written anew.
  fs::remove(output());
  fixtures::RecordingDisplay again;
  fixtures::RecordingErrors quiet;
  GenerationSession session(dir.root(), again, quiet);
  ASSERT_TRUE(session.open());
  EXPECT_EQ(session.run().status, RunResult::Status::Success);
}

// The last `count` bytes of a file, read without reading the rest.
std::string tailOf(const fs::path& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(-static_cast<std::streamoff>(count), std::ios::end);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// A CTB.TXT beyond 2 GiB and 4 GiB (sparse): the line lands at the end, whole, and a line that
// does not go in whole is cut off at the right place, not at an offset cut to 32 bits.
TEST(LargeOutput, TheLineLandsAtTheEndBeyond2And4GiB) {
  TempDir dir;
  const fs::path file = dir.path() / "CTB.TXT";
  for (const std::uintmax_t size : {(std::uintmax_t{1} << 31) + 1202 * 3, (std::uintmax_t{1} << 32) + 7}) {
    SCOPED_TRACE(size);
    fs::remove(file);
    writeFile(file, "");
    fs::resize_file(file, size);
    ASSERT_EQ(GravaLinha(sampleLine('g'), file.string()), kGravaOk);
    EXPECT_EQ(fs::file_size(file), size + 1202);
    EXPECT_EQ(tailOf(file, 1203), std::string(1, '\0') + line('g'));

    FaultyFileIo io(legacy::systemFileIo());
    io.capacity = 700;  // part of the line gets in, then the disk is full
    EXPECT_EQ(GravaLinha(sampleLine('h'), file.string(), io), kGravaShortWrite);
    EXPECT_EQ(fs::file_size(file), size + 1202);
    EXPECT_EQ(tailOf(file, 1202), line('g'));
  }
  fs::remove(file);
}

}  // namespace
}  // namespace generator
