#include "generator/records.h"

#include <cstring>
#include <span>

#include "generator/layouts.h"
#include "generator/troca_caractere.h"

namespace generator {
namespace {

using layouts::Field;
using layouts::Fill;
using layouts::Source;

// Walks a layout in column order. Literals, spaces and zeros are filled here; each source field
// is handed to the record's own filler, which writes exactly f.width characters at `out`.
template <class SourceFiller>
void fillLine(std::span<const Field> layout, Line& line, SourceFiller&& fillSource) {
  for (const Field& f : layout) {
    char* out = line.data() + (f.first - 1);
    const auto width = static_cast<std::size_t>(f.width);
    switch (f.fill) {
      case Fill::Literal:
        for (std::size_t i = 0; i < width; i += f.text.size()) std::memcpy(out + i, f.text.data(), f.text.size());
        break;
      case Fill::Spaces:
        std::memset(out, ' ', width);
        break;
      case Fill::Zeros:
        std::memset(out, '0', width);
        break;
      case Fill::Source:
        fillSource(f, out);
        break;
    }
  }
}

void addIssue(FieldIssues& issues, std::string_view field, FieldIssue::Kind kind, std::string_view value) {
  issues.push_back(FieldIssue{field, kind, std::string(value)});
}

// The lines of CTB.TXT are 1200 characters each and CR LF ends them, so a line break stored in a
// table text would cut the line in two for the importer. Such bytes become spaces, with a
// LineBreak issue for the field (its columns as copied), the one place where a text is not copied
// byte for byte. Literals and pictures never hold them, so only a source field can be hit.
void blankLineBreaks(std::span<const Field> layout, Line& line, FieldIssues& issues) {
  // Only source fields are looked at, each with memchr: this runs for every line of the file, and
  // a walk of all 1200 columns byte by byte cost more than building the line.
  for (const Field& f : layout) {
    if (f.fill != Fill::Source) continue;
    char* const first = line.data() + (f.first - 1);
    const auto width = static_cast<std::size_t>(f.width);
    if (std::memchr(first, '\r', width) == nullptr && std::memchr(first, '\n', width) == nullptr) continue;
    addIssue(issues, f.text, FieldIssue::Kind::LineBreak, std::string_view(first, width));
    for (std::size_t i = 0; i < width; ++i)
      if (first[i] == '\r' || first[i] == '\n') first[i] = ' ';
  }
}

// A source that the record's filler does not know: the layout names a field of another record.
// Unreachable with the layouts as they stand; '?' makes such a slip visible in the tests' lines.
void unknownSource(const Field& f, char* out) { std::memset(out, '?', static_cast<std::size_t>(f.width)); }

std::string magnitudeText(decltype(legacy::Decimal::digits) m) {
  char buf[40];
  int i = sizeof buf;
  do {
    buf[--i] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  return std::string(buf + i, sizeof buf - static_cast<std::size_t>(i));
}

// A number column's value as decimal text (-1234.56), for an issue's value.
std::string decimalText(const legacy::Decimal& d) {
  std::string digits = magnitudeText(d.digits);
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

// A number column under a zero-padded picture: value x 10^shift, rounded.
void decimalPicture(const legacy::Decimal& value, int shift, std::string_view name, char* out, int width,
                    FieldIssues& issues) {
  FieldIssue::Kind kind;
  if (isProblem(formatZeroPadded(value.rounded(shift), out, width), kind)) addIssue(issues, name, kind, decimalText(value));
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

// Telephone rule: without trailing blanks, every space removed by TrocaCaractere, then
// read as a number. The text is at most 8 characters, so the string stays in its small buffer.
template <std::size_t N>
void telephone(const legacy::Text<N>& phone, std::string_view name, char* out, int width, FieldIssues& issues) {
  const std::string_view s = phone.trimmed();
  const std::string digits = TrocaCaractere(s, s.size(), " ", "");
  textNumberPicture(digits, phone.view(), name, out, width, issues);
}

// Date rule: no date gives "00/00/0000", so the column never stays blank.
void dateRule(const legacy::Date& date, char* out) {
  if (date.empty()) {
    std::memcpy(out, "00/00/0000", kDateWidth);
    return;
  }
  formatDate(date, out);
}

void asciiUpper(std::string_view text, char* out, int width) {
  copyInto(text, out, width);
  for (int i = 0; i < width; ++i)
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
}

// A line of a record whose fields can raise issues: the issues of the previous line go first.
template <class SourceFiller>
void fillRecord(std::span<const Field> layout, Line& line, FieldIssues& issues, SourceFiller&& fillSource) {
  issues.clear();
  fillLine(layout, line, fillSource);
  blankLineBreaks(layout, line, issues);
}

}  // namespace

void build070(Line& line) { fillLine(layouts::k070, line, unknownSource); }

void buildHistory(std::string_view type, const legacy::HISDOS& row, Line& line, FieldIssues& issues) {
  fillRecord(layouts::kHistory, line, issues, [&](const Field& f, char* out) {
    switch (f.source) {
      case Source::Type: copyInto(type, out, f.width); break;
      case Source::HisCODHIS: decimalPicture(row.CODHIS, 0, f.text, out, f.width, issues); break;
      case Source::HisDESCR: copyInto(row.DESCR.view(), out, f.width); break;
      default: unknownSource(f, out);
    }
  });
}

void buildAccount(std::string_view type, const legacy::PLCDOS& row, Line& line, FieldIssues& issues) {
  fillRecord(layouts::kAccount, line, issues, [&](const Field& f, char* out) {
    switch (f.source) {
      case Source::Type: copyInto(type, out, f.width); break;
      case Source::PlcCODCTA: copyInto(row.CODCTA.view(), out, f.width); break;
      case Source::PlcDESCR: copyInto(row.DESCR.view(), out, f.width); break;
      case Source::PlcCODRED: textNumberPicture(row.CODRED.view(), row.CODRED.view(), f.text, out, f.width, issues); break;
      // Leading spaces count: only the trailing ones are removed before counting.
      case Source::PlcKind: *out = row.CODCTA.trimmed().size() == 8 ? '2' : '1'; break;
      default: unknownSource(f, out);
    }
  });
}

void buildStandardEntry(std::string_view type, const legacy::LANDOS& row, Line& line, FieldIssues& issues) {
  fillRecord(layouts::kStandardEntry, line, issues, [&](const Field& f, char* out) {
    switch (f.source) {
      case Source::Type: copyInto(type, out, f.width); break;
      case Source::LanCODLP: textNumberPicture(row.CODLP.view(), row.CODLP.view(), "CODLP", out, f.width, issues); break;
      case Source::LanCODLPText: copyInto(row.CODLP.view(), out, f.width); break;
      case Source::LanCTADEB: copyInto(row.CTADEB.view(), out, f.width); break;
      case Source::LanCTACRE: copyInto(row.CTACRE.view(), out, f.width); break;
      case Source::LanCODHIS: decimalPicture(row.CODHIS, 0, f.text, out, f.width, issues); break;
      default: unknownSource(f, out);
    }
  });
}

void build500(const QueEmpresa& e, Line& line, FieldIssues& issues) {
  const bool hasCgc = !e.CGC.isBlank();
  fillRecord(layouts::k500, line, issues, [&](const Field& f, char* out) {
    switch (f.source) {
      case Source::EmpCODEMP: decimalPicture(e.CODEMP, 0, f.text, out, f.width, issues); break;
      case Source::EmpRAZAO: copyInto(e.RAZAO.view(), out, f.width); break;
      case Source::EmpENDER: copyInto(e.ENDER.view(), out, f.width); break;
      case Source::EmpBAIRR: copyInto(e.BAIRR.view(), out, f.width); break;
      case Source::EmpESTAD: asciiUpper(e.ESTAD.view(), out, f.width); break;
      case Source::EmpCIDAD: copyInto(e.CIDAD.view(), out, f.width); break;
      case Source::EmpCEP: textNumberPicture(e.CEP.view(), e.CEP.view(), f.text, out, f.width, issues); break;
      case Source::EmpDDD: textNumberPicture(e.DDD.view(), e.DDD.view(), f.text, out, f.width, issues); break;
      case Source::EmpFONE1: telephone(e.FONE1, f.text, out, f.width, issues); break;
      case Source::EmpFAX: telephone(e.FAX, f.text, out, f.width, issues); break;
      case Source::EmpDocKind: *out = hasCgc ? '1' : '2'; break;
      case Source::EmpDocNumber:
        if (hasCgc)
          textNumberPicture(e.CGC.view(), e.CGC.view(), "CGC", out, f.width, issues);
        else
          textNumberPicture(e.CPF.view(), e.CPF.view(), "CPF", out, f.width, issues);
        break;
      case Source::EmpDINIAT: dateRule(e.DINIAT, out); break;
      case Source::EmpINSEST: copyInto(e.INSEST.view(), out, f.width); break;
      case Source::EmpSOBNU: copyInto(e.SOBNU.view(), out, f.width); break;  // its first 20 characters
      case Source::EmpDTAREG: dateRule(e.DTAREG, out); break;
      case Source::EmpPLANO: *out = e.PLANO.bytes[0] == 'G' ? '1' : '2'; break;
      default: unknownSource(f, out);
    }
  });
}

void build506(const QueEmpresa& e, Line& line, FieldIssues& issues) {
  fillRecord(layouts::k506, line, issues, [&](const Field& f, char* out) {
    switch (f.source) {
      case Source::EmpCODEMP: decimalPicture(e.CODEMP, 0, f.text, out, f.width, issues); break;
      case Source::EmpREPRES: copyInto(e.REPRES.view(), out, f.width); break;
      case Source::EmpCARGO: copyInto(e.CARGO.view(), out, f.width); break;
      default: unknownSource(f, out);
    }
  });
}

static_assert(layouts::k550[6].source == Source::DiaAmount && layouts::k550[7].source == Source::DiaAmountAgain &&
              layouts::k550[6].width == layouts::k550[7].width);

void build550(const legacy::DIADOS& row, const legacy::Text<15>& lot, Line& line, FieldIssues& issues) {
  const char* amount = nullptr;
  fillRecord(layouts::k550, line, issues, [&](const Field& f, char* out) {
    switch (f.source) {
      case Source::DiaDTALAN: formatDate(row.DTALAN, out); break;  // no date: 10 spaces, not 00/00/0000
      case Source::DiaCTADEB: copyInto(row.CTADEB.view(), out, f.width); break;
      case Source::DiaCTACRE: copyInto(row.CTACRE.view(), out, f.width); break;
      case Source::DiaCODHIS: decimalPicture(row.CODHIS, 0, f.text, out, f.width, issues); break;
      case Source::DiaLot: copyInto(lot.view(), out, f.width); break;
      // The hundredths exactly from the decimal value, never through a floating-point product.
      case Source::DiaAmount:
        decimalPicture(row.VALOR, 2, f.text, out, f.width, issues);
        amount = out;
        break;
      // The second amount repeats the first's text, so it can never differ nor warn twice.
      case Source::DiaAmountAgain:
        if (amount != nullptr)
          std::memcpy(out, amount, static_cast<std::size_t>(f.width));
        else
          unknownSource(f, out);
        break;
      case Source::DiaDOCUM: copyInto(row.DOCUM.view(), out, f.width); break;
      case Source::DiaCOMPLE: copyInto(row.COMPLE.view(), out, f.width); break;
      default: unknownSource(f, out);
    }
  });
}

}  // namespace generator
