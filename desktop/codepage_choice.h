#pragma once
// The generation window's code page choice: its entries in order, and the suggestion shown beside
// it once the texts of the tables have been surveyed. The suggestion only informs: the choice
// stays the operator's.

#include <cstddef>
#include <string>
#include <string_view>

#include "legacy/codepage.h"
#include "legacy/codepage_detector.h"

namespace desktop {

struct CodepageEntry {
  legacy::Codepage codepage;
  std::string_view label;
};
// "Nenhuma" (the bytes as stored) first: the choice the window opens with.
inline constexpr CodepageEntry kCodepageEntries[] = {
    {legacy::Codepage::None, "Nenhuma"},
    {legacy::Codepage::Cp850, "CP 850"},
    {legacy::Codepage::Cp860, "CP 860"},
    {legacy::Codepage::Cp437, "CP 437"},
};

std::string_view entryLabel(legacy::Codepage cp);

// The line beside the choice: the entry to choose, how sure and on how many words
// ("Sugestão: CP 850 (certeza alta, 412 palavras)"), or why there is none. Short enough for one
// line of its label whatever the counts.
std::string suggestionText(const legacy::CodepageGuess& guess);
// The line under it for the tables that look to be in another page, in a bounded form: the
// companies (or, for the root, the tables) of one page, the first kOtherPagesNames of them by name
// ("EMP00012, EMP00044 e mais 3 parecem CP 860 (pelos textos: 40 palavras)"), or of several pages
// one name each. Empty when every table reads as the suggestion. The whole list is in the detail.
inline constexpr std::size_t kOtherPagesNames = 2;
std::string otherPagesText(const legacy::CodepageGuess& guess);
// The longer one for the tooltips of both lines: the survey's whole reason.
std::string suggestionDetail(const legacy::CodepageGuess& guess);

}  // namespace desktop
