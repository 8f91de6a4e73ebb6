#pragma once
// The record layouts of CTB.TXT as data, one table per record type, written row for row from the
// layout tables of the integration file: first column, width, and what fills the columns. The builders
// (records.cpp) walk a layout in column order and fill one fixed 1200-column line; the
// static_asserts below check that every layout tiles columns 1 to 1200 with no gap and no overlap.
// Records 520/530/540 have no layout of their own: they are 080/090/100 with another type code.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "generator/records.h"

namespace generator::layouts {

enum class Fill : std::uint8_t {
  Literal,  // the quoted text; a text shorter than its field is repeated ("00/00/0000" four times)
  Spaces,
  Zeros,
  Source,   // a field of the source row with its format, filled by the record's builder
};

// The source fields the builders know, each with its format; the comment names the rule.
enum class Source : std::uint8_t {
  None,
  Type,  // the record type code the builder is called with (080 or 520, ...)
  // 080 / 520
  HisCODHIS,  // @n05
  HisDESCR,   // copy into 40
  // 090 / 530
  PlcCODCTA,  // copy into 40
  PlcDESCR,   // copy into 40
  PlcCODRED,  // text read as a number, @n05
  PlcKind,    // "2" when CODCTA without trailing spaces has 8 characters, else "1"
  // 100 / 540
  LanCODLP,      // text read as a number, @n05
  LanCODLPText,  // the stored text copied into 40
  LanCTADEB,     // copy into 40
  LanCTACRE,     // copy into 40
  LanCODHIS,     // @n05
  // 500 and 506
  EmpCODEMP,     // @n05
  EmpRAZAO,      // copy into 40
  EmpENDER,      // copy into 40
  EmpBAIRR,      // copy into 25
  EmpESTAD,      // upper case (ASCII letters)
  EmpCIDAD,      // copy into 25
  EmpCEP,        // text read as a number, @n08
  EmpDDD,        // text read as a number, @n02
  EmpFONE1,      // telephone rule, @n08
  EmpFAX,        // telephone rule, @n08
  EmpDocKind,    // "1" when CGC holds a non-space, else "2"
  EmpDocNumber,  // CGC (kind 1) or CPF (kind 2) read as a number, @n014
  EmpDINIAT,     // date rule
  EmpINSEST,     // copy into 20
  EmpSOBNU,      // its first 20 characters
  EmpDTAREG,     // date rule
  EmpPLANO,      // "1" for "G", else "2"
  EmpREPRES,     // copy into 40
  EmpCARGO,      // copy into 40
  // 550
  DiaDTALAN,       // @d06b, no date gives spaces
  DiaCTADEB,       // copy into 40
  DiaCTACRE,       // copy into 40
  DiaCODHIS,       // @n05
  DiaLot,          // the lot text, 15 columns
  DiaAmount,       // VALOR x 100, @n011
  DiaAmountAgain,  // the same 11 characters once more
  DiaDOCUM,        // copy into 20
  DiaCOMPLE,       // copy into 255
};

struct Field {
  int first;   // first column, counted from 1
  int width;
  Fill fill;
  std::string_view text;  // Literal: the text; Source: the source column's name, for messages
  Source source = Source::None;

