#pragma once
// The reconciliation ("Conferência") as the desktop front ends call it after a run: no toolkit,
// no terminal. It reads the legacy tables of the directory (read only: nothing is created, not
// even a missing table) and the CTB.TXT in it, and writes the report files beside CTB.TXT.

#include <string>

#include "legacy/codepage.h"

namespace reconcile {

// File names of the report, in the directory of CTB.TXT.
inline constexpr const char* kHtmlName = "CONFERENCIA.html";
inline constexpr const char* kCsvName = "CONFERENCIA.csv";

struct ConferenciaResult {
  bool written = false;    // both report files were written
  bool allMatch = false;   // legacy tables and CTB.TXT agree in every figure (warnings are listed, not counted)
  std::string htmlPath;    // the HTML report, to open in the default browser
  std::string csvPath;
  std::string error;       // Portuguese, for a message box, when !written
};

// directory: the chosen root directory (with or without its trailing separator); codepage: the
// one the run used, so that texts are compared as the run wrote them.
ConferenciaResult writeConferencia(const std::string& directory, legacy::Codepage codepage);

}  // namespace reconcile
