#include "reconcile/conferencia.h"

#include <cstdio>

#include "generator/run.h"
#include "reconcile/reconcile.h"
#include "reconcile/report.h"

namespace reconcile {

namespace {

// What stands at a report's path: nothing, one of this program's reports, or something else.
enum class Occupant { None, Ours, Other, Unknown };

Occupant occupant(legacy::FileIo& io, const std::string& path, std::string_view mark, std::string& reason) {
  const legacy::Probe p = io.probe(path);
  if (!p.status.ok()) {
    reason = p.status.text;
    return Occupant::Unknown;
  }
  if (p.presence == legacy::Presence::Missing) return Occupant::None;
  if (p.presence == legacy::Presence::Directory) return Occupant::Other;
  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  if (!file) {
    reason = status.text;
    return Occupant::Unknown;
  }
  std::string head(mark.size(), '\0');
  const std::int64_t n = file->readAt(0, head.data(), head.size());
  return n == static_cast<std::int64_t>(mark.size()) && head == mark ? Occupant::Ours : Occupant::Other;
}

// Replaces one of this program's own reports.
bool overwrite(const std::string& path, const std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

ConferenciaResult writeConferencia(const std::string& directory, legacy::Codepage codepage,
                                   const std::string& reportDirectory) {
  return writeReportFiles(reconcileDirectory(generator::withTrailingSeparator(directory), codepage), reportDirectory);
}

ConferenciaResult writeReportFiles(const Reconciliation& r, const std::string& reportDirectory, legacy::FileIo& io) {
  ConferenciaResult result;
  result.allMatch = r.allMatch();
  result.verdict = verdict(r);
  const std::string place = reportDirectory.empty() ? r.directory : generator::withTrailingSeparator(reportDirectory);
  result.htmlPath = place + kHtmlName;
  result.csvPath = place + kCsvName;
  const struct {
    const std::string& path;
    std::string_view mark;
    std::string content;
  } files[] = {{result.htmlPath, kHtmlMark, htmlReport(r)}, {result.csvPath, kCsvMark, csvReport(r)}};
  // Both places are looked at before either file is written: a refusal leaves nothing half done.
  bool replace[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    std::string reason;
    switch (occupant(io, files[k].path, files[k].mark, reason)) {
      case Occupant::None: break;
      case Occupant::Ours: replace[k] = true; break;
      case Occupant::Other:
        result.placeRefused = true;
        result.error = "O arquivo " + files[k].path +
                       " já existe e não foi gravado por este programa; ele não foi substituído. Grave o relatório "
                       "em outro diretório (no console, com --relatorio DIR).";
        return result;
      case Occupant::Unknown:
        result.placeRefused = true;
        result.error = "Não foi possível verificar o arquivo " + files[k].path + ": " + reason +
                       ". Grave o relatório em outro diretório (no console, com --relatorio DIR).";
        return result;
    }
  }
  for (int k = 0; k < 2; ++k) {
    bool ok = false;
    std::string reason;
    if (replace[k]) {
      ok = overwrite(files[k].path, files[k].content);
      if (!ok) reason = "o arquivo não pôde ser gravado";
    } else {
      // A new file is created, never opened over one that appeared meanwhile.
      const legacy::FileStatus status = io.create(files[k].path, files[k].content);
      ok = status.ok();
      reason = status.text;
    }
    if (!ok) {
      result.placeRefused = true;
      result.error = "Não foi possível gravar o relatório " + files[k].path + ": " + reason +
                     ". Grave o relatório em outro diretório (no console, com --relatorio DIR).";
      return result;
    }
  }
  result.written = true;
  return result;
}

}  // namespace reconcile
