#include "legacy/codepage_detector.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace legacy {

namespace {

// The scoring table, per byte above 127 of a word as a page reads it (docs/desenvolvimento.md
// shows it with examples).
constexpr int kPortugueseInPlace = 4;    // ç before a, o, u; ã/õ ending a syllable; á, ê, ... in a word
constexpr int kPortugueseOutOfPlace = -2;
constexpr int kLatinInPlace = 2;         // ñ, ü, è, ä, ... after a letter of the word
constexpr int kLatinOutOfPlace = -1;
constexpr int kOrdinal = 2;              // ª, º, ° after a digit or a letter: "Nº", "1ª"
constexpr int kSymbol = -5;              // £, §, ±, Greek, mathematics
constexpr int kDrawingOrControl = -8;    // line and box drawing, blocks, control characters, undefined

// Also read in typed texts, and no sign of any page: the no-break space and the punctuation of
// Windows and of Spanish.
constexpr char32_t kNeutral[] = {0xA0, U'‘', U'’', U'“', U'”', U'–', U'—', U'…', U'•', U'¿', U'¡', U'«', U'»', U'·'};

template <std::size_t N>
bool in(const char32_t (&set)[N], char32_t u) {
  return std::find(std::begin(set), std::end(set), u) != std::end(set);
}

bool isAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

bool isUpperLetter(char32_t u) {
  return (u >= U'A' && u <= U'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) || u == U'Š' || u == U'Ž' ||
         u == U'Œ' || u == U'Ÿ';
}
bool isLowerLetter(char32_t u) {
  return (u >= U'a' && u <= U'z') || (u >= 0xDF && u <= 0xFF && u != 0xF7) || u == U'š' || u == U'ž' ||
         u == U'œ' || u == U'ı';
}
bool isLetter(char32_t u) { return isUpperLetter(u) || isLowerLetter(u); }

// Letters of Latin alphabets that neither Portuguese nor its neighbours write (Icelandic,
// Turkish, the Slavic ones that Windows-1252 holds): another page's letter read wrongly.
constexpr char32_t kRareLetters[] = {U'ð', U'Ð', U'þ', U'Þ', U'ý', U'Ý', U'ı', U'Š', U'š', U'Ž', U'ž', U'ÿ', U'Ÿ'};

char32_t lower(char32_t u) {
  if ((u >= U'A' && u <= U'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return u + 0x20;
  return u;
}

bool isDrawingOrControl(char32_t u) {
  return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xFFFD || (u >= 0x2500 && u <= 0x25A0);
}

constexpr char32_t kAccentedVowels[] = {U'á', U'à', U'â', U'ã', U'é', U'ê', U'í', U'ó', U'ô', U'õ', U'ú'};
bool isAccentedVowel(char32_t u) { return in(kAccentedVowels, lower(u)); }

// Whether the letter at `i` has the case its neighbours give it: upper in an upper-case word, lower
// in a lower-case one, and a capital only at a word's start ("Ação", "JOSÉ", not "cafÚ").
bool caseFits(const std::vector<char32_t>& c, std::size_t i) {
  const bool upper = isUpperLetter(c[i]);
  const std::size_t first = 1;
  if (isLetter(c[i - 1]) && isUpperLetter(c[i - 1]) != upper && !(i - 1 == first && !upper)) return false;
  if (isLetter(c[i + 1]) && isUpperLetter(c[i + 1]) != upper && !(i == first && upper)) return false;
  return true;
}

bool isAsciiLetter32(char32_t u) { return (u >= U'A' && u <= U'Z') || (u >= U'a' && u <= U'z'); }

// Portuguese spelling around the letters with accents: ç after a vowel or l, n, r and before a, o,
// u (or ã, õ, á, ó, ú, â, ô); ã and õ after a letter or ç, ending the word or before o, e, s; an
// acute, circumflex or grave vowel beside plain letters or ç (é and à also alone).
bool inPlaceInPortuguese(char32_t prev, char32_t l, char32_t next) {
  const char32_t p = lower(prev), n = lower(next);
  if (l == U'ç') {
    const bool before = p == U'a' || p == U'e' || p == U'i' || p == U'o' || p == U'u' || p == U'l' || p == U'n' ||
                        p == U'r';
    const bool after = n == U'a' || n == U'o' || n == U'u' || n == U'ã' || n == U'õ' || n == U'á' || n == U'ó' ||
                       n == U'ú' || n == U'â' || n == U'ô';
    return before && after;
  }
  if (l == U'ã' || l == U'õ') {
    return (isAsciiLetter32(prev) || p == U'ç') && (!isLetter(next) || n == U'o' || n == U'e' || n == U's');
  }
  const auto fits = [](char32_t c) { return !isLetter(c) || isAsciiLetter32(c) || lower(c) == U'ç' || lower(c) == U'ñ'; };
  if (!fits(prev) || !fits(next)) return false;
  return isLetter(prev) || isLetter(next) || l == U'é' || l == U'à';
}

int points(const std::vector<char32_t>& c, std::size_t i) {
  const char32_t u = c[i], prev = c[i - 1], next = c[i + 1];
  if (isDrawingOrControl(u)) return kDrawingOrControl;
  if (in(kNeutral, u)) return 0;
  if (u == U'ª' || u == U'º' || u == U'°') {
    return (prev >= U'0' && prev <= U'9') || isLetter(prev) ? kOrdinal : 0;
  }
  if (!isLetter(u)) return kSymbol;
  const char32_t l = lower(u);
  const bool fits = caseFits(c, i);
  if (isAccentedVowel(l) || l == U'ç') {
    return fits && inPlaceInPortuguese(prev, l, next) ? kPortugueseInPlace : kPortugueseOutOfPlace;
  }
  if (l == U'ü' && (lower(prev) == U'g' || lower(prev) == U'q') && isLetter(next) && fits) return kPortugueseInPlace;
  if (in(kRareLetters, u)) return kLatinOutOfPlace;
  // Another language's letter stands after a plain letter (or an acute vowel) and before one or
  // the word's end ("ESPAÑA", "COMPAÑÍA"); letters of that kind side by side are another script
  // read as Latin-1.
  const auto plain = [](char32_t c) {
    const char32_t l = lower(c);
    return isAsciiLetter32(c) || l == U'á' || l == U'é' || l == U'í' || l == U'ó' || l == U'ú';
  };
  return fits && plain(prev) && (!isLetter(next) || plain(next)) ? kLatinInPlace : kLatinOutOfPlace;
}

std::size_t candidateIndex(Codepage cp) {
  return static_cast<std::size_t>(std::find(std::begin(kCandidates), std::end(kCandidates), cp) -
                                  std::begin(kCandidates));
}

std::string hexByte(int b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[(b >> 4) & 0xF] + kHex[b & 0xF];
}

std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string whereSampled(const CodepageSample& sample) {
  if (sample.tables() == 0) return plural(sample.rows(), "texto", "textos");
  return plural(sample.rows(), "linha", "linhas") + " de " + plural(static_cast<std::uint64_t>(sample.tables()), "tabela", "tabelas");
}

std::string pageList(const std::vector<Codepage>& pages) {
  std::string out;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) out += i + 1 == pages.size() ? " e " : ", ";
    out += codepageLabel(pages[i]);
  }
  return out;
}

Certainty certaintyOf(std::size_t evidence, std::size_t against) {
  if (evidence < kEvidenceFloor || against * 2 >= evidence) return Certainty::Unsure;
  if (evidence >= 12 && against * 20 <= evidence) return Certainty::High;
  if (evidence >= 6 && against * 8 <= evidence) return Certainty::Medium;
  return Certainty::Low;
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

std::string_view certaintyName(Certainty c) {
  switch (c) {
    case Certainty::High: return "alta";
    case Certainty::Medium: return "média";
    case Certainty::Low: return "baixa";
    case Certainty::Unsure: break;
  }
  return "nenhuma";
}

std::string evidenceText(const CodepageGuess& guess) {
  if (guess.upperBytes == 0) return "pelos textos: nenhum caractere acima de 127";
  const std::string words = "pelos textos: " + plural(guess.evidence, "palavra", "palavras");
  if (!guess.sure()) return words;
  return "certeza " + std::string(certaintyName(guess.certainty)) + ", " + words;
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t eightAt(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Where the first byte above 127 of s[from, end) is, or end.
std::size_t nextUpper(std::string_view s, std::size_t from) {
  std::size_t i = from;
  // Most of a text is ASCII: 16 bytes at a time past it (the high bits of 16 at once), then 8.
#if defined(__SSE2__)
  for (; i + 16 <= s.size(); i += 16) {
    const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i)));
    if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(high)));
  }
#endif
  while (i + 8 <= s.size() && (eightAt(s.data() + i) & kHighBits) == 0) i += 8;
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace

void CodepageSample::addText(std::string_view stored) {
  std::size_t i = nextUpper(stored, 0);
  const std::size_t n = stored.size();
  if (i == n) return;
  std::uint64_t upper = 0;
  std::size_t k = i;
  // Each byte's high bit moved to its low one, and the eight summed by the multiplication.
  for (; k + 8 <= n; k += 8) upper += ((eightAt(stored.data() + k) & kHighBits) >> 7) * 0x0101010101010101ULL >> 56;
  for (; k < n; ++k) upper += static_cast<unsigned char>(stored[k]) >= 0x80;
  upperBytes_ += upper;
  // A value met before brings no word it did not bring then.
  if (values_.size() < kMaxValues && !values_.insert(std::hash<std::string_view>{}(stored)).second) return;

  // A byte repeated three times or more (a separator, a row of one letter) is no part of a word.
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(stored[k]); };
  const auto inRun = [&](std::size_t k) {
    const unsigned char b = at(k);
    return (k >= 2 && at(k - 1) == b && at(k - 2) == b) || (k >= 1 && k + 1 < n && at(k - 1) == b && at(k + 1) == b) ||
           (k + 2 < n && at(k + 1) == b && at(k + 2) == b);
  };
  const auto inWord = [&](std::size_t k) { return (at(k) >= 0x80 || isAsciiLetter(at(k))) && !inRun(k); };

