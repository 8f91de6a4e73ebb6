/*
 * Runs the whole check. A second thread reads CTB.TXT into a Reconciliation of its own while the
 * calling thread reads the tables, and ExpectedLines carries the tables' lines from one to the
 * other. Once the reader has joined, the halves are merged; only then are later table changes,
 * differences per company and causes worked out, since they need both sides.
 */
#include "reconcile/reconcile.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "generator/codepage_survey.h"
#include "generator/run.h"
#include "generator/walk.h"
#include "legacy/codepage.h"
#include "reconcile/line_check.h"
#include "reconcile/merge.h"
#include "reconcile/texts.h"
#include "ctb_build_info.h"

namespace reconcile {

Reconciliation reconcileDirectory(const std::string& directory, const legacy::CodepagePlan& codepage, legacy::FileIo& io,
                                  bool fingerprints, const ListBounds& bounds, const legacy::CodepageGuess* survey) {
  Reconciliation r;
  r.directory = generator::withTrailingSeparator(directory);
  r.checkedAt = localTimeText(std::chrono::system_clock::now());
  r.programVersion = CTB_PROGRAM_VERSION;
  r.codepageName = generator::planText(codepage, r.directory);
  // The two sides share nothing until they are set side by side: CTB.TXT is read meanwhile.
  Reconciliation fileSide;
  fileSide.lists = std::make_shared<LongLists>(bounds);
  // Both threads use it by reference, so it must live until the join.
  ExpectedLines lines;
  std::thread reader(
      [&] { readIntegrationFile(fileSide, generator::walk::outputPath(r.directory), io, &lines, fingerprints); });
  readLegacy(r, r.directory, codepage, io, &lines, fingerprints);
  r.codepage = codepage;
  const legacy::CodepageGuess found = survey != nullptr ? *survey : generator::surveyCodepage(io, r.directory);
  r.codepageFound = found.reason;
  r.codepageNote = generator::codepageDisagreement(codepage, found);
  reader.join();
  mergeFileSide(r, std::move(fileSide));
  // A table written after CTB.TXT explains the differences of its lines.
  const FileFacts* file = nullptr;
  for (const FileFacts& f : r.files)
    if (f.name == generator::walk::kOutputName) file = &f;
  // The comparison is strict: a table with the same time as CTB.TXT is not listed, nor is one
  // without a known time.
  if (file != nullptr && file->written)
    for (const FileFacts& f : r.files)
      if (&f != file && f.written && *f.written > *file->written) r.tablesChangedAfter[f.name] = f.modified;
  if (r.lists) {
    // The count comes from the lists, since the bounds limit how many entries r.lineDifferences
    // keeps.
    for (const auto& [code, n] : r.lists->byCompany())
      if (n > 0) r.companies[code].lineDifferences += n;
  } else {
    // A difference without a company is skipped: indexing by its empty code would add a company.
    for (const LineDifference& d : r.lineDifferences)
      if (!d.company.empty()) ++r.companies[d.company].lineDifferences;
  }
  for (LineDifference& d : r.lineDifferences) d.cause = r.causeOf(d);
  return r;
}

}  // namespace reconcile
