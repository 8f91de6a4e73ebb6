#pragma once
// The reconciliation ("Conferência") as the desktop front ends call it after a run: no toolkit,
// no terminal. It reads the legacy tables of the directory (read only: nothing is created, not
// even a missing table) and the CTB.TXT in it, and writes the report files, beside CTB.TXT unless
// another directory is given. A file of a report's name that this program did not write is never
// replaced.

#include <string>
#include <string_view>

#include "legacy/codepage.h"
#include "legacy/file_io.h"

namespace reconcile {

// File names of the report, in the directory of CTB.TXT or the one given.
inline constexpr const char* kHtmlName = "CONFERENCIA.html";
inline constexpr const char* kCsvName = "CONFERENCIA.csv";

// The first bytes of every report this program writes: a file of a report's name that does not
// begin so is someone else's. The HTML's is a comment after its doctype; the CSV's, its first cell.
inline constexpr std::string_view kHtmlMark = "<!DOCTYPE html>\n<!-- ctbgen: relatório de conferência -->\n";
inline constexpr std::string_view kCsvMark = "\xEF\xBB\xBF" "cabeçalho;Item;Valor;";

struct ConferenciaResult {
  bool written = false;    // both report files were written
  bool allMatch = false;   // every line and every figure agrees (losses are listed, not counted)
  // "tudo confere", "confere, com 2 perdas", "há diferenças" (with the remedy when a table was
  // written after CTB.TXT)
  std::string verdict;
  std::string htmlPath;    // the HTML report, to open in the default browser
  std::string csvPath;
  // Why the reports were not written, when !written; every such failure is one of the place, and
  // another directory may serve. The kind tells which: Exists, a file or directory of a report's
  // name that this program did not write; otherwise the file layer's kind and system code of the
  // look at a report's name or of its write (AccessDenied, NotFound, Other for a full disk...).
  // The text is the Portuguese for a message box.
  legacy::FileStatus error;
};

struct Reconciliation;

// Where the reports go: reportDirectory, or the root directory when it is empty; with its separator.
std::string reportPlace(const std::string& directory, const std::string& reportDirectory);

// Writes both report files into reportDirectory, or r.directory (beside CTB.TXT) when it is empty.
// A file of either name is replaced only when it is one of this program's reports (it begins with
// its mark); otherwise nothing is written and the result says which file and what to do.
ConferenciaResult writeReportFiles(const Reconciliation& r, const std::string& reportDirectory = {},
                                   legacy::FileIo& io = legacy::systemFileIo());

// directory: the chosen root directory (with or without its trailing separator); codepage: the
// one the run used, so that texts are compared as the run wrote them; reportDirectory: where the
// reports go, the root directory when empty.
ConferenciaResult writeConferencia(const std::string& directory, const legacy::CodepagePlan& codepage,
                                   const std::string& reportDirectory = {}, legacy::FileIo& io = legacy::systemFileIo());

}  // namespace reconcile
