#pragma once
// The code page of a legacy directory's texts, told from rows spread along every table of the
// run's walk: the register, the general history texts and chart, and the chart and journals of
// every company of the register. Each table answers for itself as well: a company whose data came
// from another machine may hold another page than the rest. Every table is opened read-only and
// on its own; a missing one is skipped, never created, so a survey changes nothing on disk and may
// run while the run's own tables are open.

#include <cstddef>
#include <cstdint>
#include <string>

#include "legacy/codepage_detector.h"
#include "legacy/file_io.h"

namespace generator {

// How much a survey reads: rows spread evenly along every table, as many as `spreadBytes` of
// records over the whole walk (a table whose share holds it is read whole), read `windowRows` at
// a time at evenly spaced places. When that leaves the directory without an answer (or without a
// byte above 127), every table is read whole, and so is a table whose few words give none: sparse
// accents are then found wherever they are.
struct SurveyLimits {
  std::uint64_t spreadBytes = 8u << 20;
  std::size_t windowRows = 16;
  bool wholeWhenUnsure = true;
};

// The directory's answer (guess.page, for every table not in guess.tables) and each table whose
// own texts are, with enough evidence, in another page; the reason names both.
legacy::CodepageGuess surveyCodepage(legacy::FileIo& io, const std::string& directory, SurveyLimits limits = {});

// The pages the run reads the tables in, after the survey: the directory's page, and each table's
// own where it differs. Unsure: the bytes as stored.
legacy::CodepagePlan codepagePlan(const legacy::CodepageGuess& guess);

// "cp850", or "cp850; EMP00012/2009/DIARIO.DBF em cp860": the pages a run read the tables in,
// the paths below `root`.
std::string planText(const legacy::CodepagePlan& plan, const std::string& root);

// For a report or a run that read the texts by `used`: empty when the survey agrees (the same
// pages, or ones giving the same text, or a survey that cannot tell), else the sentence that says
// so, with the survey's reason.
std::string codepageDisagreement(const legacy::CodepagePlan& used, const legacy::CodepageGuess& guess);

}  // namespace generator
