#include "desktop/codepage_choice.h"

namespace desktop {

std::string_view entryLabel(legacy::Codepage cp) {
  for (const CodepageEntry& e : kCodepageEntries) {
    if (e.codepage == cp) return e.label;
  }
  return kCodepageEntries[0].label;
}

std::string suggestionText(const legacy::CodepageGuess& guess) {
  if (guess.upperBytes == 0) return "Sugestão: " + std::string(entryLabel(guess.page)) + " (sem acentos)";
  if (!guess.latin) return "Sem sugestão: os textos não leem como português em nenhuma página";
  const std::string words = std::to_string(guess.evidence) + (guess.evidence == 1 ? " palavra" : " palavras");
  std::string text;
  if (guess.sure()) {
    text = "Sugestão: " + std::string(entryLabel(guess.page)) + " (certeza " +
           std::string(legacy::certaintyName(guess.certainty)) + ", " + words + ")";
  } else if (guess.evidence < legacy::kEvidenceFloor) {
    text = "Sem sugestão: textos de menos para dizer a página (" + words + ")";
  } else {
    text = "Sem sugestão: os textos não dizem a página (" + words + " e " + std::to_string(guess.against) +
           " contrárias)";
  }
  if (!guess.tables.empty()) {
    text += "; " + std::to_string(guess.tables.size()) +
            (guess.tables.size() == 1 ? " tabela parece estar em outra página" : " tabelas parecem estar em outras páginas");
  }
  return text;
}

std::string suggestionDetail(const legacy::CodepageGuess& guess) { return "Página de código " + guess.reason; }

}  // namespace desktop
