// The reconciliation's own file effects, the reports it writes and the times it shows, go through
// the file layer: a fake file system can refuse each of them, and a refusal is never taken for
// success.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <utility>
#include <string>

#include "reconcile/conferencia.h"
#include "reconcile/file_facts.h"
#include "reconcile/report.h"
#include "tests/support/fake_io.h"

namespace reconcile {
namespace {

Reconciliation emptyReconciliation() {
  Reconciliation r;
  r.directory = "/arvore/";
  r.checkedAt = "18/12/2026 21:05:03";
  return r;
}

// The reports are written into a memory file system: as new files, or over this program's own
// reports of an earlier reconciliation, each with the write refused or let through.
TEST(ReportFiles, EachWriteSucceedsOrIsARefusalWithTheSystemsReason) {
  struct Case {
    const char* what;
    bool earlierReports;  // the place holds this program's reports already
    int createError;
    int rewriteError;
  };
  const Case cases[] = {
      {"new reports", false, 0, 0},
      {"own reports replaced", true, 0, 0},
      {"new reports refused", false, ENOSPC, 0},
      {"own reports refused", true, 0, ENOSPC},
  };
  const Reconciliation r = emptyReconciliation();
  const std::string html = r.directory + kHtmlName;
  const std::string csv = r.directory + kCsvName;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::MemoryFileIo memory;
    if (c.earlierReports) {
      memory.files[html] = std::string(kHtmlMark) + "de uma conferência anterior";
      memory.files[csv] = std::string(kCsvMark) + "de uma conferência anterior";
    }
    const auto before = memory.files;
    testkit::FaultyFileIo io(memory);
    io.createError = c.createError;
    io.createKind = legacy::FileError::Other;
    io.rewriteError = c.rewriteError;

    const ConferenciaResult result = writeReportFiles(r, {}, io);
    const bool refused = c.createError != 0 || c.rewriteError != 0;
    EXPECT_EQ(result.written, !refused);
    if (refused) {
      // The write's own kind and code, for a caller to tell a full disk from a user's file.
      EXPECT_EQ(result.error.error, legacy::FileError::Other);
      EXPECT_EQ(result.error.code, ENOSPC);
      EXPECT_NE(result.error.text.find(html + ": " + legacy::describeErrno(ENOSPC)), std::string::npos)
          << result.error.text;
      EXPECT_EQ(memory.files, before);
    } else {
      EXPECT_TRUE(result.error.ok());
      EXPECT_EQ(result.error.text, "");
      EXPECT_EQ(memory.files[html], htmlReport(r));
      EXPECT_EQ(memory.files[csv], csvReport(r));
    }
  }
}

// The spreadsheet is written a piece at a time to a file of its own, put in the report's place at
// the end: a write that fails, a device that fills up, a place that cannot be taken, each is the
// report not written, with the system's reason, and leaves neither the spreadsheet nor its file.
TEST(ReportFiles, AStreamedWriteThatFailsLeavesNoSpreadsheet) {
  struct Case {
    const char* what;
    testkit::FaultyFileIo::Call call;
    std::int64_t capacity;
    int replaceError;
    int code;
  };
  const Case cases[] = {
      {"a write fails", testkit::FaultyFileIo::Call::Write, -1, 0, EIO},
      {"the device fills up", testkit::FaultyFileIo::Call::None, 10, 0, ENOSPC},
      {"the close fails", testkit::FaultyFileIo::Call::Close, -1, 0, EIO},
      {"the place cannot be taken", testkit::FaultyFileIo::Call::None, -1, EACCES, EACCES},
  };
  const Reconciliation r = emptyReconciliation();
  const std::string csv = r.directory + kCsvName;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::MemoryFileIo memory;
    testkit::FaultyFileIo io(memory, c.call, 1, EIO);
    io.capacity = c.capacity;
    io.replaceError = c.replaceError;
    const ConferenciaResult result = writeReportFiles(r, {}, io);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error.code, c.code);
    EXPECT_NE(result.error.text.find("Não foi possível gravar o relatório " + csv + ": "), std::string::npos)
        << result.error.text;
    for (const auto& [path, bytes] : memory.files) EXPECT_EQ(path.find(kCsvName), std::string::npos) << path;
  }
}

