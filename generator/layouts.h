#pragma once
// The record layouts of CTB.TXT as data, one table per record type, each row a run of columns:
// first column, width, and what fills it: a literal, spaces, zeros, or a field with its picture
// and the rule that takes its value from the source row. The builders (records.cpp) fill a line
// from these rows and the line reader (line_reader.cpp) reads a line back by the same rows, so
// neither knows a field of its own. The static_asserts below check that every layout tiles
// columns 1 to 1200 with no gap and no overlap and that every picture fits its field and rule.
// Records 520/530/540 have no layout of their own: they are 080/090/100 with another type code.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "generator/company.h"
#include "generator/line.h"
#include "legacy/tables.h"

namespace generator::layouts {

enum class Fill : std::uint8_t {
  Literal,  // the quoted text; a text shorter than its field is repeated ("00/00/0000" four times)
  Spaces,
  Zeros,
  Source,   // a field: its rule gives the value, its picture the form
};

// The form of a field's columns.
enum class Picture : std::uint8_t {
  None,  // literal, spaces and zeros: the fixed text is the form
  x,     // copy into W columns: the text left-aligned, blank-filled, cut to W
  // @n0W: a whole number right-aligned in W digits with leading zeros; a negative one is '-' and
  // W-1 digits, one too large for its columns is W '#' (formats.h)
  n01,
  n02,
  n03,
  n05,
  n08,
  n011,
  n014,
  d06b,  // DD/MM/YYYY; no date is 10 spaces, or "00/00/0000" under the date rule
};

// The width a picture always has; 0 for one that takes its field's width.
constexpr int pictureWidth(Picture p) {
  switch (p) {
    case Picture::n01: return 1;
    case Picture::n02: return 2;
    case Picture::n03: return 3;
    case Picture::n05: return 5;
    case Picture::n08: return 8;
    case Picture::n011: return 11;
    case Picture::n014: return 14;
    case Picture::d06b: return 10;
    case Picture::None:
    case Picture::x: return 0;
  }
  return 0;
}
constexpr bool isNumberPicture(Picture p) { return p != Picture::None && p != Picture::x && p != Picture::d06b; }

// How a field takes its value.
enum class RuleKind : std::uint8_t {
  None,
  RecordType,   // the record type the line is built as (080 or 520, ...), as a number
  Copy,         // a text column, copied
  Upper,        // a text column, copied with its ASCII letters in upper case
  Number,       // a number column, rounded to a whole number
  Hundredths,   // a number column of two decimals, times 100: an amount in hundredths
  TextNumber,   // a text column read as a number (formats.h, textAsNumber)
  Telephone,    // telephone rule: the text without trailing blanks, every space removed by
                // TrocaCaractere, then read as a number
  Date,         // a date column; no date gives 10 spaces
  DateOrZeros,  // date rule: a date column; no date gives "00/00/0000", so the column never stays blank
  Digit,        // a one-digit code computed from the row
  Lot,          // the journal phase's lot text (records.h, JournalLot)
  SameAs,       // the columns of an earlier field once more (the 550 amount)
};

// A text of the row and the column name an issue about it carries (empty: the field's own name).
struct SourceText {
  std::string_view text;
  std::string_view name;
};

// What a rule reads. The accessors take the row as the builder hands it in; `row` names its type,
// and a builder checks at compile time that every rule of its layout reads the row it is given.
struct Rule {
  RuleKind kind = RuleKind::None;
  std::string_view row = {};  // the record the accessors read (HISDOS, ...); empty for a rule that reads none
  SourceText (*text)(const void*) = nullptr;               // Copy, Upper, TextNumber, Telephone
  const legacy::Decimal& (*number)(const void*) = nullptr;  // Number, Hundredths
  const legacy::Date& (*date)(const void*) = nullptr;       // Date, DateOrZeros
  int (*digit)(const void*) = nullptr;                      // Digit
  int digitMin = 0, digitMax = 9;                           // Digit: the values it gives
  // Digit: whether a value agrees with the rest of the line it stands in (nullptr: always), and
  // what of the line it depends on, for the reader's sentence.
  bool (*agrees)(std::string_view line, int digit) = nullptr;
  std::string_view agreesWith = {};
  int sameAs = 0;                                           // SameAs: first column of the field repeated
  std::size_t textSize = 0;  // Copy, Upper, TextNumber, Telephone of a column: its fixed size; 0 when it varies
};

// The name of a row type, for the compile-time check of a layout's rules. A name and not an
// address: sanitizer builds do not take the comparison of two addresses as a constant.
template <class Row>
constexpr std::string_view rowName() {
  return {};  // a row no rule reads (the fixed 070 line)
}
template <>
constexpr std::string_view rowName<legacy::HISDOS>() { return "HISDOS"; }
template <>
constexpr std::string_view rowName<legacy::PLCDOS>() { return "PLCDOS"; }
template <>
constexpr std::string_view rowName<legacy::LANDOS>() { return "LANDOS"; }
template <>
constexpr std::string_view rowName<legacy::DIADOS>() { return "DIADOS"; }
template <>
constexpr std::string_view rowName<QueEmpresa>() { return "QUE_EMPRESA"; }

template <class T>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Row = R;
};
template <auto M>
using RowOf = typename MemberOf<decltype(M)>::Row;
template <class F>
struct ArgumentOf;
template <class R, class A>
struct ArgumentOf<R (*)(const A&)> {
  using Row = A;
};

