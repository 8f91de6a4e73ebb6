#pragma once
// The reconciliation: both sides read, the legacy tables as the generation run reads them and the
// lines of CTB.TXT read back, into the figures of figures.h.

#include <string>

#include "legacy/codepage.h"
#include "legacy/codepage_detector.h"
#include "legacy/file_io.h"
#include "reconcile/figures.h"
#include "reconcile/line_check.h"

namespace reconcile {

// Reads both sides, through `io`, which several threads use at once, and sets every line of
// CTB.TXT against the line the tables give. directory: the root directory of the legacy tables,
// where CTB.TXT is. Tables are only read: a missing table counts as empty and is not created.
// fingerprints: the SHA-256 of CTB.TXT and of every table at the report's head; a whole read of
// each file more, which on a file of a gigabyte costs more than the check itself. bounds: how many
// differences and invalid lines are kept for the console and the HTML, and where the whole lists
// wait for the spreadsheet once they outgrow memory (the reports' directory). survey: the code
// page survey of the same tables when the caller has taken it (the console does, to choose the
// page); otherwise the tables are surveyed here.
Reconciliation reconcileDirectory(const std::string& directory, const legacy::CodepagePlan& codepage,
                                  legacy::FileIo& io = legacy::systemFileIo(), bool fingerprints = true,
                                  const ListBounds& bounds = {}, const legacy::CodepageGuess* survey = nullptr);

// The two halves, for tests and for comparing a CTB.TXT kept elsewhere. With `lines`, the legacy
// side also writes the lines the tables give, in file order, and the file side sets each line
// against them (the two must then run at once). The file side keeps its lists in r.lists, made
// with the default bounds when r has none.
void readLegacy(Reconciliation& r, const std::string& directory, const legacy::CodepagePlan& codepage, legacy::FileIo& io,
                ExpectedLines* lines = nullptr, bool fingerprints = true);
void readIntegrationFile(Reconciliation& r, const std::string& path, legacy::FileIo& io = legacy::systemFileIo(),
                         ExpectedLines* lines = nullptr, bool fingerprints = true);

}  // namespace reconcile