  // The words are the longest stretches of letters (and bytes above 127) that hold a byte above
  // 127: from each such byte, out to both ends of its stretch; on from the end of it.
  std::string w;
  while (i < n) {
    if (!inWord(i)) {
      i = nextUpper(stored, i + 1);
      continue;
    }
    std::size_t begin = i, end = i + 1;
    while (begin > 0 && inWord(begin - 1)) --begin;
    while (end < n && inWord(end)) ++end;
    w.assign(1, begin > 0 && !inRun(begin - 1) ? stored[begin - 1] : ' ');
    w.append(stored.substr(begin, end - begin));
    w += end < n && !inRun(end) ? stored[end] : ' ';
    addWord(w);
    i = end < n ? nextUpper(stored, end) : n;
  }
}

void CodepageSample::addRecord(std::string_view record, std::span<const DbfColumn* const> texts) {
  ++rows_;
  // Most records hold no byte above 127 in any column: one look at the whole of it.
  if (nextUpper(record, 0) == record.size()) return;
  for (const DbfColumn* c : texts) {
    addText(record.substr(static_cast<std::size_t>(c->offset), static_cast<std::size_t>(c->width)));
  }
}

void CodepageSample::addWord(const std::string& withContext) {
  const std::string_view inner = std::string_view(withContext).substr(1, withContext.size() - 2);
  // A word of line-drawing characters alone in some page (a separator) is no word of any text.
  if (std::none_of(inner.begin(), inner.end(), [](char b) { return isAsciiLetter(static_cast<unsigned char>(b)); })) {
    for (Codepage cp : kCandidates) {
      if (std::all_of(inner.begin(), inner.end(), [cp](char b) {
            const char32_t u = toUnicode(cp, static_cast<unsigned char>(b));
            return u >= 0x2500 && u <= 0x25A0;
          })) {
        return;
      }
    }
  }
  if (words_.size() >= kMaxWords || words_.count(withContext) != 0) return;
  if (words_.emplace(withContext).second) {
    for (char b : inner) {
      const auto u = static_cast<unsigned char>(b);
      if (u >= 0x80) bytes_.set(u - 0x80);
    }
  }
}

