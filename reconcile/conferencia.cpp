#include "reconcile/conferencia.h"

#include <thread>

#include "generator/run.h"
#include "reconcile/reconcile.h"
#include "reconcile/report.h"
#include "legacy/streamed_file.h"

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

std::string reportPlace(const std::string& directory, const std::string& reportDirectory) {
  return generator::withTrailingSeparator(reportDirectory.empty() ? directory : reportDirectory);
}

ConferenciaResult writeConferencia(const std::string& directory, const legacy::CodepagePlan& codepage,
                                   const std::string& reportDirectory, legacy::FileIo& io) {
  ListBounds bounds;
  bounds.io = &io;
  bounds.directory = reportPlace(directory, reportDirectory);
  return writeReportFiles(
      reconcileDirectory(generator::withTrailingSeparator(directory), codepage, io, true, bounds), reportDirectory, io);
}

ConferenciaResult writeReportFiles(const Reconciliation& r, const std::string& reportDirectory, legacy::FileIo& io) {
  ConferenciaResult result;
  result.allMatch = r.allMatch();
  result.verdict = verdict(r);
  const std::string place = reportPlace(r.directory, reportDirectory);
  result.htmlPath = place + kHtmlName;
  result.csvPath = place + kCsvName;
  // The whole lists could not be kept (a full disk beside the reports): the spreadsheet would miss
  // some of them.
  if (r.lists && !r.lists->status().ok()) {
    const legacy::FileStatus& failure = r.lists->status();
    result.error = refusal(failure, "Não foi possível guardar a lista inteira das diferenças em " +
                                        r.lists->failedPath() + ": " + failure.text + ".");
    return result;
  }
  const std::string_view marks[] = {kHtmlMark, kCsvMark};
  const std::string* paths[] = {&result.htmlPath, &result.csvPath};
  // Both places are looked at before either file is written: a refusal leaves nothing half done.
  bool replace[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    legacy::FileStatus failure;
    switch (occupant(io, *paths[k], marks[k], failure)) {
      case Occupant::None: break;
      case Occupant::Ours: replace[k] = true; break;
      case Occupant::Other:
        // No system call failed: the name is taken, by a file this program must leave alone.
        result.error = refusal({legacy::FileError::Exists, 0, {}},
                               "O arquivo " + *paths[k] +
                                   " já existe e não foi gravado por este programa; ele não foi substituído.");
        return result;
      case Occupant::Unknown:
        result.error =
            refusal(failure, "Não foi possível verificar o arquivo " + *paths[k] + ": " + failure.text + ".");
        return result;
    }
  }
  // The spreadsheet holds every difference, gigabytes of them on a large file that differs
  // throughout: it is written as it is made, to a file of its own beside the report, put in the
  // report's place at the end. The HTML is made meanwhile on another processor.
  std::string html;
  std::thread htmlWriter([&] { html = htmlReport(r); });
  legacy::FileStatus csvStatus;
  legacy::StreamedFile csv = legacy::StreamedFile::createBeside(io, result.csvPath + ".tmp", csvStatus);
  bool csvWhole = false;
  if (csv.isOpen()) {
    csvWhole = writeCsv(r, [&](std::string_view piece) { return csv.append(piece); });
    if (!csv.status().ok()) {
      csvStatus = csv.status();
    } else if (!csvWhole && r.lists) {
      csvStatus = r.lists->status();
    }
  }
  htmlWriter.join();
  // One of this program's own reports is written over; a new one is created, never opened over
  // a file that appeared meanwhile.
  const legacy::FileStatus status = replace[0] ? io.rewrite(result.htmlPath, html) : io.create(result.htmlPath, html);
  if (!status.ok()) {
    result.error =
        refusal(status, "Não foi possível gravar o relatório " + result.htmlPath + ": " + status.text + ".");
    return result;  // the spreadsheet's file of its own goes with `csv`
  }
  // A file that failed while open is deleted as it closes; one written whole that could not be put
  // in place is deleted here.
  if (csvStatus.ok()) csvStatus = csv.finish();
  if (csvStatus.ok()) {
    csvStatus = io.replace(csv.path(), result.csvPath);
    if (!csvStatus.ok()) io.remove(csv.path().c_str());
  }
  if (!csvStatus.ok()) {
    result.error =
        refusal(csvStatus, "Não foi possível gravar o relatório " + result.csvPath + ": " + csvStatus.text + ".");
    return result;
  }
  result.written = true;
  return result;
}

}  // namespace reconcile
