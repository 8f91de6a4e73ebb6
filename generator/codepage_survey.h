#pragma once
// The code page of a legacy directory's texts, told from a sample of the tables a run reads: the
// register, the general history texts and chart, and the charts and journals of the first
// companies. Every table is opened read-only and on its own; a missing one is skipped, never
// created, so a survey changes nothing on disk and may run while the run's own tables are open.

#include <cstddef>
#include <string>

#include "legacy/codepage_detector.h"
#include "legacy/file_io.h"

namespace generator {

// How much a survey reads: enough rows to tell the pages apart, few enough that it costs next to
// nothing beside a run.
struct SurveyLimits {
  std::size_t rowsPerTable = 2000;
  std::size_t companyTables = 24;  // company charts and journals, in ascending company code
  std::size_t companies = 200;     // company directories looked for, found or not
};

legacy::CodepageGuess surveyCodepage(legacy::FileIo& io, const std::string& directory, SurveyLimits limits = {});

// For a report or a run that read the texts in `used`: empty when the survey agrees (the same
// page, or one giving the same text), else the sentence that says so, with the survey's reason.
std::string codepageDisagreement(legacy::Codepage used, const legacy::CodepageGuess& guess);

}  // namespace generator