  constexpr int last() const { return first + width - 1; }
};

constexpr Field literal(int first, int width, std::string_view text) { return {first, width, Fill::Literal, text}; }
constexpr Field spaces(int first, int width) { return {first, width, Fill::Spaces, {}}; }
constexpr Field zeros(int first, int width) { return {first, width, Fill::Zeros, {}}; }
constexpr Field field(int first, int width, Source source, std::string_view name) {
  return {first, width, Fill::Source, name, source};
}

// Record 070, chart structure.
inline constexpr std::array k070{
    literal(1, 3, "070"),
    literal(4, 5, "00001"),
    literal(9, 40, "Plano de contas com 5 graus" "             "),  // followed by 13 spaces
    literal(49, 20, "50101010203000000000"),
    spaces(69, 1132),
};

// Records 080 and 520, history text.
inline constexpr std::array kHistory{
    field(1, 3, Source::Type, "type"),
    field(4, 5, Source::HisCODHIS, "CODHIS"),
    field(9, 40, Source::HisDESCR, "DESCR"),
    spaces(49, 1152),
};

// Records 090 and 530, account of a chart.
inline constexpr std::array kAccount{
    field(1, 3, Source::Type, "type"),
    field(4, 40, Source::PlcCODCTA, "CODCTA"),
    field(44, 40, Source::PlcDESCR, "DESCR"),
    field(84, 5, Source::PlcCODRED, "CODRED"),
    spaces(89, 20),
    field(109, 1, Source::PlcKind, "account kind"),
    literal(110, 5, "00000"),
    spaces(115, 1086),
};

// Records 100 and 540, standard entry.
inline constexpr std::array kStandardEntry{
    field(1, 3, Source::Type, "type"),
    field(4, 5, Source::LanCODLP, "CODLP"),
    spaces(9, 30),
    field(39, 40, Source::LanCODLPText, "CODLP as text"),
    field(79, 40, Source::LanCTADEB, "CTADEB"),
    field(119, 40, Source::LanCTACRE, "CTACRE"),
    field(159, 5, Source::LanCODHIS, "CODHIS"),
    spaces(164, 1037),
};

// Record 500, company data.
inline constexpr std::array k500{
    literal(1, 3, "500"),
    field(4, 5, Source::EmpCODEMP, "CODEMP"),
    field(9, 40, Source::EmpRAZAO, "RAZAO"),
    field(49, 40, Source::EmpENDER, "ENDER"),
    literal(89, 5, "00000"),
    spaces(94, 25),
    field(119, 25, Source::EmpBAIRR, "BAIRR"),
    field(144, 2, Source::EmpESTAD, "ESTAD"),
    field(146, 25, Source::EmpCIDAD, "CIDAD"),
    field(171, 8, Source::EmpCEP, "CEP"),
    field(179, 2, Source::EmpDDD, "DDD"),
    field(181, 8, Source::EmpFONE1, "FONE1"),
    literal(189, 5, "00000"),
    field(194, 8, Source::EmpFAX, "FAX"),
    literal(202, 5, "00000"),
    spaces(207, 60),
    field(267, 1, Source::EmpDocKind, "document kind"),
    field(268, 14, Source::EmpDocNumber, "CGC/CPF"),
    zeros(282, 27),
    spaces(309, 40),
    zeros(349, 11),
    literal(360, 6, "100001"),
    literal(366, 5, "00000"),
    field(371, 10, Source::EmpDINIAT, "DINIAT"),
    literal(381, 10, "00/00/0000"),
    literal(391, 2, "00"),
    literal(393, 7, "00/0000"),
    zeros(400, 135),
    field(535, 20, Source::EmpINSEST, "INSEST"),
    literal(555, 1, "1"),
    field(556, 20, Source::EmpSOBNU, "SOBNU"),
    field(576, 10, Source::EmpDTAREG, "DTAREG"),
    field(586, 1, Source::EmpPLANO, "PLANO"),
    literal(587, 4, "2711"),
    spaces(591, 610),
};

// Record 506, the company's representative.
inline constexpr std::array k506{
    literal(1, 3, "506"),
    field(4, 5, Source::EmpCODEMP, "CODEMP"),
    literal(9, 9, "000000001"),
    field(18, 40, Source::EmpREPRES, "REPRES"),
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
    field(656, 40, Source::EmpCARGO, "CARGO"),
    zeros(696, 144),
    literal(840, 40, "00/00/0000"),  // four times in a row
    literal(880, 3, "000"),
    literal(883, 20, "00/00/0000"),  // twice in a row
    spaces(903, 298),
};

// Record 550, journal entry.
inline constexpr std::array k550{
    literal(1, 3, "550"),
    field(4, 10, Source::DiaDTALAN, "DTALAN"),
    field(14, 40, Source::DiaCTADEB, "CTADEB"),
    field(54, 40, Source::DiaCTACRE, "CTACRE"),
    field(94, 5, Source::DiaCODHIS, "CODHIS"),
    field(99, 15, Source::DiaLot, "LOTE"),
    field(114, 11, Source::DiaAmount, "VALOR"),
    field(125, 11, Source::DiaAmountAgain, "VALOR"),
    field(136, 20, Source::DiaDOCUM, "DOCUM"),
    field(156, 255, Source::DiaCOMPLE, "COMPLE"),
    spaces(411, 245),
    literal(656, 5, "00000"),
    spaces(661, 540),
};

// True when the fields, in order, cover columns 1 to kLineWidth exactly once each, every literal
// fills its width (whole repetitions of its text) and every source field names its source.
constexpr bool tilesLine(std::span<const Field> layout) {
  int next = 1;
  for (const Field& f : layout) {
    if (f.first != next || f.width <= 0) return false;
    if (f.fill == Fill::Literal && (f.text.empty() || f.width % static_cast<int>(f.text.size()) != 0)) return false;
    if (f.fill == Fill::Source && f.source == Source::None) return false;
    if (f.fill != Fill::Source && f.source != Source::None) return false;
    next += f.width;
  }
  return next == kLineWidth + 1;
}

static_assert(tilesLine(k070), "layout 070 does not tile columns 1-1200");
static_assert(tilesLine(kHistory), "layout 080/520 does not tile columns 1-1200");
static_assert(tilesLine(kAccount), "layout 090/530 does not tile columns 1-1200");
static_assert(tilesLine(kStandardEntry), "layout 100/540 does not tile columns 1-1200");
static_assert(tilesLine(k500), "layout 500 does not tile columns 1-1200");
static_assert(tilesLine(k506), "layout 506 does not tile columns 1-1200");
static_assert(tilesLine(k550), "layout 550 does not tile columns 1-1200");

// The layout of a record type code (070, 080, 520, ...); empty for an unknown code.
constexpr std::span<const Field> layoutOf(std::string_view type) {
  if (type == kType070) return k070;
  if (type == kType080 || type == kType520) return kHistory;
  if (type == kType090 || type == kType530) return kAccount;
  if (type == kType100 || type == kType540) return kStandardEntry;
  if (type == "500") return k500;
  if (type == "506") return k506;
  if (type == "550") return k550;
  return {};
}

// The field that holds a column (1..1200) of a layout, or nullptr.
constexpr const Field* fieldAt(std::span<const Field> layout, int column) {
  for (const Field& f : layout)
    if (column >= f.first && column <= f.last()) return &f;
  return nullptr;
}

}  // namespace generator::layouts