void CodepageSample::addHeader(std::string file, int languageDriver) {
  if (const auto declared = declaredCodepage(languageDriver)) {
    headers_.push_back(HeaderWitness{std::move(file), languageDriver, *declared});
  }
}

void CodepageSample::merge(const CodepageSample& other) {
  for (const std::string& w : other.words_) {
    if (words_.size() >= kMaxWords) break;
    words_.insert(w);
  }
  bytes_ |= other.bytes_;
  headers_.insert(headers_.end(), other.headers_.begin(), other.headers_.end());
  upperBytes_ += other.upperBytes_;
  rows_ += other.rows_;
  tables_ += other.tables_;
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
  if (texts.empty() || maxRows == 0) return;
  file.setStreaming(true);
  file.rewind();
  const auto length = static_cast<std::size_t>(file.recordLength());
  for (std::size_t n = 0; n < maxRows && file.next(nullptr); ++n) addRecord({file.record(), length}, texts);
}

int wordScore(std::string_view withContext, Codepage cp) {
  std::vector<char32_t> c;
  c.reserve(withContext.size());
  for (char b : withContext) c.push_back(toUnicode(cp, static_cast<unsigned char>(b)));
  int score = 0;
  for (std::size_t i = 1; i + 1 < c.size(); ++i) {
    if (static_cast<unsigned char>(withContext[i]) >= 0x80) score += points(c, i);
  }
  return std::clamp(score, -kWordBound, kWordBound);
}

