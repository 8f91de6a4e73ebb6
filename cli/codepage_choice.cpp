/*
 * Turns the --codepage option into the page a run converts from and the messages for the operator.
 * A named page is taken as it is, without looking at the tables. With auto or no option the
 * directory is surveyed: auto adopts the surveyed plan, while no option leaves the text
 * unconverted and at most suggests a page.
 */
#include "cli/codepage_choice.h"

#include "generator/codepage_survey.h"
#include "legacy/paths.h"

namespace cli {

CodepageChoice choiceFrom(const std::string& option, const legacy::CodepageGuess& guess) {
  CodepageChoice c;
  // Any non-empty option means auto here, because chooseCodepage has already dealt with named
  // pages.
  if (!option.empty()) {
    c.page = generator::codepagePlan(guess);
    c.choice = "Página de código (--codepage auto): " + guess.reason;
    if (!guess.tables.empty()) c.choice += "; cada tabela é lida na página que os seus textos mostram";
    return c;
  }
  // The default stays the bytes as stored: the operator decides.
  if (!guess.tables.empty()) {
    c.suggestion = "Aviso: as tabelas parecem estar em mais de uma página de código (" + guess.reason +
                   ") e foram gravadas sem conversão: use --codepage auto para converter cada uma pela sua página";
  } else if (guess.dos()) {
    const std::string name(legacy::codepageName(guess.page));
    c.suggestion = "Aviso: os textos das tabelas parecem estar em " + name + " (" + legacy::evidenceText(guess) +
                   ") e foram gravados sem conversão: use --codepage " + name +
                   " (ou --codepage auto) para convertê-los";
  }
  return c;
}

CodepageChoice chooseCodepage(const std::string& option, const std::string& directory, legacy::FileIo& io) {
  if (!option.empty() && !legacy::equalsIgnoringAsciiCase(option, kAutoCodepage)) {
    CodepageChoice c;
    // The option must be a name parseCodepage accepts, since its result is dereferenced directly.
    c.page = *legacy::parseCodepage(option);
    return c;
  }
  const legacy::CodepageGuess guess = generator::surveyCodepage(io, directory);
  CodepageChoice c = choiceFrom(option, guess);
  c.survey = guess;
  return c;
}

void tellBeforeRun(const CodepageChoice& choice, std::FILE* err) {
  for (const std::string* line : {&choice.choice, &choice.suggestion})
    if (!line->empty()) std::fprintf(err, "%s\n", line->c_str());
}

}  // namespace cli