template <auto M>
constexpr SourceText textOf(const void* row) {
  return {(static_cast<const RowOf<M>*>(row)->*M).view(), {}};
}
template <auto M, RuleKind K>
inline constexpr Rule kTextRule{.kind = K,
                                .row = rowName<RowOf<M>>(),
                                .text = &textOf<M>,
                                .textSize = std::remove_cvref_t<decltype(std::declval<const RowOf<M>&>().*M)>::size()};

// The rules, named for how they read in a layout row: copy<&DIADOS::CTADEB>.
template <auto M>
inline constexpr Rule copy = kTextRule<M, RuleKind::Copy>;
template <auto M>
inline constexpr Rule upper = kTextRule<M, RuleKind::Upper>;
template <auto M>
inline constexpr Rule textNumber = kTextRule<M, RuleKind::TextNumber>;
template <auto M>
inline constexpr Rule telephone = kTextRule<M, RuleKind::Telephone>;

template <auto M>
constexpr const legacy::Decimal& numberOf(const void* row) {
  return static_cast<const RowOf<M>*>(row)->*M;
}
template <auto M>
inline constexpr Rule number{.kind = RuleKind::Number, .row = rowName<RowOf<M>>(), .number = &numberOf<M>};
template <auto M>
inline constexpr Rule hundredths{.kind = RuleKind::Hundredths, .row = rowName<RowOf<M>>(), .number = &numberOf<M>};

template <auto M>
constexpr const legacy::Date& dateOf(const void* row) {
  return static_cast<const RowOf<M>*>(row)->*M;
}
template <auto M>
inline constexpr Rule date{.kind = RuleKind::Date, .row = rowName<RowOf<M>>(), .date = &dateOf<M>};
template <auto M>
inline constexpr Rule dateOrZeros{.kind = RuleKind::DateOrZeros, .row = rowName<RowOf<M>>(), .date = &dateOf<M>};

// A one-digit code computed by a function of the row, with the values it gives: digit<&planType, 1, 2>.
template <auto F>
int digitOf(const void* row) {
  return F(*static_cast<const typename ArgumentOf<decltype(F)>::Row*>(row));
}
template <auto F, int Min, int Max>
inline constexpr Rule digit{.kind = RuleKind::Digit,
                            .row = rowName<typename ArgumentOf<decltype(F)>::Row>(),
                            .digit = &digitOf<F>,
                            .digitMin = Min,
                            .digitMax = Max};
// A text computed by a function of the row, read as a number: textNumberBy<&documentNumber>.
template <auto F>
SourceText computedText(const void* row) {
  return F(*static_cast<const typename ArgumentOf<decltype(F)>::Row*>(row));
}
template <auto F>
inline constexpr Rule textNumberBy{.kind = RuleKind::TextNumber,
                                   .row = rowName<typename ArgumentOf<decltype(F)>::Row>(),
                                   .text = &computedText<F>};

inline constexpr Rule recordType{.kind = RuleKind::RecordType};
inline constexpr Rule lotText{.kind = RuleKind::Lot};
constexpr Rule sameAs(int firstColumn) { return Rule{.kind = RuleKind::SameAs, .sameAs = firstColumn}; }

struct Field {
  int first;   // first column, counted from 1
  int width;
  Fill fill;
  std::string_view text;  // Literal: the text; Source: the field's name, for messages
  Picture picture = Picture::None;
  Rule rule = {};