// A file's time is the file layer's answer; one that cannot be had leaves the time blank, with the
// rest of the facts still given.
TEST(FileFacts, TheTimeShownIsTheFileLayersAndBlankWhenItFails) {
  using namespace std::chrono;
  testkit::MemoryFileIo memory;
  memory.files["/arvore/DIARIO.DBF"] = "diario";
  memory.files["/arvore/HISTOR.DBF"] = "historicos";
  const system_clock::time_point written = sys_days{year{2009} / March / 1} + hours{12};
  memory.written["/arvore/DIARIO.DBF"] = written;
  memory.written["/arvore/HISTOR.DBF"] = written;
  testkit::FaultyFileIo io(memory);
  io.failTimeOf = "HISTOR.DBF";

  const FileFacts diario = factsOf(io, "/arvore/DIARIO.DBF", "DIARIO.DBF", false);
  EXPECT_EQ(diario.modified, localTimeText(written));
  EXPECT_NE(diario.modified, localTimeText(system_clock::time_point{}));
  EXPECT_EQ(diario.size, 6);
  EXPECT_EQ(diario.sha256, "");
  EXPECT_EQ(diario.error, kNotFingerprinted);
  const FileFacts histor = factsOf(io, "/arvore/HISTOR.DBF", "HISTOR.DBF", true);
  EXPECT_EQ(histor.modified, "");
  EXPECT_EQ(histor.size, 10);
  Sha256 expected;
  expected.update("historicos", 10);
  EXPECT_EQ(histor.sha256, expected.hex());
  // A table that cannot be read to its end has no fingerprint, and says so.
  io.failReadsOf = "DIARIO.DBF";
  const FileFacts unread = factsOf(io, "/arvore/DIARIO.DBF", "DIARIO.DBF", true);
  EXPECT_EQ(unread.size, 6);
  EXPECT_EQ(unread.sha256, "");
  EXPECT_EQ(unread.error, "não pôde ser lido até o fim");
}

// The fingerprint of a file read as a check reads it, in pieces that overlap, go back or leave a
// gap, is that of its bytes in order, each once: bytes read past a gap are hashed when a later read
// or finish reaches them.
TEST(FileFacts, AFingerprintTakenWhileReadingIsThatOfTheWholeFile) {
  testkit::MemoryFileIo memory;
  std::string text;
  for (int k = 0; k < 5000; ++k) text += static_cast<char>('A' + k * 7 % 26);
  memory.files["/arvore/CTB.TXT"] = text;
  Sha256 whole;
  whole.update(text.data(), text.size());
  const std::string expected = whole.hex();

  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = memory.open("/arvore/CTB.TXT", false, status);
  ASSERT_TRUE(file);
  FingerprintingFile hashing(*file);
  std::string buffer(700, '\0');
  const std::pair<std::uint64_t, std::size_t> reads[] = {
      {0, 100}, {50, 200}, {0, 10}, {250, 300}, {900, 100}, {400, 700}, {1100, 50}};
  for (const auto& [offset, size] : reads) {
    ASSERT_EQ(hashing.readAt(offset, buffer.data(), size), static_cast<std::int64_t>(size));
    EXPECT_EQ(buffer.substr(0, size), text.substr(offset, size));
  }
  EXPECT_EQ(hashing.size(), static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(hashing.finish(), expected);

  // Read to the end, nothing is left for finish to read, and the digest is the same.
  FingerprintingFile streamed(*file);
  for (std::uint64_t at = 0; at < text.size(); at += 333) streamed.readAt(at, buffer.data(), 333);
  EXPECT_EQ(streamed.finish(), expected);
}

}  // namespace
}  // namespace reconcile
