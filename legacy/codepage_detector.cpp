#include "legacy/codepage_detector.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace legacy {

namespace {

constexpr char32_t kPortuguese[] = {U'á', U'à', U'â', U'ã', U'é', U'ê', U'í', U'ó', U'ô', U'õ', U'ú', U'ç',
                                    U'Á', U'À', U'Â', U'Ã', U'É', U'Ê', U'Í', U'Ó', U'Ô', U'Õ', U'Ú', U'Ç'};
// Also met in Portuguese texts: the diaeresis of the old spelling and the ordinal signs of "Nº",
// "1ª" (and the degree sign typed for them).
constexpr char32_t kAlsoPortuguese[] = {U'ü', U'Ü', U'ª', U'º', U'°'};
// Punctuation that a text typed in Windows may hold.
constexpr char32_t kWindowsPunctuation[] = {U'‘', U'’', U'“', U'”', U'–', U'—', U'•', U'…'};

template <std::size_t N>
bool in(const char32_t (&set)[N], char32_t u) {
  return std::find(std::begin(set), std::end(set), u) != std::end(set);
}

bool isPortugueseLetter(char32_t u) { return in(kPortuguese, u); }

char32_t lower(char32_t u) {
  if ((u >= U'A' && u <= U'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return u + 0x20;
  return u;
}

bool isLetter(char32_t u) {
  return (u >= U'a' && u <= U'z') || (u >= U'A' && u <= U'Z') || (u >= 0xC0 && u <= 0xFF && u != 0xD7 && u != 0xF7) ||
         u == U'ƒ' || u == U'Š' || u == U'š' || u == U'Ž' || u == U'ž' || u == U'Œ' || u == U'œ' || u == U'Ÿ' ||
         u == U'ı';
}

bool isVowel(char32_t u) {
  const char32_t l = lower(u);
  return l == U'a' || l == U'e' || l == U'i' || l == U'o' || l == U'u' || l == U'á' || l == U'à' || l == U'â' ||
         l == U'ã' || l == U'é' || l == U'ê' || l == U'í' || l == U'ó' || l == U'ô' || l == U'õ' || l == U'ú' ||
         l == U'ü';
}

// How likely one character is in a Portuguese text of the legacy system, as a small log-odds.
int weight(char32_t u) {
  if (isPortugueseLetter(u)) return 2;
  if (in(kAlsoPortuguese, u)) return 0;
  if (isLetter(u)) return -3;
  if (u == 0xA0) return -2;  // no-break space: some tools pad with it
  if (in(kWindowsPunctuation, u)) return -3;
  if (u >= 0xA1 && u <= 0xBF) return -4;  // Latin-1 signs: £, §, ½, ...
  return -8;                              // box drawing, Greek, mathematics, undefined
}

// Portuguese spelling around the letters that carry the most weight: ç stands after a vowel or
// l, n, r and before a, o, u; ã and õ end a syllable inside a word (ão, ãe, ões, ãs). A reading
// that puts them elsewhere ("PÇO" for "PÃO") is the wrong page.
int context(char32_t prev, char32_t u, char32_t next) {
  const char32_t l = lower(u);
  int score = 0;
  if (l == U'ç') {
    const char32_t p = lower(prev);
    if (!isVowel(prev) && p != U'l' && p != U'n' && p != U'r') score -= 4;
    const char32_t n = lower(next);
    if (n != U'a' && n != U'o' && n != U'u' && n != U'ã' && n != U'õ' && n != U'á' && n != U'ó' && n != U'ú' &&
        n != U'â' && n != U'ô') {
      score -= 4;
    }
  } else if (l == U'ã' || l == U'õ') {
    if (!isLetter(prev)) score -= 4;
    const char32_t n = lower(next);
    if (isLetter(next) && n != U'o' && n != U'e' && n != U's') score -= 3;
  }
  return score;
}

std::int64_t score(const CodepageSample& sample, Codepage cp) {
  std::int64_t total = 0;
  for (const auto& [key, count] : sample.contexts()) {
    const char32_t u = toUnicode(cp, static_cast<unsigned char>(key >> 8));
    int s = weight(u);
    if (isPortugueseLetter(u)) {
      s += context(toUnicode(cp, static_cast<unsigned char>(key >> 16)), u,
                   toUnicode(cp, static_cast<unsigned char>(key)));
    }
    total += s * static_cast<std::int64_t>(count);
  }
  return total;
}

// Whether two pages write every sampled byte alike into the integration file.
bool sameText(const CodepageSample& sample, Codepage a, Codepage b) {
  for (int i = 0; i < 128; ++i) {
    if (sample.byteCounts()[i] == 0) continue;
    const auto byte = static_cast<unsigned char>(0x80 + i);
    char x = 0, y = 0;
    if (dosToWindows1252(a, byte, x) != dosToWindows1252(b, byte, y) || x != y) return false;
  }
  return true;
}

// Occurrences of sampled bytes that a page reads as something no Portuguese text holds.
std::uint64_t foreignCount(const CodepageSample& sample, Codepage cp) {
  std::uint64_t n = 0;
  for (int i = 0; i < 128; ++i) {
    const char32_t u = toUnicode(cp, static_cast<unsigned char>(0x80 + i));
    if (!isPortugueseLetter(u) && !in(kAlsoPortuguese, u)) n += sample.byteCounts()[i];
  }
  return n;
}

std::size_t candidateIndex(Codepage cp) {
  return static_cast<std::size_t>(std::find(std::begin(kCandidates), std::end(kCandidates), cp) - std::begin(kCandidates));
}

// The most frequent sampled characters as the page reads them, for the reason.
std::string examples(const CodepageSample& sample, Codepage cp) {
  std::vector<std::pair<std::uint64_t, int>> order;
  for (int i = 0; i < 128; ++i) {
    if (sample.byteCounts()[i] > 0) order.emplace_back(sample.byteCounts()[i], i);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string out;
  for (std::size_t k = 0; k < order.size() && k < 6; ++k) {
    char c = 0;
    dosToWindows1252(cp, static_cast<unsigned char>(0x80 + order[k].second), c);
    if (!out.empty()) out += ' ';
    out += windows1252ToUtf8(std::string_view(&c, 1));
  }
  return out;
}

std::string hexByte(int b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[(b >> 4) & 0xF] + kHex[b & 0xF];
}

std::string whereSampled(const CodepageSample& sample) {
  return std::to_string(sample.rows()) + (sample.rows() == 1 ? " linha de " : " linhas de ") +
         std::to_string(sample.tables()) + (sample.tables() == 1 ? " tabela" : " tabelas");
}

std::string pageList(const std::vector<Codepage>& pages) {
  std::string out;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) out += i + 1 == pages.size() ? " e " : ", ";
    out += codepageLabel(pages[i]);
  }
  return out;
}

}  // namespace

std::optional<Codepage> declaredCodepage(int languageDriver) {
  switch (languageDriver) {
    case 0x01: return Codepage::Cp437;
    case 0x02: return Codepage::Cp850;
    case 0x24: return Codepage::Cp860;
    case 0x03: return Codepage::None;
    default: return std::nullopt;
  }
}

std::string_view codepageLabel(Codepage cp) { return cp == Codepage::None ? "Windows-1252" : codepageName(cp); }

void CodepageSample::addText(std::string_view stored) {
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Most of a text is ASCII: eight bytes at a time past it.
    while (i + 8 <= stored.size()) {
      std::uint64_t word;
      std::memcpy(&word, stored.data() + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= stored.size()) break;
    const auto b = static_cast<unsigned char>(stored[i]);
    if (b < 0x80) continue;
    const auto prev = static_cast<unsigned char>(i > 0 ? stored[i - 1] : ' ');
    const auto next = static_cast<unsigned char>(i + 1 < stored.size() ? stored[i + 1] : ' ');
    ++byteCounts_[b - 0x80];
    ++contexts_[static_cast<std::uint32_t>(prev) << 16 | static_cast<std::uint32_t>(b) << 8 | next];
    ++upperBytes_;
  }
}

void CodepageSample::addHeader(std::string file, int languageDriver) {
  if (const auto declared = declaredCodepage(languageDriver)) {
    headers_.push_back(HeaderWitness{std::move(file), languageDriver, *declared});
  }
}

void CodepageSample::addTable(DbfFile& file, std::size_t maxRows, std::span<const std::string_view> columns) {
  std::vector<const DbfColumn*> texts;
  if (columns.empty()) {
    for (const DbfColumn& c : file.columns()) {
      if (c.type == 'C') texts.push_back(&c);
    }
  } else {
    for (std::string_view name : columns) {
      const int found = file.findColumn(name);
      if (found >= 0 && file.columns()[static_cast<std::size_t>(found)].type == 'C') {
        texts.push_back(&file.columns()[static_cast<std::size_t>(found)]);
      }
    }
  }
  ++tables_;
  addHeader(file.path(), file.languageDriver());
  if (texts.empty()) return;
  file.setStreaming(true);
  file.rewind();
  for (std::size_t n = 0; n < maxRows && file.next(nullptr); ++n) {
    ++rows_;
    for (const DbfColumn* c : texts) {
      addText(std::string_view(file.record() + c->offset, static_cast<std::size_t>(c->width)));
    }
  }
}

CodepageGuess decideCodepage(const CodepageSample& sample) {
  CodepageGuess guess;
  guess.upperBytes = sample.upperBytes();
  for (Codepage cp : kCandidates) guess.scores[candidateIndex(cp)] = score(sample, cp);

  const auto declaredByHeader = [&](Codepage cp) {
    return std::any_of(sample.headers().begin(), sample.headers().end(),
                       [cp](const HeaderWitness& h) { return h.declared == cp; });
  };
  // The best score; among equals a page a header declares, then the order of kCandidates (the
  // bytes as stored first: with nothing to choose, nothing changes).
  Codepage best = Codepage::None;
  for (Codepage cp : kCandidates) {
    const std::int64_t s = guess.scores[candidateIndex(cp)], b = guess.scores[candidateIndex(best)];
    if (s > b || (s == b && declaredByHeader(cp) && !declaredByHeader(best))) best = cp;
  }

  const std::string sampled = whereSampled(sample);
  if (sample.upperBytes() == 0) {
    guess.page = Codepage::None;
    guess.reason = "nenhuma: nenhum texto de " + sampled + " tem caractere acima de 127, e assim todas as páginas "
                   "dão o mesmo texto";
    return guess;
  }

  // Texts that read as Portuguese in no page (another language, or not text at all) are left as
  // stored: converting them would only change one wrong reading for another.
  const std::uint64_t foreign = foreignCount(sample, best);
  if (foreign * 2 > sample.upperBytes()) {
    guess.page = Codepage::None;
    guess.portuguese = false;
    guess.reason = "nenhuma: dos " + std::to_string(sample.upperBytes()) + " caracteres acima de 127 de " + sampled +
                   ", " + std::to_string(foreign) + " não são letras do português em nenhuma página (a mais próxima, " +
                   std::string(codepageLabel(best)) + ", lê " + examples(sample, best) +
                   "); os textos ficam como estão";
    return guess;
  }

  // Among the pages that write the same text, prefer the one a header declares, else the first.
  std::vector<Codepage> alike;
  for (Codepage cp : kCandidates) {
    if (cp != best && sameText(sample, best, cp)) alike.push_back(cp);
  }
  if (!declaredByHeader(best)) {
    for (Codepage cp : alike) {
      if (declaredByHeader(cp)) {
        std::replace(alike.begin(), alike.end(), cp, best);
        best = cp;
        break;
      }
    }
  }
  guess.page = best;
  guess.sameText = alike;
  for (const HeaderWitness& h : sample.headers()) {
    if (h.declared != best && std::find(alike.begin(), alike.end(), h.declared) == alike.end()) {
      guess.disagreeing.push_back(h);
    }
  }

  std::string reason = std::string(best == Codepage::None ? "nenhuma" : codepageName(best)) + ": os " +
                       std::to_string(sample.upperBytes()) + " caracteres acima de 127 de " + sampled +
                       " leem como português em " + std::string(codepageLabel(best)) + " (" + examples(sample, best) +
                       ")";
  // The runner-up that writes another text, and how it fares.
  std::optional<Codepage> second;
  for (Codepage cp : kCandidates) {
    if (cp == best || std::find(alike.begin(), alike.end(), cp) != alike.end()) continue;
    if (!second || guess.scores[candidateIndex(cp)] > guess.scores[candidateIndex(*second)]) second = cp;
  }
  if (second) {
    const std::uint64_t wrong = foreignCount(sample, *second);
    reason += "; em " + std::string(codepageLabel(*second)) + ", a segunda, " +
              (wrong > 0 ? std::to_string(wrong) + " deles não seriam letras do português"
                         : std::string("seriam outras letras, em lugares onde o português não as põe"));
  }
  if (!alike.empty()) {
    reason += "; " + pageList(alike) + (alike.size() == 1 ? " dá" : " dão") + " o mesmo texto";
  }
  if (!guess.disagreeing.empty()) {
    const HeaderWitness& h = guess.disagreeing.front();
    reason += "; o cabeçalho de " + h.file + " declara " + std::string(codepageLabel(h.declared)) + " (byte 29 = " +
              hexByte(h.languageDriver) + ")";
    if (guess.disagreeing.size() > 1) {
      reason += " (e o de mais " + std::to_string(guess.disagreeing.size() - 1) + ")";
    }
    reason += ", que os textos desmentem";
  }
  guess.reason = std::move(reason);
  return guess;
}

}  // namespace legacy