  constexpr int last() const { return first + width - 1; }
};

constexpr Field literal(int first, int width, std::string_view text) { return {first, width, Fill::Literal, text}; }
constexpr Field spaces(int first, int width) { return {first, width, Fill::Spaces, {}}; }
constexpr Field zeros(int first, int width) { return {first, width, Fill::Zeros, {}}; }
constexpr Field field(int first, int width, std::string_view name, Picture picture, Rule rule) {
  return {first, width, Fill::Source, name, picture, rule};
}

using legacy::DIADOS;
using legacy::HISDOS;
using legacy::LANDOS;
using legacy::PLCDOS;

// Account kind: 2 when the account code without its trailing spaces has 8 characters (an
// analytic account of the five-level chart), else 1. Leading spaces count.
inline int accountKind(const PLCDOS& row) { return row.CODCTA.trimmed().size() == 8 ? 2 : 1; }
// Read back: kind 1 means the code's eighth character (column 11) was a space. Kind 2 agrees with
// any column 11, since a line break there was written as a space.
inline bool accountKindAgrees(std::string_view line, int kind) { return kind != 1 || line[10] == ' '; }
inline constexpr Rule accountKindDigit = [] {
  Rule r = digit<&accountKind, 1, 2>;
  r.agrees = &accountKindAgrees;
  r.agreesWith = "o código da conta (colunas 4-11)";
  return r;
}();
// Document kind: 1 (CGC) when the CGC holds a character other than a space, else 2 (CPF).
inline int documentKind(const QueEmpresa& e) { return e.CGC.isBlank() ? 2 : 1; }
// Document number: the CGC for document kind 1, the CPF for kind 2.
inline SourceText documentNumber(const QueEmpresa& e) {
  return e.CGC.isBlank() ? SourceText{e.CPF.view(), "CPF"} : SourceText{e.CGC.view(), "CGC"};
}
// Plan type: 1 for a general chart ("G", upper case only), else 2.
inline int planType(const QueEmpresa& e) { return e.PLANO.bytes[0] == 'G' ? 1 : 2; }

// Record 070, chart structure. Every column is fixed.
inline constexpr std::array k070{
    field(1, 3, "tipo", Picture::n03, recordType),
    literal(4, 5, "00001"),
    literal(9, 40, "Plano de contas com 5 graus" "             "),  // followed by 13 spaces
    literal(49, 20, "50101010203000000000"),
    spaces(69, 1132),
};

// Records 080 and 520, history text.
inline constexpr std::array k080{
    field(1, 3, "tipo", Picture::n03, recordType),
    field(4, 5, "CODHIS", Picture::n05, number<&HISDOS::CODHIS>),
    field(9, 40, "DESCR", Picture::x, copy<&HISDOS::DESCR>),
    spaces(49, 1152),
};

// Records 090 and 530, account of a chart.
inline constexpr std::array k090{
    field(1, 3, "tipo", Picture::n03, recordType),
    field(4, 40, "CODCTA", Picture::x, copy<&PLCDOS::CODCTA>),
    field(44, 40, "DESCR", Picture::x, copy<&PLCDOS::DESCR>),
    field(84, 5, "CODRED", Picture::n05, textNumber<&PLCDOS::CODRED>),
    spaces(89, 20),
    field(109, 1, "tipo de conta", Picture::n01, accountKindDigit),
    literal(110, 5, "00000"),
    spaces(115, 1086),
};

// Records 100 and 540, standard entry.
inline constexpr std::array k100{
    field(1, 3, "tipo", Picture::n03, recordType),
    field(4, 5, "CODLP", Picture::n05, textNumber<&LANDOS::CODLP>),
    spaces(9, 30),
    field(39, 40, "CODLP como texto", Picture::x, copy<&LANDOS::CODLP>),
    field(79, 40, "CTADEB", Picture::x, copy<&LANDOS::CTADEB>),
    field(119, 40, "CTACRE", Picture::x, copy<&LANDOS::CTACRE>),
    field(159, 5, "CODHIS", Picture::n05, number<&LANDOS::CODHIS>),
    spaces(164, 1037),
};