bool sameText(const std::bitset<128>& bytes, Codepage a, Codepage b) {
  // For each two pages, the bytes they write otherwise into the integration file.
  using Differing = std::array<std::array<std::bitset<128>, 4>, 4>;
  static const Differing kDiffering = [] {
    Differing table;
    for (std::size_t p = 0; p < 4; ++p) {
      for (std::size_t q = 0; q < 4; ++q) {
        for (int i = 0; i < 128; ++i) {
          const auto byte = static_cast<unsigned char>(0x80 + i);
          char x = 0, y = 0;
          if (dosToWindows1252(kCandidates[p], byte, x) != dosToWindows1252(kCandidates[q], byte, y) || x != y) {
            table[p][q].set(static_cast<std::size_t>(i));
          }
        }
      }
    }
    return table;
  }();
  return (bytes & kDiffering[candidateIndex(a)][candidateIndex(b)]).none();
}

namespace {

// For each byte above 127 and each candidate p, the candidates q (bit q) that read it as p does.
using AlikeTable = std::array<std::array<unsigned, 4>, 128>;
AlikeTable alikeTable() {
  AlikeTable table{};
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    for (std::size_t p = 0; p < 4; ++p) {
      for (std::size_t q = 0; q < 4; ++q) {
        if (toUnicode(kCandidates[p], static_cast<unsigned char>(b)) == toUnicode(kCandidates[q], static_cast<unsigned char>(b))) {
          table[b - 0x80][p] |= 1u << q;
        }
      }
    }
  }
  return table;
}

}  // namespace

