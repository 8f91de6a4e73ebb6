// The reconciliation's own file effects, the reports it writes and the times it shows, go through
// the file layer: a fake file system can refuse each of them, and a refusal is never taken for
// success.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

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
    EXPECT_EQ(result.placeRefused, refused);
    if (refused) {
      EXPECT_NE(result.error.find(html + ": " + legacy::describeErrno(ENOSPC)), std::string::npos) << result.error;
      EXPECT_EQ(memory.files, before);
    } else {
      EXPECT_EQ(result.error, "");
      EXPECT_EQ(memory.files[html], htmlReport(r));
      EXPECT_EQ(memory.files[csv], csvReport(r));
    }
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
  const FileFacts histor = factsOf(io, "/arvore/HISTOR.DBF", "HISTOR.DBF", true);
  EXPECT_EQ(histor.modified, "");
  EXPECT_EQ(histor.size, 10);
  EXPECT_EQ(histor.sha256.size(), 64u);
}

}  // namespace
}  // namespace reconcile