// Record 500, company data, from the entry of the company register.
inline constexpr std::array k500{
    field(1, 3, "tipo", Picture::n03, recordType),
    field(4, 5, "CODEMP", Picture::n05, number<&QueEmpresa::CODEMP>),
    field(9, 40, "RAZAO", Picture::x, copy<&QueEmpresa::RAZAO>),
    field(49, 40, "ENDER", Picture::x, copy<&QueEmpresa::ENDER>),
    literal(89, 5, "00000"),
    spaces(94, 25),
    field(119, 25, "BAIRR", Picture::x, copy<&QueEmpresa::BAIRR>),
    field(144, 2, "ESTAD", Picture::x, upper<&QueEmpresa::ESTAD>),
    field(146, 25, "CIDAD", Picture::x, copy<&QueEmpresa::CIDAD>),
    field(171, 8, "CEP", Picture::n08, textNumber<&QueEmpresa::CEP>),
    field(179, 2, "DDD", Picture::n02, textNumber<&QueEmpresa::DDD>),
    field(181, 8, "FONE1", Picture::n08, telephone<&QueEmpresa::FONE1>),
    literal(189, 5, "00000"),
    field(194, 8, "FAX", Picture::n08, telephone<&QueEmpresa::FAX>),
    literal(202, 5, "00000"),
    spaces(207, 60),
    field(267, 1, "tipo de documento", Picture::n01, digit<&documentKind, 1, 2>),
    field(268, 14, "CGC/CPF", Picture::n014, textNumberBy<&documentNumber>),
    zeros(282, 27),
    spaces(309, 40),
    zeros(349, 11),
    literal(360, 6, "100001"),
    literal(366, 5, "00000"),
    field(371, 10, "DINIAT", Picture::d06b, dateOrZeros<&QueEmpresa::DINIAT>),
    literal(381, 10, "00/00/0000"),
    literal(391, 2, "00"),
    literal(393, 7, "00/0000"),
    zeros(400, 135),
    field(535, 20, "INSEST", Picture::x, copy<&QueEmpresa::INSEST>),
    literal(555, 1, "1"),
    field(556, 20, "SOBNU", Picture::x, copy<&QueEmpresa::SOBNU>),  // its first 20 characters
    field(576, 10, "DTAREG", Picture::d06b, dateOrZeros<&QueEmpresa::DTAREG>),
    field(586, 1, "PLANO", Picture::n01, digit<&planType, 1, 2>),
    literal(587, 4, "2711"),
    spaces(591, 610),
};

// Record 506, the company's representative, from the entry of the company register.
inline constexpr std::array k506{
    field(1, 3, "tipo", Picture::n03, recordType),
    field(4, 5, "CODEMP", Picture::n05, number<&QueEmpresa::CODEMP>),
    literal(9, 9, "000000001"),
    field(18, 40, "REPRES", Picture::x, copy<&QueEmpresa::REPRES>),
    spaces(58, 40),
    literal(98, 5, "00000"),
    spaces(103, 77),
    zeros(180, 23),
    spaces(203, 110),
    literal(313, 3, "110"),
    literal(316, 10, "00/00/0000"),
    zeros(326, 11),
    literal(337, 1, "1"),
    literal(338, 3, "010"),
    spaces(341, 3),
    zeros(344, 10),
    literal(354, 40, "00/00/0000"),  // four times in a row
    literal(394, 2, "00"),
    literal(396, 40, "00/00/0000"),  // four times in a row
    spaces(436, 20),
    literal(456, 2, "10"),
    literal(458, 5, "00000"),
    spaces(463, 25),
    literal(488, 10, "00/00/0000"),
    zeros(498, 32),
    spaces(530, 10),
    zeros(540, 9),
    spaces(549, 3),
    zeros(552, 29),
    spaces(581, 2),
    literal(583, 10, "00/00/0000"),
    zeros(593, 63),
    field(656, 40, "CARGO", Picture::x, copy<&QueEmpresa::CARGO>),
    zeros(696, 144),
    literal(840, 40, "00/00/0000"),  // four times in a row
    literal(880, 3, "000"),
    literal(883, 20, "00/00/0000"),  // twice in a row
    spaces(903, 298),
};

