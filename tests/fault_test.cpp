// Faults around a run: the output that cannot be written (file-size limit, a full device, a
// directory that goes away, an old CTB.TXT that cannot be deleted or is a directory) and input
// that fails under the reader (a table removed, truncated or unreadable after its open, a
// read-only table, a read-only root, a table that is a directory or a dangling link).
// Whatever happens, a run that loses a line must say so and never announce success, and
// CTB.TXT must hold only whole lines, each the one a clean run writes at that place.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generator/grava_linha.h"
#include "generator/run.h"
#include "legacy/file_io.h"
#include "legacy/tables.h"
#include "tests/fault_support.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using faults::kLineBytes;
using fixtures::RecordingDisplay;
using fixtures::RecordingErrors;
using fixtures::TempDir;
using generator::GenerationSession;
using generator::RunResult;

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A display that does something to the tree when the run logs a given line.
class ActingDisplay : public RecordingDisplay {
 public:
  ActingDisplay(std::string when, std::function<void()> act) : when_(std::move(when)), act_(std::move(act)) {}
  void addLogLine(std::string_view line) override {
    RecordingDisplay::addLogLine(line);
    if (line == when_ && act_) std::exchange(act_, nullptr)();
  }

 private:
  std::string when_;
  std::function<void()> act_;
};

// The test's tree lives one level down, so that the whole legacy directory can be moved away
// and still be cleaned up.
class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faults::writeTree(root);
    clean = faults::cleanRun(root);
    fs::remove(root / "CTB.TXT");
  }
  std::string output() const { return fixtures::readFile(root / "CTB.TXT"); }
  std::size_t cleanLines() const { return clean.size() / kLineBytes; }

  // The run stopped with an error naming the output, without the completion notice.
  void expectStoppedWithError(const RunResult& r, const RecordingDisplay& display, const RecordingErrors& errors) {
    EXPECT_EQ(r.status, RunResult::Status::Failed);
    EXPECT_EQ(display.notices, 0);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0].kind, "error");
    EXPECT_TRUE(contains(errors.messages[0].text, "CTB.TXT")) << errors.messages[0].text;
  }

  // A real run on the tree that must stop with an error naming the output.
  RunResult stoppedRun(RecordingDisplay& display, RecordingErrors& errors) {
    GenerationSession session(root.string(), display, errors);
    EXPECT_TRUE(session.open());
    const RunResult r = session.run();
    expectStoppedWithError(r, display, errors);
    return r;
  }
  // The error says that CTB.TXT went from under the run, and what stands at its path.
  void expectOutputGone(const RecordingErrors& errors, const std::string& found) {
    ASSERT_FALSE(errors.messages.empty());
    EXPECT_TRUE(contains(errors.messages[0].text, "O arquivo " + (root / "CTB.TXT").string() +
                                                      " foi apagado ou substituído durante a geração " + found))
        << errors.messages[0].text;
  }

  TempDir temp;
  fs::path root = temp.path() / "legacy";
  std::string clean;
};

// ---------------------------------------------------------------------------------------------
// Output faults
// ---------------------------------------------------------------------------------------------

// The kernel's own short writes and EFBIG: ctbgen under a file-size limit.
TEST_F(FaultTest, FileSizeLimitStopsTheRunAtAWholeLine) {
  struct Case { const char* what; rlim_t limit; std::size_t lines; };
  const Case cases[] = {
      {"nothing fits", 0, 0},
      {"a line but one byte", kLineBytes - 1, 0},
      {"exactly three lines", 3 * kLineBytes, 3},
      {"three lines and half of the fourth", 3 * kLineBytes + 600, 3},
      {"well into the journal", 30 * kLineBytes + 1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root / "CTB.TXT");
    const faults::ChildResult r = faults::runCtbgen(root, faults::fileSizeLimit(c.limit));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(contains(r.out, faults::kCompletion));
    EXPECT_TRUE(contains(r.err, "Não foi possível gravar a linha " + std::to_string(c.lines + 1))) << r.err;
    EXPECT_TRUE(contains(r.err, "CTB.TXT")) << r.err;
    // What happened, with the system's reason: the kernel's EFBIG.
    EXPECT_TRUE(contains(r.err, "a linha não foi gravada inteira: Arquivo grande demais (27) (situação 2)")) << r.err;
    faults::expectWholeLinePrefix(output(), clean, c.lines);
  }
}

