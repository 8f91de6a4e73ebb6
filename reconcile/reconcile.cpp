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

namespace reconcile {

Reconciliation reconcileDirectory(const std::string& directory, const legacy::CodepagePlan& codepage, legacy::FileIo& io,
                                  bool fingerprints) {
  Reconciliation r;
  r.directory = generator::withTrailingSeparator(directory);
  r.checkedAt = localTimeText(std::chrono::system_clock::now());
  r.programVersion = std::string("ctbgen ") + CTB_VERSION;
  r.codepageName = generator::planText(codepage, r.directory);
  // The two sides share nothing until they are set side by side: CTB.TXT is read meanwhile.
  Reconciliation fileSide;
  ExpectedLines lines;
  std::thread reader(
      [&] { readIntegrationFile(fileSide, generator::walk::outputPath(r.directory), io, &lines, fingerprints); });
  readLegacy(r, r.directory, codepage, io, &lines, fingerprints);
  r.codepage = codepage;
  const legacy::CodepageGuess found = generator::surveyCodepage(io, r.directory);
  r.codepageFound = found.reason;
  r.codepageNote = generator::codepageDisagreement(codepage, found);
  reader.join();
  mergeFileSide(r, std::move(fileSide));
  for (const LineDifference& d : r.lineDifferences)
    if (!d.company.empty()) ++r.companies[d.company].lineDifferences;
  return r;
}

}  // namespace reconcile