CodepageGuess decideCodepage(const CodepageSample& sample, bool withReason) {
  CodepageGuess guess;
  guess.upperBytes = sample.upperBytes();
  guess.words = sample.words().size();
  const std::string sampled = withReason ? whereSampled(sample) : std::string();
  if (sample.upperBytes() == 0) {
    guess.certainty = Certainty::High;
    if (withReason) {
      guess.reason = "nenhuma: nenhum texto de " + sampled + " tem caractere acima de 127, e assim todas as páginas "
                     "dão o mesmo texto";
    }
    return guess;
  }

  // Each word's score in each page, and which pages read it alike (bit p of `alike[q]`).
  struct Scored {
    std::array<int, 4> score{};
    std::array<unsigned, 4> alike{};
  };
  std::vector<Scored> scores;
  scores.reserve(sample.words().size());
  for (const std::string& w : sample.words()) {
    Scored s;
    for (std::size_t p = 0; p < 4; ++p) {
      s.score[p] = wordScore(w, kCandidates[p]);
      guess.scores[p] += s.score[p];
    }
    static const AlikeTable kAlike = alikeTable();
    s.alike.fill(0xFu);
    for (char c : w) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80) continue;
      for (std::size_t p = 0; p < 4; ++p) s.alike[p] &= kAlike[b - 0x80][p];
    }
    scores.push_back(s);
  }

  const auto declaredByHeader = [&](Codepage cp) {
    return std::any_of(sample.headers().begin(), sample.headers().end(),
                       [cp](const HeaderWitness& h) { return h.declared == cp; });
  };
  // The best sum; among equals a page a header declares, then the order of kCandidates (the bytes
  // as stored first: with nothing to choose, nothing changes).
  Codepage best = Codepage::None;
  for (Codepage cp : kCandidates) {
    const std::int64_t s = guess.scores[candidateIndex(cp)], b = guess.scores[candidateIndex(best)];
    if (s > b || (s == b && declaredByHeader(cp) && !declaredByHeader(best))) best = cp;
  }
  // Among the pages that write the same text, the one a header declares.
  std::vector<Codepage> alike;
  for (Codepage cp : kCandidates) {
    if (cp != best && sameText(sample.bytes(), best, cp)) alike.push_back(cp);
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

  // Evidence: the words that read better in `best` than in every page that gives another text.
  const std::size_t b = candidateIndex(best);
  for (const Scored& s : scores) {
    bool better = s.score[b] > 0, worse = false;
    for (std::size_t p = 0; p < 4; ++p) {
      if ((s.alike[b] >> p & 1u) != 0) continue;  // the same characters: nothing to tell
      better = better && s.score[b] > s.score[p];
      worse = worse || s.score[p] > s.score[b];
    }
    // A word that every page reads alike tells nothing.
    guess.evidence += better && s.alike[b] != 0xFu;
    guess.against += worse;
  }
  guess.leading = best;
  guess.latin = guess.scores[b] > 0 && guess.evidence > 0;
  guess.certainty = guess.latin ? certaintyOf(guess.evidence, guess.against) : Certainty::Unsure;

  if (!withReason && (!guess.latin || !guess.sure())) return guess;
  if (!guess.latin) {
    guess.reason = "os textos não leem como português nem como outra língua de letras latinas em nenhuma página (" +
                   plural(guess.words, "palavra", "palavras") + " com caracteres acima de 127 em " + sampled +
                   "); ficam como estão";
    return guess;
  }
  if (!guess.sure()) {
    guess.reason = guess.evidence < kEvidenceFloor
                       ? "textos de menos para dizer a página de código (" + evidenceText(guess) +
                             " que a indicam, em " + sampled + "; são precisas " + std::to_string(kEvidenceFloor) +
                             "); os textos ficam como estão"
                       : "os textos não dizem a página de código: " + plural(guess.evidence, "palavra lê", "palavras leem") +
                             " melhor em " + std::string(codepageLabel(best)) + ", " + std::to_string(guess.against) +
                             " em outra (em " + sampled + "); os textos ficam como estão";
    return guess;
  }

  guess.page = best;
  guess.sameText = alike;
  for (const HeaderWitness& h : sample.headers()) {
    if (h.declared != best && std::find(alike.begin(), alike.end(), h.declared) == alike.end()) {
      guess.disagreeing.push_back(h);
    }
  }
  if (!withReason) return guess;
  std::string reason = std::string(best == Codepage::None ? "nenhuma" : codepageName(best)) + " (" +
                       evidenceText(guess) + " que leem como texto em " + std::string(codepageLabel(best)) +
                       " e pior nas outras, em " + sampled;
  if (guess.against > 0) reason += "; " + plural(guess.against, "lê", "leem") + " melhor em outra";
  if (!alike.empty()) reason += "; " + pageList(alike) + (alike.size() == 1 ? " dá" : " dão") + " o mesmo texto";
  if (!guess.disagreeing.empty()) {
    const HeaderWitness& h = guess.disagreeing.front();
    reason += "; o cabeçalho de " + h.file + " declara " + std::string(codepageLabel(h.declared)) + " (byte 29 = " +
              hexByte(h.languageDriver) + ")";
    if (guess.disagreeing.size() > 1) reason += " (e o de mais " + std::to_string(guess.disagreeing.size() - 1) + ")";
    reason += ", que os textos desmentem";
  }
  guess.reason = reason + ")";
  return guess;
}