// ENOSPC from a device: from the k-th line on, the writes go to /dev/full.
class FullDeviceAfter final : public legacy::FileIo {
 public:
  explicit FullDeviceAfter(int goodLines) : goodLines_(goodLines) {}
  ~FullDeviceAfter() override {
    if (full_ >= 0) ::close(full_);
  }
  std::int64_t writeOnce(legacy::FileHandle h, const char* d, std::size_t n, legacy::FileStatus& status) override {
    if (lines_ >= goodLines_) {
      if (full_ < 0) full_ = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      h = full_;
    }
    const std::int64_t written = real().writeOnce(h, d, n, status);
    if (written == static_cast<std::int64_t>(n)) ++lines_;
    return written;
  }

  // The rest as the system does it.
  std::unique_ptr<legacy::ReadFile> openOnce(const std::string& p, bool w, legacy::FileStatus& s) override {
    return real().openOnce(p, w, s);
  }
  legacy::FileStatus createOnce(const std::string& p, std::string_view c) override { return real().createOnce(p, c); }
  legacy::FileStatus rewriteOnce(const std::string& p, std::string_view c) override { return real().rewriteOnce(p, c); }
  std::unique_ptr<legacy::DirectoryLock> lockDirectoryOnce(const std::string& d, legacy::FileStatus& s) override {
    return real().lockDirectoryOnce(d, s);
  }
  legacy::Probe probe(const std::string& p) override { return real().probe(p); }
  bool list(const std::string& d, std::vector<std::string>& names) override { return real().list(d, names); }
  legacy::FileStatus lastWritten(const std::string& p, std::chrono::system_clock::time_point& when) override {
    return real().lastWritten(p, when);
  }
  legacy::FileHandle openForAppendOnce(const char* p, legacy::FileStatus& s) override {
    return real().openForAppendOnce(p, s);
  }
  legacy::FileHandle createForAppendOnce(const char* p, legacy::FileStatus& s) override {
    return real().createForAppendOnce(p, s);
  }
  std::int64_t seekEnd(legacy::FileHandle h, legacy::FileStatus& s) override { return real().seekEnd(h, s); }
  legacy::FileStatus truncate(legacy::FileHandle h, std::int64_t l) override { return real().truncate(h, l); }
  legacy::FileStatus close(legacy::FileHandle h) override { return real().close(h); }
  bool isDevice(legacy::FileHandle h) override { return real().isDevice(h); }
  legacy::FileStatus identify(legacy::FileHandle h, legacy::FileIdentity& id) override { return real().identify(h, id); }
  legacy::FileStatus remove(const char* p) override { return real().remove(p); }
  legacy::FileStatus lookUp(const char* p, legacy::FileIdentity& id) override { return real().lookUp(p, id); }
  legacy::FileStatus replace(const std::string& f, const std::string& t) override { return real().replace(f, t); }
  legacy::FileStatus makeDirectory(const std::string& p) override { return real().makeDirectory(p); }

 private:
  static legacy::FileIo& real() { return legacy::systemFileIo(); }
  int goodLines_;
  int lines_ = 0;
  int full_ = -1;
};

