#include "generator/records.h"

#include <array>
#include <cstring>
#include <span>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "generator/layouts.h"
#include "generator/troca_caractere.h"

namespace generator {

legacy::Finding findingOf(const FieldIssue& issue, const std::string& file, std::uint64_t record) {
  using K = legacy::Finding::Kind;
  K kind = K::FieldOddText;
  switch (issue.kind) {
    case FieldIssue::Kind::Negative: kind = K::FieldNegative; break;
    case FieldIssue::Kind::Overflow: kind = K::FieldOverflow; break;
    case FieldIssue::Kind::OddText: kind = K::FieldOddText; break;
    case FieldIssue::Kind::LineBreak: kind = K::FieldLineBreak; break;
  }
  return legacy::Finding{kind, file, record, std::string(issue.field), legacy::windows1252ToUtf8(issue.value), {}, {}};
}
namespace {

using layouts::Field;
using layouts::Fill;
using layouts::RuleKind;
using layouts::SourceText;

// What a rule may read besides the row: the journal's lot.
struct Context {
  const legacy::Text<15>* lot = nullptr;
};

// The three digits of a record type, formed at compile time.
constexpr std::array<char, 3> typeDigits(RecordType type) {
  const auto n = static_cast<int>(type);
  return {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

void addIssue(FieldIssues& issues, std::string_view field, FieldIssue::Kind kind, std::string_view value) {
  issues.push_back(FieldIssue{field, kind, std::string(value)});
}

// Writes the digits of m, most significant first, ending at `end`; returns where they begin.
char* digitsBefore(char* end, legacy::UInt128 m) {
  // A 128-bit division is a library call per digit; nearly every value fits in 64 bits.
  while (m > UINT64_MAX) {
    *--end = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  }
  auto v = static_cast<std::uint64_t>(m);
  do {
    *--end = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  return end;
}

// A number column's value as decimal text (-1234.56), for an issue's value.
std::string decimalText(const legacy::Decimal& d) {
  char buf[48];
  char* const end = buf + sizeof buf;
  std::string digits(digitsBefore(end, d.digits), end);
  if (d.scale > 0) {
    const auto scale = static_cast<std::size_t>(d.scale);
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
  }
  if (d.negative && !d.isZero()) digits.insert(0, 1, '-');
  return digits;
}

bool isProblem(FormatProblem p, FieldIssue::Kind& kind) {
  switch (p) {
    case FormatProblem::None: return false;
    case FormatProblem::Negative: kind = FieldIssue::Kind::Negative; return true;
    case FormatProblem::Overflow: kind = FieldIssue::Kind::Overflow; return true;
  }
  return false;
}

// Adds the issue of a number column under a picture.
[[gnu::noinline]] void addDecimalIssue(FieldIssues& issues, std::string_view name, FieldIssue::Kind kind,
                                       const legacy::Decimal& value) {
  addIssue(issues, name, kind, decimalText(value));
}

// A number column under a zero-padded picture: value x 10^shift, rounded. Width a template
// argument, so the usual case of formatZeroPadded writes its zeros as constant stores.
template <int Width>
inline void decimalPicture(const legacy::Decimal& value, int shift, std::string_view name, char* out,
                           FieldIssues& issues) {
  FieldIssue::Kind kind;
  if (isProblem(formatZeroPadded(value.rounded(shift), out, Width), kind)) addDecimalIssue(issues, name, kind, value);
}

// A text read as a number under a zero-padded picture. `raw` is the field as stored, for the issue.
void textNumberPicture(std::string_view text, std::string_view raw, std::string_view name, char* out, int width,
                       FieldIssues& issues) {
  const TextNumber n = textAsNumber(text);
  if (n.odd) addIssue(issues, name, FieldIssue::Kind::OddText, raw);
  if (n.tooLong) {
    std::memset(out, '#', static_cast<std::size_t>(width));
    addIssue(issues, name, FieldIssue::Kind::Overflow, raw);
    return;
  }
  FieldIssue::Kind kind;
  if (isProblem(formatZeroPadded(n.value, out, width), kind)) addIssue(issues, name, kind, raw);
}

// Telephone rule. The text is at most 8 characters, so TrocaCaractere's string stays in its small buffer.
void telephone(std::string_view phone, std::string_view name, char* out, int width, FieldIssues& issues) {
  std::size_t n = phone.size();
  while (n > 0 && phone[n - 1] == ' ') --n;
  const std::string digits = TrocaCaractere(phone, n, " ", "");
  textNumberPicture(digits, phone, name, out, width, issues);
}

void smallNumber(unsigned value, char* out, int width) {
  formatZeroPadded(legacy::WholeNumber{false, value}, out, width);
}

// A field no row changes: its columns stay as prepareLine wrote them from line to line.
constexpr bool isConstant(const Field& f) { return f.fill != Fill::Source || f.rule.kind == RuleKind::RecordType; }

// Fills the I-th field of a layout. The field is a constant here, so its rule's accessor is a
// direct call and every width a constant: a line costs what its fields cost, and no dispatch.
// On a prepared line (Prepared true) the constant columns are in place and only the row's fields
// are written.
template <const auto& Layout, RecordType Type, bool Prepared, std::size_t I>
inline void fillField(const void* row, const Context& ctx, char* line, FieldIssues& issues) {
  constexpr const Field& f = Layout[I];
  constexpr auto width = static_cast<std::size_t>(f.width);
  char* const out = line + (f.first - 1);
  if constexpr (Prepared && isConstant(f)) {
    // prepareLine wrote it, and no row field writes over it.
  } else if constexpr (f.fill == Fill::Literal) {
    for (std::size_t i = 0; i < width; i += f.text.size()) std::memcpy(out + i, f.text.data(), f.text.size());
  } else if constexpr (f.fill == Fill::Spaces) {
    // buildLine blanked the whole line first.
  } else if constexpr (f.fill == Fill::Zeros) {
    std::memset(out, '0', width);
  } else if constexpr (f.rule.kind == RuleKind::RecordType) {
    static_assert(f.width == 3, "a record type is three digits");
    constexpr std::array<char, 3> digits = typeDigits(Type);
    std::memcpy(out, digits.data(), digits.size());
  } else if constexpr (f.rule.kind == RuleKind::Copy && f.rule.textSize != 0 && f.rule.textSize <= width) {
    // A column of fixed size: a copy of constant size, the blank fill past it already there.
    std::memcpy(out, f.rule.text(row).text.data(), f.rule.textSize);
  } else if constexpr (f.rule.kind == RuleKind::Copy) {
    copyInto(f.rule.text(row).text, out, f.width);
  } else if constexpr (f.rule.kind == RuleKind::Upper) {
    copyUpper(f.rule.text(row).text, out, f.width);
  } else if constexpr (f.rule.kind == RuleKind::Number) {
    decimalPicture<f.width>(f.rule.number(row), 0, f.text, out, issues);
  } else if constexpr (f.rule.kind == RuleKind::Hundredths) {
    // The hundredths exactly from the decimal value, never through a floating-point product.
    decimalPicture<f.width>(f.rule.number(row), 2, f.text, out, issues);
  } else if constexpr (f.rule.kind == RuleKind::TextNumber) {
    const SourceText s = f.rule.text(row);
    textNumberPicture(s.text, s.text, s.name.empty() ? f.text : s.name, out, f.width, issues);
  } else if constexpr (f.rule.kind == RuleKind::Telephone) {
    telephone(f.rule.text(row).text, f.text, out, f.width, issues);
  } else if constexpr (f.rule.kind == RuleKind::Date) {
    formatDate(f.rule.date(row), out);
  } else if constexpr (f.rule.kind == RuleKind::DateOrZeros) {
    formatDateOrZeros(f.rule.date(row), out);
  } else if constexpr (f.rule.kind == RuleKind::Digit) {
    smallNumber(static_cast<unsigned>(f.rule.digit(row)), out, f.width);
  } else if constexpr (f.rule.kind == RuleKind::Lot) {
    static_assert(legacy::Text<15>::size() <= width, "the lot text fits its field");
    std::memcpy(out, ctx.lot->view().data(), legacy::Text<15>::size());
  } else if constexpr (f.rule.kind == RuleKind::SameAs) {
    // The repeated field's text, issues and all, so the two can never differ nor warn twice.
    std::memcpy(out, line + (f.rule.sameAs - 1), width);
  } else {
    static_assert(f.rule.kind == RuleKind::SameAs, "a field whose rule the builder does not know");
  }
}

// True when a field's rule copies a text of the row, the only thing that can bring a line break
// into a line: literals never hold one (layouts.h checks) and pictures write none.
constexpr bool copiesText(const Field& f) {
  return f.fill == Fill::Source &&
         (f.rule.kind == RuleKind::Copy || f.rule.kind == RuleKind::Upper || f.rule.kind == RuleKind::Lot);
}

// The columns from the first text field of a layout to the end of its last: where a line break
// can stand. first counts from 0.
struct TextColumns {
  std::size_t first = 0;
  std::size_t width = 0;
};
constexpr TextColumns textColumns(std::span<const Field> layout) {
  int first = 0, last = 0;
  for (const Field& f : layout) {
    if (!copiesText(f)) continue;
    if (first == 0) first = f.first;
    last = f.last();
  }
  if (first == 0) return {};
  return {static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)};
}

// The lines of CTB.TXT are 1200 characters each and CR LF ends them, so a line break stored in a
// table text would cut the line in two for the importer. Such bytes become spaces, with a
// LineBreak issue for the field (its columns as copied), the one place where a text is not copied
// byte for byte. Runs only for a line where holdsLineBreak found one.
void blankLineBreaks(std::span<const Field> layout, Line& line, FieldIssues& issues) {
  for (const Field& f : layout) {
    if (!copiesText(f)) continue;
    char* const first = line.data() + (f.first - 1);
    const auto width = static_cast<std::size_t>(f.width);
    if (std::memchr(first, '\r', width) == nullptr && std::memchr(first, '\n', width) == nullptr) continue;
    addIssue(issues, f.text, FieldIssue::Kind::LineBreak, std::string_view(first, width));
    for (std::size_t i = 0; i < width; ++i)
      if (first[i] == '\r' || first[i] == '\n') first[i] = ' ';
  }
}

// True when the columns may hold a CR or LF: a quick test before the exact one of blankLineBreaks.
// With SSE2, one pass takes the smallest byte of the columns, 16 at a time, and a smallest byte up
// to 13 (CR is 13, LF 10; a tab or another control byte only costs the exact test) is a hit;
// elsewhere two memchr.
inline bool mayHoldLineBreak(const char* first, std::size_t width) {
#if defined(__SSE2__) || defined(_M_X64)
  if (width >= 16) {
    const auto at = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i)); };
    // The last 16 columns first, overlapping what the loop sees: no byte past the columns is read.
    __m128i low = at(width - 16);
    std::size_t i = 0;
    for (; i + 64 <= width; i += 64)
      low = _mm_min_epu8(low, _mm_min_epu8(_mm_min_epu8(at(i), at(i + 16)), _mm_min_epu8(at(i + 32), at(i + 48))));
    for (; i + 16 <= width; i += 16) low = _mm_min_epu8(low, at(i));
    const __m128i limit = _mm_set1_epi8(13);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, limit), low)) != 0;
  }
