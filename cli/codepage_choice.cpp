#include "cli/codepage_choice.h"

#include "generator/codepage_survey.h"
#include "legacy/paths.h"

namespace cli {

CodepageChoice chooseCodepage(const std::string& option, const std::string& directory, legacy::FileIo& io) {
  CodepageChoice c;
  if (!option.empty() && !legacy::equalsIgnoringAsciiCase(option, kAutoCodepage)) {
    c.page = *legacy::parseCodepage(option);
    return c;
  }
  const legacy::CodepageGuess guess = generator::surveyCodepage(io, directory);
  if (!option.empty()) {
    c.page = guess.page;
    c.choice = "Página de código (--codepage auto): " + guess.reason;
  } else if (guess.dos()) {
    // The default stays the bytes as stored: the operator decides.
    const std::string name(legacy::codepageName(guess.page));
    c.suggestion = "Aviso: os textos das tabelas parecem estar em " + name + " e foram gravados sem conversão: use "
                   "--codepage " + name + " (ou --codepage auto) para convertê-los";
  }
  return c;
}

void tellBeforeRun(const CodepageChoice& choice, std::FILE* err) {
  for (const std::string* line : {&choice.choice, &choice.suggestion})
    if (!line->empty()) std::fprintf(err, "%s\n", line->c_str());
}

}  // namespace cli