TEST_F(FaultTest, FullDeviceStopsTheRun) {
  for (int good : {0, 1, 9, 25}) {
    SCOPED_TRACE(good);
    fs::remove(root / "CTB.TXT");
    RecordingDisplay display;
    RecordingErrors errors;
    FullDeviceAfter io(good);
    GenerationSession session(root.string(), display, errors, {}, io);
    ASSERT_TRUE(session.open());
    const RunResult r = session.run();
    expectStoppedWithError(r, display, errors);
    EXPECT_TRUE(contains(errors.messages[0].text,
                         "a linha não foi gravada inteira: Não há espaço disponível no dispositivo (28) (situação 2)"))
        << errors.messages[0].text;
    EXPECT_EQ(r.lines, good);
    // The file was created at the first line, before its write met the full device.
    faults::expectWholeLinePrefix(output(), clean, static_cast<std::size_t>(good));
  }
}

// The legacy directory moved or removed while the run writes: the next line has nowhere to go.
TEST_F(FaultTest, OutputDirectoryDisappearsMidRun) {
  const fs::path moved = temp.path() / "moved";
  struct Case { const char* what; bool keepTheFiles; };
  for (const Case c : {Case{"moved away", true}, Case{"removed", false}}) {
    SCOPED_TRACE(c.what);
    if (!fs::exists(root)) fs::rename(moved, root);
    fs::remove(root / "CTB.TXT");
    ActingDisplay display("Gerando registro do tipo 090.", [&] {
      if (c.keepTheFiles) {
        fs::rename(root, moved);
      } else {
        fs::copy(root, moved, fs::copy_options::recursive);
        fs::remove_all(root);
      }
    });
    RecordingErrors errors;
    const RunResult r = stoppedRun(display, errors);
    // Noticed before the next group's first line, not only at the end of the run.
    expectOutputGone(errors, "(não há mais arquivo com esse nome)");
    // 070 and the six histories were in before the directory went.
    EXPECT_EQ(r.lines, 7);
    EXPECT_FALSE(fs::exists(root / "CTB.TXT"));
    if (c.keepTheFiles) faults::expectWholeLinePrefix(fixtures::readFile(moved / "CTB.TXT"), clean, 7);
    EXPECT_NE(display.log.back(), "Registro do tipo 090 gerado com sucesso. 8 de 8");
  }
}

// CTB.TXT replaced by a directory while the run writes.
TEST_F(FaultTest, OutputReplacedByADirectoryMidRun) {
  ActingDisplay display("Gerando registro do tipo 100.", [&] {
    fs::rename(root / "CTB.TXT", root / "CTB.OLD");
    fs::create_directory(root / "CTB.TXT");
  });
  RecordingErrors errors;
  const RunResult r = stoppedRun(display, errors);
  expectOutputGone(errors, "(há outro arquivo ou um diretório com esse nome)");
  EXPECT_EQ(r.lines, 1 + 6 + 8);
  faults::expectWholeLinePrefix(fixtures::readFile(root / "CTB.OLD"), clean, 15);
  EXPECT_TRUE(fs::is_directory(root / "CTB.TXT"));
  EXPECT_TRUE(fs::is_empty(root / "CTB.TXT"));
}