#endif
  return std::memchr(first, '\r', width) != nullptr || std::memchr(first, '\n', width) != nullptr;
}

template <const auto& Layout, RecordType Type, bool Prepared = false, class Row>
void buildLine(const Row& row, const Context& ctx, Line& line, FieldIssues& issues) {
  static_assert(layouts::readsRow<Row>(Layout), "a rule of the layout reads another row");
  issues.clear();
  // Blanks first, in one pass: the spaces fields and the fill of the copied texts, most of a line,
  // cost one fill and not one per field. A prepared line has them already.
  if constexpr (!Prepared) std::memset(line.data(), ' ', line.size());
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (fillField<Layout, Type, Prepared, I>(&row, ctx, line.data(), issues), ...);
  }(std::make_index_sequence<Layout.size()>{});
  // One scan over the columns of the text fields costs less than one per field, and nearly every
  // line has none.
  constexpr TextColumns texts = textColumns(Layout);
  if constexpr (texts.width > 0) {
    const char* const first = line.data() + texts.first;
    if (mayHoldLineBreak(first, texts.width)) blankLineBreaks(Layout, line, issues);
  }
}

struct NoRow {};

}  // namespace

void JournalLot::take(const legacy::Decimal& LOTE) {
  if (LOTE.isZero() || LOTE == lot_) return;
  lot_ = LOTE;
  static_assert(legacy::Text<15>::size() == kLotWidth, "the lot text is the lot picture's width");
  formatLot(LOTE.rounded(0), text_.bytes.data());
}