// Record 550, journal entry. The amount is the entry's value in hundredths, exact from the
// decimal column; its second copy repeats the first's columns, so the two can never differ.
inline constexpr std::array k550{
    field(1, 3, "tipo", Picture::n03, recordType),
    field(4, 10, "DTALAN", Picture::d06b, date<&DIADOS::DTALAN>),
    field(14, 40, "CTADEB", Picture::x, copy<&DIADOS::CTADEB>),
    field(54, 40, "CTACRE", Picture::x, copy<&DIADOS::CTACRE>),
    field(94, 5, "CODHIS", Picture::n05, number<&DIADOS::CODHIS>),
    field(99, 15, "LOTE", Picture::x, lotText),
    field(114, 11, "VALOR", Picture::n011, hundredths<&DIADOS::VALOR>),
    field(125, 11, "VALOR", Picture::n011, sameAs(114)),
    field(136, 20, "DOCUM", Picture::x, copy<&DIADOS::DOCUM>),
    field(156, 255, "COMPLE", Picture::x, copy<&DIADOS::COMPLE>),
    spaces(411, 245),
    literal(656, 5, "00000"),
    spaces(661, 540),
};

// The rule and the picture of a field agree: texts under x, numbers under a digit picture of the
// field's width, dates under @d06b, and a repeated field repeats an earlier one of its width.
constexpr bool ruleFitsPicture(std::span<const Field> layout, const Field& f) {
  const int pw = pictureWidth(f.picture);
  if (pw != 0 && pw != f.width) return false;
  switch (f.rule.kind) {
    case RuleKind::None: return false;
    case RuleKind::Copy:
    case RuleKind::Upper:
    case RuleKind::Lot: return f.picture == Picture::x;
    case RuleKind::Date:
    case RuleKind::DateOrZeros: return f.picture == Picture::d06b;
    case RuleKind::SameAs:
      for (const Field& g : layout)
        if (g.first == f.rule.sameAs) return g.first < f.first && g.width == f.width && g.picture == f.picture;
      return false;
    case RuleKind::RecordType:
    case RuleKind::Number:
    case RuleKind::Hundredths:
    case RuleKind::TextNumber:
    case RuleKind::Telephone:
    case RuleKind::Digit: return isNumberPicture(f.picture);
  }
  return false;
}

constexpr bool holdsLineBreak(std::string_view s) {
  for (char c : s)
    if (c == '\r' || c == '\n') return true;
  return false;
}

// True when the fields, in order, cover columns 1 to kLineWidth exactly once each, every literal
// fills its width (whole repetitions of its text) and holds no line break, and every field has a
// rule that fits its picture.
constexpr bool tilesLine(std::span<const Field> layout) {
  int next = 1;
  for (const Field& f : layout) {
    if (f.first != next || f.width <= 0) return false;
    if (f.fill == Fill::Literal &&
        (f.text.empty() || f.width % static_cast<int>(f.text.size()) != 0 || holdsLineBreak(f.text)))
      return false;
    if (f.fill == Fill::Source ? !ruleFitsPicture(layout, f) : (f.rule.kind != RuleKind::None || f.picture != Picture::None))
      return false;
    next += f.width;
  }
  return next == kLineWidth + 1;
}

// True when every rule of a layout that reads the row reads a Row.
template <class Row>
constexpr bool readsRow(std::span<const Field> layout) {
  for (const Field& f : layout)
    if (!f.rule.row.empty() && f.rule.row != rowName<Row>()) return false;
  return true;
}

static_assert(tilesLine(k070), "layout 070 does not tile columns 1-1200");
static_assert(tilesLine(k080), "layout 080/520 does not tile columns 1-1200");
static_assert(tilesLine(k090), "layout 090/530 does not tile columns 1-1200");
static_assert(tilesLine(k100), "layout 100/540 does not tile columns 1-1200");
static_assert(tilesLine(k500), "layout 500 does not tile columns 1-1200");
static_assert(tilesLine(k506), "layout 506 does not tile columns 1-1200");
static_assert(tilesLine(k550), "layout 550 does not tile columns 1-1200");

// The layout of a record type.
constexpr std::span<const Field> layoutOf(RecordType type) {
  switch (type) {
    case RecordType::k070: return k070;
    case RecordType::k080:
    case RecordType::k520: return k080;
    case RecordType::k090:
    case RecordType::k530: return k090;
    case RecordType::k100:
    case RecordType::k540: return k100;
    case RecordType::k500: return k500;
    case RecordType::k506: return k506;
    case RecordType::k550: return k550;
  }
  return {};
}

// The field that holds a column (1..1200) of a layout, or nullptr.
constexpr const Field* fieldAt(std::span<const Field> layout, int column) {
  for (const Field& f : layout)
    if (column >= f.first && column <= f.last()) return &f;
  return nullptr;
}

}  // namespace generator::layouts
