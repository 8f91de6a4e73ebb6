#include "reconcile/conferencia.h"

#include <thread>

#include "generator/run.h"
#include "reconcile/reconcile.h"
#include "reconcile/report.h"

namespace reconcile {

namespace {

// What stands at a report's path: nothing, one of this program's reports, or something else.
enum class Occupant { None, Ours, Other, Unknown };

// Unknown comes with the failure of the look in `failure`.
Occupant occupant(legacy::FileIo& io, const std::string& path, std::string_view mark, legacy::FileStatus& failure) {
  const legacy::Probe p = io.probe(path);
  if (!p.status.ok()) {
    failure = p.status;
    return Occupant::Unknown;
  }
  if (p.presence == legacy::Presence::Missing) return Occupant::None;
  if (p.presence == legacy::Presence::Directory) return Occupant::Other;
  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  if (!file) {
    failure = status;
    return Occupant::Unknown;
  }
  std::string head(mark.size(), '\0');
  const std::int64_t n = file->readAt(0, head.data(), head.size());
  return n == static_cast<std::int64_t>(mark.size()) && head == mark ? Occupant::Ours : Occupant::Other;
}

// The refusal of the report's place: the kind and system code of `cause`, the operator's text.
legacy::FileStatus refusal(const legacy::FileStatus& cause, const std::string& text) {
  return legacy::FileStatus{cause.error, cause.code,
                            text + " Grave o relatório em outro diretório (no console, com --relatorio DIR)."};
}

}  // namespace

ConferenciaResult writeConferencia(const std::string& directory, const legacy::CodepagePlan& codepage,
                                   const std::string& reportDirectory, legacy::FileIo& io) {
  return writeReportFiles(reconcileDirectory(generator::withTrailingSeparator(directory), codepage, io), reportDirectory,
                          io);
}

ConferenciaResult writeReportFiles(const Reconciliation& r, const std::string& reportDirectory, legacy::FileIo& io) {
  ConferenciaResult result;
  result.allMatch = r.allMatch();
  result.verdict = verdict(r);
  const std::string place = reportDirectory.empty() ? r.directory : generator::withTrailingSeparator(reportDirectory);
  result.htmlPath = place + kHtmlName;
  result.csvPath = place + kCsvName;
  // The two reports are tens of megabytes on a large tree: each is built on its own processor.
  std::string csv;
  std::thread csvWriter([&] { csv = csvReport(r); });
  std::string html = htmlReport(r);
  csvWriter.join();
  const struct {
    const std::string& path;
    std::string_view mark;
    std::string content;
  } files[] = {{result.htmlPath, kHtmlMark, std::move(html)}, {result.csvPath, kCsvMark, std::move(csv)}};
  // Both places are looked at before either file is written: a refusal leaves nothing half done.
  bool replace[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    legacy::FileStatus failure;
    switch (occupant(io, files[k].path, files[k].mark, failure)) {
      case Occupant::None: break;
      case Occupant::Ours: replace[k] = true; break;
      case Occupant::Other:
        // No system call failed: the name is taken, by a file this program must leave alone.
        result.error = refusal({legacy::FileError::Exists, 0, {}},
                               "O arquivo " + files[k].path +
                                   " já existe e não foi gravado por este programa; ele não foi substituído.");
        return result;
      case Occupant::Unknown:
        result.error =
            refusal(failure, "Não foi possível verificar o arquivo " + files[k].path + ": " + failure.text + ".");
        return result;
    }
  }
  for (int k = 0; k < 2; ++k) {
    // One of this program's own reports is written over; a new one is created, never opened over
    // a file that appeared meanwhile.
    const legacy::FileStatus status =
        replace[k] ? io.rewrite(files[k].path, files[k].content) : io.create(files[k].path, files[k].content);
    if (!status.ok()) {
      result.error =
          refusal(status, "Não foi possível gravar o relatório " + files[k].path + ": " + status.text + ".");
      return result;
    }
  }
  result.written = true;
  return result;
}

}  // namespace reconcile