// CTB.TXT deleted, replaced or cut by someone else while the run holds it open: the writes
// would go on into a file no one sees, so the run looks at the path before each group and
// before its notice, and stops saying what it found.
TEST_F(FaultTest, OutputRemovedReplacedOrCutWhileTheRunHoldsItOpen) {
  const std::string other = "OUTRO ARQUIVO\r\n";
  const std::string before100 = "Gerando registro do tipo 100.";
  // The last group's end: only the check before the notice comes after it.
  const std::string afterTheLastLine = "   Registro do tipo 540 gerado com sucesso.4 de 4";
  struct Case {
    const char* what;
    std::string when;
    std::function<void()> change;
    std::string found;
    std::size_t lines;                // written before the stop
    std::function<void()> check;      // what is at the path, and where the lines went
  };
  const fs::path file = root / "CTB.TXT";
  const fs::path old = root / "CTB.OLD";
  const auto moveAway = [&] { fs::rename(file, old); };
  const auto oldHoldsTheLines = [&](std::size_t lines) {
    return [&, lines] { faults::expectWholeLinePrefix(fixtures::readFile(old), clean, lines); };
  };
  const std::string removed = "(não há mais arquivo com esse nome)";
  const std::string replaced = "(há outro arquivo ou um diretório com esse nome)";
  const Case cases[] = {
      {"deleted", before100, [&] { fs::remove(file); }, removed, 15, [&] { EXPECT_FALSE(fs::exists(file)); }},
      {"replaced by another file", before100, [&] { moveAway(); fixtures::writeFile(file, other); }, replaced, 15,
       [&] {
         EXPECT_EQ(fixtures::readFile(file), other);
         oldHoldsTheLines(15)();
       }},
      {"cut to one line", before100, [&] { fs::resize_file(file, kLineBytes); },
       "(o arquivo tem 1202 bytes, e a geração gravou 18030)", 15,
       [&] { faults::expectWholeLinePrefix(output(), clean, 1); }},
      {"deleted after the last line", afterTheLastLine, [&] { fs::remove(file); }, removed, cleanLines(),
       [&] { EXPECT_FALSE(fs::exists(file)); }},
      {"replaced by a directory after the last line", afterTheLastLine,
       [&] { moveAway(); fs::create_directory(file); }, replaced, cleanLines(),
       [&] {
         EXPECT_TRUE(fs::is_directory(file));
         EXPECT_EQ(fixtures::readFile(old), clean);
       }},
      {"cut after the last line", afterTheLastLine, [&] { fs::resize_file(file, 2 * kLineBytes); },
       "(o arquivo tem 2404 bytes, e a geração gravou " + std::to_string(clean.size()) + ")", cleanLines(),
       [&] { faults::expectWholeLinePrefix(output(), clean, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    fs::remove(old);
    ActingDisplay display(c.when, c.change);
    RecordingErrors errors;
    const RunResult r = stoppedRun(display, errors);
    expectOutputGone(errors, c.found);
    EXPECT_EQ(r.lines, static_cast<std::int64_t>(c.lines));
    c.check();
  }
  fs::remove_all(file);
}

// An old CTB.TXT that cannot be deleted: nothing is appended to it and nothing is announced.
// The system's own refusals, met by a real run.
TEST_F(FaultTest, OldOutputThatCannotBeDeletedStopsBeforeTheFirstLine) {
  const std::string stale = clean.substr(0, 2 * kLineBytes) + "a half line";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    faults::ChildOptions options;
    std::string reason;
    std::function<void()> check;
  };
  const auto staleIsThere = [&] { EXPECT_EQ(output(), stale); };
  const Case cases[] = {
      {"a directory named CTB.TXT",
       [&] { fs::create_directories(root / "CTB.TXT" / "inside"); },
       {},
       "É um diretório (21)",
       [&] { EXPECT_TRUE(fs::is_directory(root / "CTB.TXT" / "inside")); }},
      // Write-protected by its mode bits: refused as Windows refuses a read-only file, for root too.
      {"a file without write permission",
       [&] {
         fixtures::writeFile(root / "CTB.TXT", stale);
         fs::permissions(root / "CTB.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       {},
       "Permissão negada (13)",
       [&] {
         staleIsThere();
         EXPECT_EQ(fs::status(root / "CTB.TXT").permissions() & fs::perms::all,
                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }},
      {"a file on a read-only file system",
       [&] { fixtures::writeFile(root / "CTB.TXT", stale); },
       faults::readOnlyMount(root),
       "Sistema de arquivos somente leitura (30)",
       staleIsThere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const faults::ChildResult r = faults::runCtbgen(root, c.options);
    if (r.exitCode == faults::kChildSetUpFailed) {
      ADD_FAILURE() << "no read-only mount could be made: the test needs root and mount namespaces";
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_FALSE(contains(r.out, faults::kCompletion));
      EXPECT_FALSE(contains(r.out, "Registro do tipo")) << "lines were generated: " << r.out;
      EXPECT_TRUE(contains(r.err, "já existe e não pôde ser apagado: " + c.reason + ". Nenhuma linha foi gravada."))
          << r.err;
      c.check();
    }
    fs::permissions(root / "CTB.TXT", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(root / "CTB.TXT");
  }
}

// A refused delete of any kind stops the run at the same place, the file untouched: the refusal
// injected at the output seam (the real ones are above).
TEST_F(FaultTest, ARefusedDeleteSaysWhatWasRefused) {
  const std::string stale = clean.substr(0, kLineBytes);
  struct Case { legacy::FileError result; int code; std::string message; };
  const std::string path = (root / "CTB.TXT").string();
  for (const Case& c :
       {Case{legacy::FileError::AccessDenied, EACCES,
             "O arquivo " + path + " já existe e não pôde ser apagado: Permissão negada (13). Nenhuma linha foi gravada."},
        Case{legacy::FileError::Other, ELOOP,
             "Não foi possível verificar se o arquivo " + path +
                 " existe: Níveis demais de links simbólicos (40). Nenhuma linha foi gravada."}}) {
    SCOPED_TRACE(c.message);
    fixtures::writeFile(root / "CTB.TXT", stale);
    RecordingDisplay display;
    RecordingErrors errors;
    testkit::FaultyFileIo io(legacy::systemFileIo());
    io.removeAnswer = legacy::FileStatus{c.result, c.code, legacy::describeErrno(c.code)};
    GenerationSession session(root.string(), display, errors, {}, io);
    ASSERT_TRUE(session.open());
    const RunResult r = session.run();
    expectStoppedWithError(r, display, errors);
    EXPECT_EQ(errors.messages[0].text, c.message);
    EXPECT_EQ(r.lines, 0);
    EXPECT_TRUE(display.log.empty());
    EXPECT_EQ(output(), stale);
  }
}

// A read-only file system without an old CTB.TXT: nothing to delete, so no word of an old file;
// the run stops at its first line, which cannot be created, and says why.
TEST_F(FaultTest, ReadOnlyFileSystemWithoutAnOldOutputSaysTheFileCannotBeCreated) {
  const faults::ChildResult r = faults::runCtbgen(root, faults::readOnlyMount(root));
  ASSERT_NE(r.exitCode, faults::kChildSetUpFailed) << "the test needs root and mount namespaces";
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(contains(r.out, faults::kCompletion));
  EXPECT_FALSE(contains(r.err, "já existe")) << r.err;
  EXPECT_TRUE(contains(r.err, "Não foi possível gravar a linha 1 em " + (root / "CTB.TXT").string() +
                                  ": o arquivo não pôde ser aberto nem criado: Sistema de arquivos somente leitura "
                                  "(30) (situação 1)"))
      << r.err;
  EXPECT_FALSE(fs::exists(root / "CTB.TXT"));
}

// ---------------------------------------------------------------------------------------------
// Interrupted calls
// ---------------------------------------------------------------------------------------------

// A call that a signal cuts short (EINTR, before it did anything) is made again above the
// platform's file layer, for every kind of call a run makes: the run goes on as if nothing had
// happened, with one call more of that kind.
TEST(InterruptedCalls, AreMadeAgainAndTheRunSucceeds) {
  using Call = testkit::FaultyFileIo::Call;
  struct Case {
    const char* what;
    Call call;
    const char* logged;  // the call's name in the log
    bool tableMissing;   // the root journal is missing: the window's opening creates it
  };
  const Case cases[] = {
      {"a table's open", Call::Open, "open", false},
      {"the creation of a missing table", Call::Create, "create", true},
      {"the directory's lock", Call::LockDirectory, "lockDirectory", false},
      {"the creation of CTB.TXT", Call::CreateForAppend, "createForAppend", false},
      {"a line's write", Call::Write, "write", false},
      {"a table's read", Call::Read, "read", false},
  };
  TempDir dir;
  faults::writeTree(dir.path());
  const std::string clean = faults::cleanRun(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // k = 1 interrupts the first call of the kind; k = 0 only counts them, in the same run.
    std::size_t callsOf[2] = {0, 0};
    for (const int k : {0, 1}) {
      fs::remove(dir.path() / "CTB.TXT");
      if (c.tableMissing) fs::remove(dir.path() / "DIARIO.DBF");
      testkit::FaultyFileIo io(legacy::systemFileIo(), c.call, k, EINTR);
      RecordingDisplay display;
      RecordingErrors errors;
      GenerationSession session(dir.root(), display, errors, {}, io);
      ASSERT_TRUE(session.open());
      const RunResult r = session.run();
      session.close();
      EXPECT_EQ(r.status, RunResult::Status::Success);
      EXPECT_TRUE(errors.messages.empty()) << errors.messages.front().text;
      EXPECT_EQ(display.notices, 1);
      EXPECT_EQ(fixtures::readFile(dir.path() / "CTB.TXT"), clean);
      callsOf[k] = static_cast<std::size_t>(std::count(io.calls.begin(), io.calls.end(), c.logged));
    }
    EXPECT_GT(callsOf[0], 0u);
    EXPECT_EQ(callsOf[1], callsOf[0] + 1) << "the interrupted call is made again, once";
  }

  // The one-line form opens an existing file: an interrupted open is made again.
  const fs::path file = dir.path() / "CTB.TXT";
  testkit::FaultyFileIo io(legacy::systemFileIo(), Call::OpenForAppend, 1, EINTR);
  EXPECT_EQ(generator::GravaLinha(std::string(1200, 'z'), file.string(), io), generator::kGravaOk);
  EXPECT_EQ(io.calls, (std::vector<std::string>{"openForAppend", "openForAppend", "seekEnd", "write", "close"}));
  EXPECT_EQ(fixtures::readFile(file), clean + std::string(1200, 'z') + "\r\n");
}

// ---------------------------------------------------------------------------------------------
// Input faults
// ---------------------------------------------------------------------------------------------

// The open reads a table's first 4.5 KiB (its header, and the whole of a small table) and, of a
// longer one, its last byte; the run's reads after those fetch its records, a block at a time.
constexpr int kReadsOfASmallOpen = 1;
constexpr int kReadsOfALongOpen = 2;

// Read errors: at the open a fatal table error, in the middle of a table a run error; never a
// table cut short in silence.
TEST(InputFaults, ReadErrorStopsTheRunWhereItHappens) {
  struct Case {
    const char* what;
    const char* file;
    int goodReads;
    int journalEntries;
    bool failsAtOpen;
  };
  const Case cases[] = {
      {"the header of the register", "EMPRESAS.DBF", 0, 40, true},
      {"the header of the histories", "HISTOR.DBF", 0, 40, true},
      {"the records of the register", "EMPRESAS.DBF", kReadsOfASmallOpen, 40, false},
      {"the first block of the histories", "HISTOR.DBF", kReadsOfASmallOpen, 40, false},
      {"the third block of a long journal", "DIARIO.DBF", kReadsOfALongOpen + 2, 2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    faults::writeTree(dir.path(), c.journalEntries);
    const std::string clean = faults::cleanRun(dir.path());
    fs::remove(dir.path() / "CTB.TXT");

    testkit::FaultyFileIo io(legacy::systemFileIo());
    io.failReadsOf = c.file;
    io.goodReads = c.goodReads;
    RecordingDisplay display;
    RecordingErrors errors;
    GenerationSession session(dir.root(), display, errors, {}, io);
    if (c.failsAtOpen) {
      EXPECT_FALSE(session.open());
      ASSERT_EQ(errors.messages.size(), 1u);
      EXPECT_EQ(errors.messages[0].kind, "fatal");
      EXPECT_EQ(errors.messages[0].title, legacy::table_errors::accessTitle());
      EXPECT_TRUE(contains(errors.messages[0].text, c.file));
      EXPECT_FALSE(fs::exists(dir.path() / "CTB.TXT"));
      continue;
    }
    ASSERT_TRUE(session.open());
    const RunResult r = session.run();
    EXPECT_EQ(r.status, RunResult::Status::Failed);
    EXPECT_EQ(display.notices, 0);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0].kind, "error");
    EXPECT_TRUE(contains(errors.messages[0].text, c.file)) << errors.messages[0].text;
    const std::string file = fixtures::readFile(dir.path() / "CTB.TXT");
    faults::expectWholeLinePrefix(file, clean, static_cast<std::size_t>(r.lines));
    EXPECT_LT(file.size(), clean.size());
  }
}

// A table changed on disk after the window opened it.
TEST(InputFaults, TableRemovedOrTruncatedAfterItsOpen) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    bool completes;
    std::size_t lines;  // when it does not complete: lines written before the stop
  };
  const std::size_t header = 32 + 32 * legacy::HISDOS::kDecl.columnCount + 1;
  std::size_t record = 1;
  for (const legacy::DbfColumn& c : legacy::HISDOS::kDecl.dbfColumns()) record += static_cast<std::size_t>(c.width);
  const Case cases[] = {
      // The open file stays readable: the run reads what it opened.
      {"removed", [](const fs::path& root) { fs::remove(root / "HISTOR.DBF"); }, true, 0},
      {"replaced by another file",
       [](const fs::path& root) {
         fs::rename(root / "HISTOR.DBF", root / "HISTOR.OLD");
         fixtures::writeTable(root / "HISTOR.DBF", legacy::HISDOS::kDecl, {{{"CODHIS", "99"}, {"DESCR", "OUTRO"}}});
       },
       true, 0},
      // Two of its six records are left: the run must not take that for the end of the table.
      {"truncated", [&](const fs::path& root) { fs::resize_file(root / "HISTOR.DBF", header + 2 * record); }, false,
       1 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    faults::writeTree(dir.path());
    const std::string clean = faults::cleanRun(dir.path());
    fs::remove(dir.path() / "CTB.TXT");

    RecordingDisplay display;
    RecordingErrors errors;
    GenerationSession session(dir.root(), display, errors);
    ASSERT_TRUE(session.open());
    c.change(dir.path());
    const RunResult r = session.run();
    const std::string file = fixtures::readFile(dir.path() / "CTB.TXT");
    if (c.completes) {
      EXPECT_EQ(r.status, RunResult::Status::Success);
      EXPECT_EQ(display.notices, 1);
      EXPECT_TRUE(errors.messages.empty());
      EXPECT_EQ(file, clean);
    } else {
      EXPECT_EQ(r.status, RunResult::Status::Failed);
      EXPECT_EQ(display.notices, 0);
      ASSERT_EQ(errors.messages.size(), 1u);
      EXPECT_TRUE(contains(errors.messages[0].text, "HISTOR.DBF")) << errors.messages[0].text;
      faults::expectWholeLinePrefix(file, clean, c.lines);
    }
  }
}

// A table the operator may only read: the notice, then the run reads it as usual.
TEST(InputFaults, ReadOnlyTableIsReadAfterTheNotice) {
  TempDir dir;
  faults::writeTree(dir.path());
  const std::string clean = faults::cleanRun(dir.path());
  fs::remove(dir.path() / "CTB.TXT");

  // Through the file layer, as it would be on any system.
  {
    testkit::FaultyFileIo io(legacy::systemFileIo());
    io.denyWritable = "HISTOR.DBF";
    RecordingDisplay display;
    RecordingErrors errors;
    GenerationSession session(dir.root(), display, errors, {}, io);
    ASSERT_TRUE(session.open());
    const RunResult r = session.run();
    EXPECT_EQ(r.status, RunResult::Status::Success);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0].kind, "notice");
    EXPECT_EQ(errors.messages[0].title, "Acesso Negado");
    EXPECT_TRUE(contains(errors.messages[0].text, "HISTOR.DBF"));
    EXPECT_EQ(fixtures::readFile(dir.path() / "CTB.TXT"), clean);
  }
  // Through the permission bits, with a user they stop.
  fs::remove(dir.path() / "CTB.TXT");
  faults::shareTables(dir.path());
  fs::permissions(dir.path() / "HISTOR.DBF", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  faults::openUpFor(dir.path(), dir.path(), fs::perms::all);
  const faults::ChildResult r = faults::runCtbgen(dir.path(), faults::unprivileged());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(contains(r.err, "Acesso Negado")) << r.err;
  EXPECT_TRUE(contains(r.err, "HISTOR.DBF")) << r.err;
  EXPECT_TRUE(contains(r.out, faults::kCompletion));
  EXPECT_EQ(fixtures::readFile(dir.path() / "CTB.TXT"), clean);
}

// A read-only root that lacks a table: the table cannot be created, a fatal error.
TEST(InputFaults, ReadOnlyRootWithoutATableIsFatal) {
  TempDir dir;
  faults::writeTree(dir.path());
  fs::remove(dir.path() / "LANPAD.DBF");
  faults::shareTables(dir.path());
  faults::openUpFor(dir.path(), dir.path(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
  const faults::ChildResult r = faults::runCtbgen(dir.path(), faults::unprivileged());
  fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(contains(r.err, legacy::table_errors::createTitle())) << r.err;
  EXPECT_TRUE(contains(r.err, "LANPAD.DBF")) << r.err;
  EXPECT_TRUE(contains(r.err, legacy::table_errors::kFatalSuffix)) << r.err;
  EXPECT_FALSE(contains(r.out, faults::kCompletion));
  EXPECT_FALSE(fs::exists(dir.path() / "LANPAD.DBF"));
  EXPECT_FALSE(fs::exists(dir.path() / "CTB.TXT"));
}

// Where a table should be there is a directory or a link to nothing: a fatal access error,
// and nothing is created in its place. At the root it stops the window's opening, before any
// line; in a company's directory it stops the run after the lines before it.
TEST(InputFaults, TableThatIsNotAFileIsFatal) {
  struct Case {
    const char* what;
    const char* table;  // relative to the root
    bool directory;     // else a dangling symbolic link
    std::size_t linesBefore;
  };
  const std::size_t company1 = faults::kLinesBeforeJournals + 40 + 40;
  const Case cases[] = {
      {"root histories are a directory", "HISTOR.DBF", true, 0},
      {"root histories are a dangling link", "HISTOR.DBF", false, 0},
      {"root journal is a dangling link", "DIARIO.DBF", false, 0},
      // Company 2's own chart opens, its standard entries do not: after its 500, 506 and 520 lines.
      {"a company's standard entries are a directory", "EMP00002/LANPAD.DBF", true, company1 + 1 + 1 + 6},
      {"a journal is a directory", "EMP00001/2008/DIARIO.DBF", true, faults::kLinesBeforeJournals + 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    faults::writeTree(dir.path());
    const std::string clean = faults::cleanRun(dir.path());
    fs::remove(dir.path() / "CTB.TXT");
    const fs::path table = dir.path() / c.table;
    fs::remove(table);
    if (c.directory) {
      fs::create_directory(table);
    } else {
      fs::create_symlink(dir.path() / "NADA" / "NADA.DBF", table);
    }
    const faults::ChildResult r = faults::runCtbgen(dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, legacy::table_errors::accessTitle())) << r.err;
    EXPECT_TRUE(contains(r.err, fs::path(c.table).filename().string())) << r.err;
    EXPECT_FALSE(contains(r.out, faults::kCompletion));
    EXPECT_EQ(fs::is_directory(fs::symlink_status(table)), c.directory);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(table)), !c.directory);
    EXPECT_FALSE(fs::exists(dir.path() / "NADA"));
    if (c.linesBefore == 0) {
      EXPECT_FALSE(fs::exists(dir.path() / "CTB.TXT"));
    } else {
      faults::expectWholeLinePrefix(fixtures::readFile(dir.path() / "CTB.TXT"), clean, c.linesBefore);
    }
  }
}

}  // namespace

#endif  // !_WIN32
