#include "desktop/codepage_choice.h"

#include <algorithm>

#include "legacy/paths.h"

namespace desktop {
namespace {

std::string count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// How the window's lines call a page: the entry's label, and for the bytes as stored the page
// they are already in.
std::string pageWords(legacy::Codepage cp) {
  return cp == legacy::Codepage::None ? std::string(legacy::codepageLabel(cp)) : std::string(entryLabel(cp));
}

// The tables apart in one page, by where they stand: a company's directory, or the table's own
// name for those of the root; each name once, in the order of the survey's walk.
struct PageGroup {
  legacy::Codepage page = legacy::Codepage::None;
  std::vector<std::string> names;
  std::size_t evidence = 0;
};

std::vector<PageGroup> groupsOf(const std::vector<legacy::TableGuess>& tables) {
  std::vector<PageGroup> groups;
  for (const legacy::TableGuess& t : tables) {
    auto g = std::find_if(groups.begin(), groups.end(), [&](const PageGroup& p) { return p.page == t.page; });
    if (g == groups.end()) g = groups.insert(groups.end(), PageGroup{t.page, {}, 0});
    const std::string name = t.place.empty() ? t.file.substr(legacy::fileNameStart(t.file)) : t.place;
    if (std::find(g->names.begin(), g->names.end(), name) == g->names.end()) g->names.push_back(name);
    g->evidence += t.evidence;
  }
  // The largest first; among equals, in the order of the choice.
  std::stable_sort(groups.begin(), groups.end(), [](const PageGroup& a, const PageGroup& b) {
    return a.names.size() > b.names.size();
  });
  return groups;
}

// "EMP00012, EMP00044 e mais 3": the first `shown` names, and how many more ("mais 5" alone).
std::string namesText(const std::vector<std::string>& names, std::size_t shown) {
  const std::size_t n = std::min(shown, names.size());
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += i + 1 == n && n == names.size() ? " e " : ", ";
    out += names[i];
  }
  if (n < names.size()) out += (n > 0 ? " e mais " : "mais ") + std::to_string(names.size() - n);
  return out;
}

}  // namespace

std::string_view entryLabel(legacy::Codepage cp) {
  for (const CodepageEntry& e : kCodepageEntries) {
    if (e.codepage == cp) return e.label;
  }
  return kCodepageEntries[0].label;
}

std::string suggestionText(const legacy::CodepageGuess& guess) {
  if (guess.upperBytes == 0) return "Sugestão: " + std::string(entryLabel(guess.page)) + " (sem acentos)";
  if (!guess.latin) return "Sem sugestão: os textos não leem como português em nenhuma página";
  const std::string words = count(guess.evidence, "palavra", "palavras");
  if (guess.sure()) {
    return "Sugestão: " + std::string(entryLabel(guess.page)) + " (certeza " +
           std::string(legacy::certaintyName(guess.certainty)) + ", " + words + ")";
  }
  if (guess.evidence < legacy::kEvidenceFloor) return "Sem sugestão: textos de menos para dizer a página (" + words + ")";
  return "Sem sugestão: os textos não dizem a página (" + words + " e " + std::to_string(guess.against) +
         " contrárias)";
}

std::string otherPagesText(const legacy::CodepageGuess& guess) {
  const std::vector<PageGroup> groups = groupsOf(guess.tables);
  if (groups.empty()) return {};
  const auto seem = [](const PageGroup& g) { return g.names.size() == 1 ? " parece " : " parecem "; };
  if (groups.size() == 1) {
    const PageGroup& g = groups.front();
    return namesText(g.names, kOtherPagesNames) + seem(g) + pageWords(g.page) + " (pelos textos: " +
           count(g.evidence, "palavra", "palavras") + ")";
  }
  // Several pages: the words all together, and one name of each page (of the largest alone when
  // there are three, the others counted unless they hold a single one).
  std::size_t evidence = 0;
  std::string out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const PageGroup& g = groups[i];
    evidence += g.evidence;
    const bool named = i == 0 || groups.size() == 2 || g.names.size() == 1;
    out += (out.empty() ? "" : "; ") + namesText(g.names, named ? 1 : 0) + " em " + pageWords(g.page);
  }
  return "Em outras páginas (pelos textos: " + count(evidence, "palavra", "palavras") + "): " + out;
}

std::string suggestionDetail(const legacy::CodepageGuess& guess) { return "Página de código " + guess.reason; }

}  // namespace desktop
