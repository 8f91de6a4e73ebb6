#pragma once
// Which code page the legacy texts were stored in, told from their words. Each distinct word that
// holds a byte above 127 is read in every candidate page (Windows-1252 as stored, cp850, cp860,
// cp437) and scored by a small table: a letter that Portuguese (or another Latin-alphabet
// language) puts where it stands earns points, a letter out of place or of the wrong case loses a
// few, a symbol, a line- or box-drawing character or a control character loses many. The page
// whose readings score best wins; the words that read better in it than in every page giving
// another text are its evidence, and their number sets the certainty. A word counts once however
// often it is met, runs of one repeated byte and words made only of line-drawing characters do not
// count at all, so a separator row or a repeated letter cannot outvote the texts.
//
// A table header's language-driver byte is a witness: most DOS programs left it 0 and some set it
// wrongly. It only breaks ties between pages the words cannot tell apart.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "legacy/codepage.h"
#include "legacy/dbf.h"

namespace legacy {

// The page a header's language-driver byte (offset 29) declares: 0x01 cp437, 0x02 cp850,
// 0x24 cp860, 0x03 Windows ANSI (Codepage::None); nothing for 0 and every other value.
std::optional<Codepage> declaredCodepage(int languageDriver);

// A table header that declares a code page.
struct HeaderWitness {
  std::string file;
  int languageDriver = 0;
  Codepage declared = Codepage::None;
};

// The distinct words of some texts that hold a byte above 127, each kept with the byte before
// and after it, and the headers that declare a page. Bounded by kMaxWords, not by the texts.
class CodepageSample {
 public:
  static constexpr std::size_t kMaxWords = 20000;
  // Distinct values remembered, so that a value met again costs one look-up.
  static constexpr std::size_t kMaxValues = 200000;

  // One stored text (a column value of one row).
  void addText(std::string_view stored);
  // One row read (for the counts the reason gives).
  void addRow() { ++rows_; }
  // One record of a table (flag byte first, as DbfFile::record() gives it), counted as a row, and
  // the values of its text columns `texts`.
  void addRecord(std::string_view record, std::span<const DbfColumn* const> texts);
  // The text columns of up to `maxRows` live records of an open table, and its header byte: the
  // named columns that the file has, or every text (C) column when `columns` is empty. Only reads.
  void addTable(DbfFile& file, std::size_t maxRows, std::span<const std::string_view> columns = {});
  // A table's language-driver byte; kept when it declares a page.
  void addHeader(std::string file, int languageDriver);
  // Everything another sample holds.
  void merge(const CodepageSample& other);

  const std::unordered_set<std::string>& words() const { return words_; }
  // Every occurrence of a byte above 127, repeated or not.
  std::uint64_t upperBytes() const { return upperBytes_; }
  // Which bytes above 127 the words hold.
  const std::bitset<128>& bytes() const { return bytes_; }
  std::uint64_t rows() const { return rows_; }
  int tables() const { return tables_; }
  const std::vector<HeaderWitness>& headers() const { return headers_; }

 private:
  void addWord(const std::string& withContext);

  std::unordered_set<std::string> words_;
  std::unordered_set<std::size_t> values_;
  std::bitset<128> bytes_;
  std::vector<HeaderWitness> headers_;
  std::uint64_t upperBytes_ = 0;
  std::uint64_t rows_ = 0;
  int tables_ = 0;
};

// How sure an answer is, from the number of words that tell its page from the others and the
// number that read better in another (bench/codepage_accuracy measures what each level is worth).
enum class Certainty { Unsure, Low, Medium, High };

// Below this many words of evidence no page is suggested: too little text to tell.
inline constexpr std::size_t kEvidenceFloor = 4;

// "alta", "média", "baixa"; "nenhuma" for Unsure.
std::string_view certaintyName(Certainty c);

// A table read in another page than its directory's, because its own words say so.
struct TableGuess {
  std::string file;   // as opened
  std::string place;  // where it stands, for the messages: its company's directory, "" for the root
  Codepage page = Codepage::None;
  Certainty certainty = Certainty::Unsure;
  std::size_t evidence = 0;
};

// The decision on one set of words, with what it rests on.
struct CodepageGuess {
  // The page to read the texts in. Codepage::None also when unsure: then nothing is converted.
  Codepage page = Codepage::None;
  Certainty certainty = Certainty::Unsure;
  // The page whose readings score best, sure or not.
  Codepage leading = Codepage::None;
  // The other pages that give the same Windows-1252 text for every byte the words hold: any of
  // them is as right as `page`.
  std::vector<Codepage> sameText;
  // Headers that declare a page giving another text than `page`.
  std::vector<HeaderWitness> disagreeing;
  // Distinct words that read better in `page` than in any page giving another text, and those
  // that read better in another.
  std::size_t evidence = 0;
  std::size_t against = 0;
  std::size_t words = 0;
  std::uint64_t upperBytes = 0;
  // False when the words read as Latin-alphabet text in no page (another script, or not text).
  bool latin = true;
  // The sum of each candidate's word scores, in the order of kCandidates: the higher the better.
  std::array<std::int64_t, 4> scores{};
  // For a directory: the tables whose own words show, with at least medium certainty, a page that
  // reads them otherwise than `page`. Every other table takes `page`.
  std::vector<TableGuess> tables;
  // One line for the log and the windows: the page, how sure, and why.
  std::string reason;

  bool sure() const { return certainty != Certainty::Unsure; }
  bool dos() const { return sure() && page != Codepage::None; }
};

inline constexpr Codepage kCandidates[] = {Codepage::None, Codepage::Cp850, Codepage::Cp860, Codepage::Cp437};

// Without `withReason`, the same answer with an empty reason (for a caller that only weighs it).
CodepageGuess decideCodepage(const CodepageSample& sample, bool withReason = true);

// One table's sample, and where it stands (see TableGuess).
struct TableSample {
  std::string file;
  std::string place;
  CodepageSample sample;
};

// The directory's answer from all its tables' words, each word once, leaving out the tables whose
// own words say another page with enough evidence: those are listed in `tables`.
CodepageGuess decideCodepages(const std::vector<TableSample>& tables);

// The score of one word (with its context bytes, as CodepageSample keeps it) read in `cp`: the
// sum of the scoring table over its bytes above 127, within [-kWordBound, kWordBound].
inline constexpr int kWordBound = 8;
int wordScore(std::string_view withContext, Codepage cp);

// Whether two pages write every byte of `bytes` alike into the integration file.
bool sameText(const std::bitset<128>& bytes, Codepage a, Codepage b);

// "certeza alta, pelos textos: 412 palavras": the certainty and its evidence, for every message.
std::string evidenceText(const CodepageGuess& guess);

// "Windows-1252" for Codepage::None, the page's own name for the others: how the texts call it.
std::string_view codepageLabel(Codepage cp);

}  // namespace legacy
