#pragma once
// The code page a console run uses, from the --codepage option: a page named, "auto" (the pages
// the texts show, table by table), or none given (the bytes as stored, with a suggestion when the
// texts look DOS-encoded).

#include <cstdio>
#include <optional>
#include <string>

#include "legacy/codepage.h"
#include "legacy/codepage_detector.h"
#include "legacy/file_io.h"

namespace cli {

inline constexpr std::string_view kAutoCodepage = "auto";

struct CodepageChoice {
  legacy::CodepagePlan page;
  // The line for stderr, before the run and again at its end (empty when there is nothing to say).
  std::string suggestion;
  // The line for stderr before the run with "auto": the pages chosen, how sure, and why.
  std::string choice;
  // The survey's answer, when the tables were surveyed (no page named): what the reconciliation
  // reports the texts to show, without reading the tables for it again.
  std::optional<legacy::CodepageGuess> survey;
};

// What a survey's answer makes of the option ("" when it was not given, "auto" otherwise).
CodepageChoice choiceFrom(const std::string& option, const legacy::CodepageGuess& guess);

// `option`: the option's value, already validated ("" when it was not given). `directory` with
// its trailing separator. Surveys the tables (read-only) unless a page is named.
CodepageChoice chooseCodepage(const std::string& option, const std::string& directory, legacy::FileIo& io);
// Writes the choice's lines for before the run to `err`.
void tellBeforeRun(const CodepageChoice& choice, std::FILE* err = stderr);

}  // namespace cli
