#pragma once
// The generation window's code page choice: its entries in order, and the suggestion shown beside
// it once the texts of the tables have been surveyed. The suggestion only informs: the choice
// stays the operator's.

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

// The short text beside the choice: the entry to choose, how sure and on how many words
// ("Sugestão: CP 850 (certeza alta, 412 palavras)"), or why there is none; and how many tables
// look to be in another page.
std::string suggestionText(const legacy::CodepageGuess& guess);
// The longer one for the tooltip: the survey's reason.
std::string suggestionDetail(const legacy::CodepageGuess& guess);

}  // namespace desktop