void build070(Line& line) {
  FieldIssues none;  // the fixed line raises none; an empty vector allocates nothing
  buildLine<layouts::k070, RecordType::k070>(NoRow{}, {}, line, none);
}

void build080(const legacy::HISDOS& row, Line& line, FieldIssues& issues) {
  buildLine<layouts::k080, RecordType::k080>(row, {}, line, issues);
}
void build520(const legacy::HISDOS& row, Line& line, FieldIssues& issues) {
  buildLine<layouts::k080, RecordType::k520>(row, {}, line, issues);
}
void build090(const legacy::PLCDOS& row, Line& line, FieldIssues& issues) {
  buildLine<layouts::k090, RecordType::k090>(row, {}, line, issues);
}
void build530(const legacy::PLCDOS& row, Line& line, FieldIssues& issues) {
  buildLine<layouts::k090, RecordType::k530>(row, {}, line, issues);
}
void build100(const legacy::LANDOS& row, Line& line, FieldIssues& issues) {
  buildLine<layouts::k100, RecordType::k100>(row, {}, line, issues);
}
void build540(const legacy::LANDOS& row, Line& line, FieldIssues& issues) {
  buildLine<layouts::k100, RecordType::k540>(row, {}, line, issues);
}
void build500(const QueEmpresa& entry, Line& line, FieldIssues& issues) {
  buildLine<layouts::k500, RecordType::k500>(entry, {}, line, issues);
}
void build506(const QueEmpresa& entry, Line& line, FieldIssues& issues) {
  buildLine<layouts::k506, RecordType::k506>(entry, {}, line, issues);
}
void build550(const legacy::DIADOS& row, JournalLot& lot, Line& line, FieldIssues& issues) {
  lot.take(row.LOTE);
  buildLine<layouts::k550, RecordType::k550>(row, {&lot.text()}, line, issues);
}

void prepare550(Line& line) {
  // The constant fields of a line built from any row; the row's own are written anew by every line.
  std::memset(line.data(), ' ', line.size());
  FieldIssues none;  // constant fields raise none; an empty vector allocates nothing
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ([&] {
      if constexpr (isConstant(layouts::k550[I]))
        fillField<layouts::k550, RecordType::k550, false, I>(nullptr, {}, line.data(), none);
    }(), ...);
  }(std::make_index_sequence<layouts::k550.size()>{});
}

void build550Prepared(const legacy::DIADOS& row, JournalLot& lot, Line& line, FieldIssues& issues) {
  lot.take(row.LOTE);
  buildLine<layouts::k550, RecordType::k550, true>(row, {&lot.text()}, line, issues);
}

}  // namespace generator
