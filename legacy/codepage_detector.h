#pragma once
// Which code page the legacy texts were stored in, told from the texts themselves. Each candidate
// (Windows-1252 as stored, cp850, cp860, cp437) reads the sampled bytes as characters; the one
// whose reading looks most like Portuguese wins. The bytes that tell the pages apart are the
// accented letters: ã, õ, Á, Â, Ê, Í, Ó, Ô, Ú sit at different bytes in 850 and 860 and do not
// exist in 437, and every DOS letter is a symbol or another letter in Windows-1252. A table
// header's language-driver byte is a witness: most DOS programs left it 0 and some set it wrongly.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

// What the texts were sampled to: every byte above 127 with its two neighbours, counted, and the
// headers that declare a page. Bounded by what is added, not by the texts' length.
class CodepageSample {
 public:
  // One stored text (a column value of one row).
  void addText(std::string_view stored);
  // The text columns of up to `maxRows` live records of an open table, and its header byte: the
  // named columns that the file has, or every text (C) column when `columns` is empty. Only reads.
  void addTable(DbfFile& file, std::size_t maxRows, std::span<const std::string_view> columns = {});
  // A table's language-driver byte; kept when it declares a page.
  void addHeader(std::string file, int languageDriver);

  std::uint64_t upperBytes() const { return upperBytes_; }
  std::uint64_t rows() const { return rows_; }
  int tables() const { return tables_; }
  const std::vector<HeaderWitness>& headers() const { return headers_; }
  // Occurrences of each byte 0x80..0xFF.
  const std::array<std::uint64_t, 128>& byteCounts() const { return byteCounts_; }
  // Occurrences of each upper byte with the bytes before and after it (a blank at a text's ends),
  // packed as prev << 16 | byte << 8 | next.
  const std::unordered_map<std::uint32_t, std::uint64_t>& contexts() const { return contexts_; }

 private:
  std::array<std::uint64_t, 128> byteCounts_{};
  std::unordered_map<std::uint32_t, std::uint64_t> contexts_;
  std::vector<HeaderWitness> headers_;
  std::uint64_t upperBytes_ = 0;
  std::uint64_t rows_ = 0;
  int tables_ = 0;
};

// The decision, with what it rests on.
struct CodepageGuess {
  Codepage page = Codepage::None;
  // The other pages that give the same Windows-1252 text for every byte sampled: any of them is as
  // right as `page`.
  std::vector<Codepage> sameText;
  // Headers that declare a page giving another text than `page`.
  std::vector<HeaderWitness> disagreeing;
  std::uint64_t upperBytes = 0;
  // False when the texts read as Portuguese in no page: then they are left as stored.
  bool portuguese = true;
  // How Portuguese each candidate reads, in the order of kCandidates: the higher the better.
  std::array<std::int64_t, 4> scores{};
  // One line for the log and the windows: the page, and why.
  std::string reason;

  bool dos() const { return page != Codepage::None; }
};

inline constexpr Codepage kCandidates[] = {Codepage::None, Codepage::Cp850, Codepage::Cp860, Codepage::Cp437};

CodepageGuess decideCodepage(const CodepageSample& sample);

// "Windows-1252" for Codepage::None, the page's own name for the others: how the texts call it.
std::string_view codepageLabel(Codepage cp);

}  // namespace legacy
