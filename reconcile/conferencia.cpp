#include "reconcile/conferencia.h"

#include <cstdio>

#include "generator/run.h"
#include "reconcile/reconcile.h"
#include "reconcile/report.h"

namespace reconcile {

namespace {

bool writeWhole(const std::string& path, const std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

ConferenciaResult writeConferencia(const std::string& directory, legacy::Codepage codepage) {
  return writeReportFiles(reconcileDirectory(generator::withTrailingSeparator(directory), codepage));
}

ConferenciaResult writeReportFiles(const Reconciliation& r) {
  ConferenciaResult result;
  result.allMatch = r.allMatch();
  result.htmlPath = r.directory + kHtmlName;
  result.csvPath = r.directory + kCsvName;
  const bool htmlWritten = writeWhole(result.htmlPath, htmlReport(r));
  const bool csvWritten = writeWhole(result.csvPath, csvReport(r));
  if (!htmlWritten) {
    result.error = "Não foi possível gravar o relatório " + result.htmlPath + ".";
  } else if (!csvWritten) {
    result.error = "Não foi possível gravar o relatório " + result.csvPath + ".";
  } else {
    result.written = true;
  }
  return result;
}

}  // namespace reconcile
