#include "desktop/codepage_choice.h"

namespace desktop {

std::string_view entryLabel(legacy::Codepage cp) {
  for (const CodepageEntry& e : kCodepageEntries) {
    if (e.codepage == cp) return e.label;
  }
  return kCodepageEntries[0].label;
}

std::string suggestionText(const legacy::CodepageGuess& guess) {
  std::string text = "Sugestão: " + std::string(entryLabel(guess.page));
  if (guess.dos()) return text + " (pelos textos)";
  if (guess.upperBytes == 0) return text + " (sem acentos)";
  if (!guess.portuguese) return text + " (não é português)";
  return text + " (Windows-1252)";
}

std::string suggestionDetail(const legacy::CodepageGuess& guess) { return "Página de código " + guess.reason; }

}  // namespace desktop
