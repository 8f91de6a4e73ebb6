#pragma once
// The code page a console run uses, from the --codepage option: a page named, "auto" (the page
// the texts show), or none given (the bytes as stored, with a suggestion when the texts look
// DOS-encoded).

#include <cstdio>
#include <string>

#include "legacy/codepage.h"
#include "legacy/file_io.h"

namespace cli {

inline constexpr std::string_view kAutoCodepage = "auto";

struct CodepageChoice {
  legacy::Codepage page = legacy::Codepage::None;
  // The line for stderr, before the run and again at its end (empty when there is nothing to say).
  std::string suggestion;
  // The line for stderr before the run with "auto": the page chosen and why.
  std::string choice;
};

// `option`: the option's value, already validated ("" when it was not given). `directory` with
// its trailing separator. Surveys the tables (read-only) unless a page is named.
CodepageChoice chooseCodepage(const std::string& option, const std::string& directory, legacy::FileIo& io);
// Writes the choice's lines for before the run to `err`.
void tellBeforeRun(const CodepageChoice& choice, std::FILE* err = stderr);

}  // namespace cli