CodepageGuess decideCodepages(const std::vector<TableSample>& tables) {
  // Each table's own answer, and each place's (a company's directory, the root) from all its
  // tables' words: a company whose data came from another machine has all its tables in the other
  // page, and a table with few words of its own is read as its place reads.
  std::vector<CodepageGuess> own;
  own.reserve(tables.size());
  std::map<std::string, CodepageSample> places;
  for (const TableSample& t : tables) {
    own.push_back(decideCodepage(t.sample, false));
    places[t.place].merge(t.sample);
  }
  std::map<std::string, CodepageGuess> placeGuess;
  for (const auto& [place, sample] : places) placeGuess.emplace(place, decideCodepage(sample, false));
  // Enough to go another way than the directory: medium certainty, or a sure answer that no word
  // contradicts.
  const auto enough = [](const CodepageGuess& g) {
    return g.certainty >= Certainty::Medium || (g.sure() && g.against == 0);
  };
  // A table's page when it has one of its own: its words', its place's, or, where both are too
  // few to be sure, the page its words all read better in (reading them in the directory's page
  // would be to read them wrongly knowingly).
  const auto answerOf = [&](std::size_t k) -> std::optional<TableGuess> {
    const CodepageGuess& place = placeGuess.at(tables[k].place);
    const CodepageGuess* g = enough(own[k]) ? &own[k] : enough(place) ? &place : nullptr;
    if (g != nullptr) return TableGuess{tables[k].file, tables[k].place, g->page, g->certainty, g->evidence};
    if (own[k].latin && own[k].evidence > 0 && own[k].against == 0) {
      return TableGuess{tables[k].file, tables[k].place, own[k].leading, own[k].certainty, own[k].evidence};
    }
    return std::nullopt;
  };
  const auto differs = [&](std::size_t k, Codepage directory) {
    const std::optional<TableGuess> g = answerOf(k);
    return g && !sameText(tables[k].sample.bytes(), g->page, directory);
  };
  const auto directoryWithout = [&](const std::vector<bool>& out) {
    CodepageSample all;
    for (std::size_t k = 0; k < tables.size(); ++k) {
      if (!out[k]) all.merge(tables[k].sample);
    }
    return decideCodepage(all);
  };
  // The tables sure of another page than the one all the words lean to are set apart once (the
  // words of a minority in another page make the whole unsure); the rest answer again.
  std::vector<bool> out(tables.size(), false);
  const CodepageGuess all = directoryWithout(out);
  for (std::size_t k = 0; k < tables.size(); ++k) out[k] = differs(k, all.sure() ? all.page : all.leading);
  CodepageGuess guess = std::find(out.begin(), out.end(), true) == out.end() ? all : directoryWithout(out);
  for (std::size_t k = 0; k < tables.size(); ++k) {
    if (!out[k] || !differs(k, guess.page)) continue;
    const TableGuess g = *answerOf(k);
    guess.tables.push_back(g);
    // A table's header is set against the page its own words gave.
    std::erase_if(guess.disagreeing, [&](const HeaderWitness& h) { return h.file == tables[k].file; });
    for (const HeaderWitness& h : tables[k].sample.headers()) {
      if (!sameText(tables[k].sample.bytes(), h.declared, g.page)) guess.disagreeing.push_back(h);
    }
  }
  return guess;
}

}  // namespace legacy
