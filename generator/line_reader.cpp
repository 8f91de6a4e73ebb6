#include "generator/line_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "generator/formats.h"
#include "generator/money.h"
#include "legacy/codepage.h"

namespace generator {
namespace {

using layouts::Field;
using layouts::Fill;
using layouts::Picture;
using layouts::RuleKind;

// Lines of spaces and of zeros, to hold a fixed field against with one compare.
struct FixedRuns {
  std::array<char, kLineWidth> spaces;
  std::array<char, kLineWidth> zeros;
  FixedRuns() {
    spaces.fill(' ');
    zeros.fill('0');
  }
};
const FixedRuns& fixedRuns() {
  static const FixedRuns runs;
  return runs;
}

// The position of the first character of a fixed field that differs from the layout, or npos.
std::size_t fixedDifference(const Field& f, std::string_view text) {
  const char* expected = nullptr;
  if (f.fill == Fill::Spaces) expected = fixedRuns().spaces.data();
  if (f.fill == Fill::Zeros) expected = fixedRuns().zeros.data();
  if (expected != nullptr) {
    if (std::memcmp(text.data(), expected, text.size()) == 0) return std::string_view::npos;
    std::size_t i = 0;
    while (text[i] == expected[i]) ++i;
    return i;
  }
  const std::size_t n = f.text.size();
  for (std::size_t at = 0; at < text.size(); at += n) {
    if (std::memcmp(text.data() + at, f.text.data(), n) == 0) continue;
    std::size_t i = 0;
    while (text[at + i] == f.text[i]) ++i;
    return at + i;
  }
  return std::string_view::npos;
}

// A shown text: Windows-1252 as UTF-8, line breaks and control characters made visible, cut to 40
// characters.
std::string shown(std::string_view text) {
  constexpr std::size_t kShown = 40;
  const bool cut = text.size() > kShown;
  std::string bytes;
  for (char c : text.substr(0, kShown)) {
    if (c == '\r') bytes += "\\r";
    else if (c == '\n') bytes += "\\n";
    else bytes += c;
  }
  // Escaped as the log is: a NUL never ends the sentence, an ESC never reaches a terminal.
  std::string r(1, '"');
  r += legacy::visibleText(legacy::windows1252ToUtf8(bytes));
  r += cut ? "...\"" : "\"";
  return r;
}

std::string moneyOrShown(std::string_view columns) {
  const std::optional<std::string> money = moneyOfColumns(columns);
  return money ? *money : shown(columns);
}

std::string columnsOf(const Field& f) {
  std::string r = f.width == 1 ? "coluna " : "colunas ";
  r += countText(f.first);
  if (f.width > 1) r.append("-").append(countText(f.last()));
  return r;
}

// Whether a number field may hold a sign: a number column's value may be negative, a text read as
// a number, a one-digit code or the record type never is.
bool canBeNegative(std::span<const Field> layout, const Field& f) {
  return f.rule.kind == RuleKind::Number || holdsHundredths(layout, f);
}

// What the rules of a layout's field say about reading it, worked out once: every field of every
// line is read by it.
struct FieldPlan {
  bool amount = false;        // it holds hundredths, itself or as the repetition of one
  bool signable = false;      // its value may carry a sign
  std::size_t sameAs = 0;     // a repetition: the index of the field it repeats
};
using LayoutPlan = std::array<FieldPlan, kMaxFields>;

const LayoutPlan& planOf(RecordType type) {
  static const std::array<LayoutPlan, kRecordTypes.size()> plans = [] {
    std::array<LayoutPlan, kRecordTypes.size()> all{};
    for (std::size_t t = 0; t < kRecordTypes.size(); ++t) {
      const std::span<const Field> layout = layouts::layoutOf(kRecordTypes[t]);
      for (std::size_t i = 0; i < layout.size(); ++i) {
        const Field& f = layout[i];
        FieldPlan& plan = all[t][i];
        plan.amount = holdsHundredths(layout, f);
        plan.signable = canBeNegative(layout, f);
        if (f.rule.kind == RuleKind::SameAs)
          plan.sameAs = static_cast<std::size_t>(layouts::fieldAt(layout, f.rule.sameAs) - layout.data());
      }
    }
    return all;
  }();
  // From the end: the 550 lines, nearly all of a file, come first.
  for (std::size_t t = kRecordTypes.size(); t-- > 1;)
    if (kRecordTypes[t] == type) return plans[t];
  return plans[0];
}

}  // namespace

void ReadLine::addProblem(LineFault fault, const layouts::Field* field, int column, std::string_view found) {
  problems_.push_back(LineProblem{number_, fault, field, column, found, length_});
}

const ReadField* ReadLine::field(std::string_view name) const {
  for (const ReadField& f : fields())
    if (f.layout->fill == Fill::Source && f.layout->text == name) return &f;
  return nullptr;
}

const ReadField* ReadLine::fieldAt(int column) const {
  for (const ReadField& f : fields())
    if (column >= f.first() && column <= f.last()) return &f;
  return nullptr;
}

void readLine(std::string_view text, std::uint64_t number, bool crLf, ReadLine& out, LineScrutiny scrutiny) {
  const bool whole = scrutiny == LineScrutiny::Whole;
  out.number_ = number;
  out.text_ = text;
  out.length_ = text.size();
  out.problems_.clear();
  out.losses_.clear();
  out.fieldCount_ = 0;
  out.companyLine_ = 0;
  out.companyCodeSize_ = 0;
  out.company_ = -1;
  out.known_ = false;
  out.typeKnown_ = text.size() >= 3 && recordTypeOf(text.substr(0, 3), out.type_);

  if (!crLf) out.addProblem(LineFault::LineEnd, nullptr, static_cast<int>(text.size()) + 1, {});
  if (const std::size_t cr = whole ? text.find('\r') : std::string_view::npos; cr != std::string_view::npos)
    out.addProblem(LineFault::LineEnd, nullptr, static_cast<int>(cr) + 1, text.substr(cr, 1));
  if (text.size() != static_cast<std::size_t>(kLineWidth)) out.addProblem(LineFault::Width, nullptr, 0, text);
  if (!out.typeKnown_) out.addProblem(LineFault::UnknownType, nullptr, 1, text.substr(0, 3));
  if (text.size() != static_cast<std::size_t>(kLineWidth) || !out.typeKnown_) return;

  const std::span<const Field> layout = layouts::layoutOf(out.type_);
  const LayoutPlan& plans = planOf(out.type_);
  for (std::size_t index = 0; index < layout.size(); ++index) {
    const Field& f = layout[index];
    const FieldPlan& plan = plans[index];
    // Set member by member: a whole new ReadField copied over the slot costs a stalled load.
    ReadField& r = out.fields_[out.fieldCount_++];
    r.layout = &f;
    // The line is as wide as every layout: no field passes its end.
    r.text = std::string_view(text.data() + (f.first - 1), static_cast<std::size_t>(f.width));
    r.kind = ValueKind::Fixed;
    r.number = 0;
    r.date = {};
    r.valid = true;
    r.mark = FormatProblem::None;
    const auto fault = [&](LineFault kind, std::size_t at) {
      r.valid = false;
      r.number = 0;
      r.date = {};
      r.mark = FormatProblem::None;
      out.addProblem(kind, &f, f.first + static_cast<int>(at), r.text);
    };

    if (f.fill != Fill::Source) {
      if (!whole) continue;
      if (const std::size_t at = fixedDifference(f, r.text); at != std::string_view::npos) fault(LineFault::FixedText, at);
      continue;
    }
    if (f.picture == Picture::x) {
      r.kind = ValueKind::Text;
      if (!whole) continue;
      if (f.rule.kind == RuleKind::Lot) {
        if (const std::size_t at = lotFault(r.text); at != std::string_view::npos) fault(LineFault::LotText, at);
        continue;
      }
      if (const std::size_t at = copyFillFault(r.text, f.rule.textSize); at != std::string_view::npos) {
        fault(LineFault::TextFill, at);
      } else if (f.rule.kind == RuleKind::Upper) {
        if (const std::size_t lower = lowerCaseAt(r.text); lower != std::string_view::npos) fault(LineFault::LowerCase, lower);
      }
      continue;
    }
    if (f.picture == Picture::d06b) {
      const std::string_view noDate = f.rule.kind == RuleKind::DateOrZeros ? kNoDateZeros : kNoDateBlanks;
      switch (readDate(r.text, noDate, r.date)) {
        case DateRead::Date: r.kind = ValueKind::Date; break;
        case DateRead::NoDate: r.kind = ValueKind::NoDate; break;
        case DateRead::NotWritten:
          r.kind = ValueKind::Date;
          fault(LineFault::ImpossibleDate, 0);
          break;
      }
      continue;
    }
    r.kind = plan.amount ? ValueKind::Hundredths : ValueKind::Integer;
    if (f.rule.kind == RuleKind::RecordType) {
      r.number = static_cast<int>(out.type_);  // the columns the type was recognised by
      continue;
    }
    if (f.rule.kind == RuleKind::SameAs) {
      // The repetition of an earlier field: the same text, so the same value and mark.
      const ReadField* repeated = &out.fields_[plan.sameAs];
      if (repeated->text != r.text) {
        fault(LineFault::AmountsDiffer, 0);
      } else {
        r.valid = repeated->valid;
        r.number = repeated->number;
        r.mark = repeated->mark;
      }
      if (repeated->valid || repeated->mark != FormatProblem::None || repeated->text != r.text) continue;
      // The first is invalid and this one says the same: fall through to name its own fault too.
    }
    const bool signable = plan.signable;
    const PictureRead p = readZeroPadded(r.text, signable);
    if (!p.written) {
      const bool signedZero =
          signable && r.text.size() > 1 && r.text[0] == '-' && r.text.find_first_not_of('0', 1) == std::string_view::npos;
      fault(signedZero ? LineFault::NegativeZero : LineFault::NotDigit, p.at);
      continue;
    }
    if (f.rule.kind == RuleKind::Digit) {
      // A code of one digit is always one of its rule's values: never a sign nor an overflow.
      const int digit = p.mark == FormatProblem::None ? static_cast<int>(p.value.magnitude) : -1;
      if (digit < f.rule.digitMin || digit > f.rule.digitMax) {
        fault(p.mark == FormatProblem::None ? LineFault::Domain : LineFault::NotDigit, 0);
        continue;
      }
      if (f.rule.agrees != nullptr && !f.rule.agrees(text, digit)) {
        fault(LineFault::Disagrees, 0);
        continue;
      }
    }
    r.mark = p.mark;
    if (p.mark == FormatProblem::Overflow) {
      r.valid = false;
    } else {
      // 14 digits at the most in any picture of the file: no overflow.
      const auto m = static_cast<std::int64_t>(p.value.magnitude);
      r.number = p.value.negative ? -m : m;
    }
    if (f.rule.kind == RuleKind::SameAs) continue;  // the first amount's loss is the one loss of the two
    if (p.mark != FormatProblem::None) out.losses_.push_back(LineLoss{number, &f, p.mark, r.text});
  }
}

namespace {

std::string digitValues(const layouts::Rule& rule) {
  std::string r;
  for (int d = rule.digitMin; d <= rule.digitMax; ++d) {
    if (d > rule.digitMin) r += d == rule.digitMax ? " ou " : ", ";
    r += countText(d);
  }
  return r;
}

std::string codeText(const std::array<char, 5>& code) { return shown(std::string_view(code.data(), code.size())); }

// The sentences of the file's order, which name no field.
std::string describeOrder(const LineProblem& p, const std::string& line) {
  const std::string type = std::string(p.found);
  const std::string at500 = " do registro 500 da linha " + countText(static_cast<std::int64_t>(p.otherLine));
  switch (p.fault) {
    case LineFault::NotFirst070: return line + ": a primeira linha do arquivo deveria ser o registro 070.";
    case LineFault::Another070: return line + ": registro 070 repetido; só a primeira linha do arquivo é 070.";
    case LineFault::OutOfOrder:
      return line + ": registro " + type + " depois de um registro " + std::string(typeCode(p.after)) +
             "; a geração grava 070, 080, 090 e 100, e por empresa 500, 506, 520, 530, 540 e 550, nessa ordem.";
    case LineFault::BeforeCompany: return line + ": registro " + type + " antes de qualquer registro 500.";
    case LineFault::CompanyOrder:
      if (p.found == std::string_view(p.otherCode.data(), p.otherCode.size()))
        return line + ": empresa " + shown(p.found) + " repetida (a da linha " +
               countText(static_cast<std::int64_t>(p.otherLine)) + "); a geração grava cada código de empresa uma vez.";
      return line + ": empresa " + shown(p.found) + " depois da empresa " + codeText(p.otherCode) + " (linha " +
             countText(static_cast<std::int64_t>(p.otherLine)) +
             "); a geração grava as empresas em ordem crescente de código.";
    case LineFault::OtherCompany:
      return line + ", colunas 4-8 (CODEMP): " + shown(p.found) + " difere do código " + codeText(p.otherCode) + at500 + ".";
    case LineFault::GeneralPlan:
      return line + ": registro " + type + " de uma empresa de plano geral (coluna 586" + at500 +
             " é 1); a geração só grava 520, 530 e 540 para as demais empresas.";
    default: return line + ".";
  }
}

std::string fieldWhere(const std::string& line, const Field& f) {
  return line + ", " + columnsOf(f) + (f.fill == Fill::Source ? " (" + std::string(f.text) + ")" : "") + ": ";
}

}  // namespace

std::string describeProblem(const LineProblem& p) {
  const std::string line = std::string("Linha ").append(countText(static_cast<std::int64_t>(p.line)));
  switch (p.fault) {
    case LineFault::Width:
      return line + ": " + countText(static_cast<std::int64_t>(p.length)) + " caracteres antes do fim de linha, em vez de " +
             countText(kLineWidth) + ".";
    case LineFault::LineEnd:
      if (!p.found.empty()) return line + ", coluna " + countText(p.column) + ": CR no meio da linha.";
      return line + ": não termina com CR LF.";
    case LineFault::UnknownType:
      return line + ": tipo de registro " + shown(p.found) + " desconhecido.";
    default:
      break;
  }
  if (p.field == nullptr) return describeOrder(p, line);
  const Field& f = *p.field;
  const std::string where = fieldWhere(line, f);
  const std::string column = countText(p.column);
  const auto fromColumn = [&] { return shown(p.found.substr(static_cast<std::size_t>(p.column - f.first))); };
  switch (p.fault) {
    case LineFault::NotDigit:
      return where + shown(p.found) + " contém caractere que não é dígito na coluna " + column + ".";
    case LineFault::ImpossibleDate:
      return where + shown(p.found) + " não é uma data válida.";
    case LineFault::AmountsDiffer:
      // The repetition of an amount: money, as the accountant reads it, when it is one.
      return where + moneyOrShown(p.found) + " difere do valor das colunas " + countText(f.rule.sameAs) + "-" +
             countText(f.rule.sameAs + f.width - 1) + ".";
    case LineFault::FixedText:
      return where + fromColumn() + " na coluna " + column + ", onde o leiaute tem " +
             (f.fill == Fill::Spaces ? std::string("espaços") : f.fill == Fill::Zeros ? std::string("zeros") : shown(f.text)) + ".";
    case LineFault::NegativeZero:
      return where + shown(p.found) + " é zero com sinal; a geração grava o zero sem sinal.";
    case LineFault::Domain:
      return where + shown(p.found) + " não é um valor do campo (" + digitValues(f.rule) + ").";
    case LineFault::Disagrees:
      return where + shown(p.found) + " não condiz com " + std::string(f.rule.agreesWith) + ".";
    case LineFault::TextFill:
      return where + fromColumn() + " na coluna " + column + ", depois dos " +
             countText(static_cast<std::int64_t>(f.rule.textSize)) +
             " caracteres do campo da tabela, onde a geração grava espaços.";
    case LineFault::LowerCase:
      return where + shown(p.found) + " tem letra minúscula na coluna " + column +
             "; a geração grava este campo em maiúsculas.";
    case LineFault::LotText:
      return where + shown(p.found) +
             " não é um lote como a geração grava (o número em dígitos, sem zeros à esquerda, alinhado à esquerda, "
             "ou só espaços).";
    default:
      return where;
  }
}

std::string describeLoss(const LineLoss& loss) {
  const std::string where =
      fieldWhere(std::string("Linha ").append(countText(static_cast<std::int64_t>(loss.line))), *loss.field);
  if (loss.mark == FormatProblem::Overflow)
    return where + shown(loss.found) + ": valor que não cabe na coluna, gravado como \"#\" (perda).";
  return where + shown(loss.found) + ": valor negativo, gravado com o sinal \"-\" (perda).";
}

LineReader::LineReader(legacy::ReadFile& file, std::size_t bufferSize, KnownLines* known, ReadStart start)
    : file_(file),
      buffer_(std::max<std::size_t>(bufferSize, 4 * (kLineWidth + 2))),
      offset_(start.offset),
      lines_(start.linesBefore),
      known_(known) {}

void LineReader::stopAt(std::uint64_t offset) {
  stop_ = offset;
  if (!failed_) atEnd_ = false;
}

bool LineReader::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::uint64_t allowed = stop_ > offset_ ? stop_ - offset_ : 0;
  if (allowed == 0) {
    atEnd_ = true;
    return false;
  }
  const std::int64_t n =
      file_.readSome(offset_, buffer_.data() + end_, static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, allowed)));
  if (n < 0) {
    failed_ = true;
    atEnd_ = true;
    return false;
  }
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  offset_ += static_cast<std::uint64_t>(n);
  return true;
}

bool LineReader::next(ReadLine& line) {
  std::uint64_t skipped = 0;  // bytes of an overlong line dropped from the buffer so far
  for (;;) {
    const char* const from = buffer_.data() + begin_;
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
    std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - from) : end_ - begin_;
    if (lf == nullptr && !atEnd_) {
      if (end_ - begin_ == buffer_.size()) {
        // A line longer than the buffer: keep its start (longer than any line may be) and count the rest.
        if (skipped == 0) head_.assign(from, kLineWidth + 1);
        skipped += end_ - begin_;
        begin_ = end_ = 0;
      }
      fill();
      if (failed_) return false;
      continue;
    }
    if (lf == nullptr && length == 0 && skipped == 0) return false;  // the end of the file
    const bool crLf = lf != nullptr && length > 0 && from[length - 1] == '\r';
    std::string_view text(from, length);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    begin_ += length + (lf != nullptr ? 1 : 0);
    ++lines_;
    if (skipped == 0) {
      const bool known = known_ != nullptr && known_->known(text, lines_);
      readLine(text, lines_, crLf, line, known ? LineScrutiny::ValuesOnly : LineScrutiny::Whole);
      line.known_ = known;
    } else {
      // Longer than any line: never one the tables give.
      if (known_ != nullptr) known_->known(head_, lines_);
      readLine(head_, lines_, crLf, line);
      line.known_ = false;
      line.length_ = skipped + text.size();
      for (LineProblem& p : line.problems_)
        if (p.fault == LineFault::Width) p.length = line.length_;
    }
    checkOrder(line);
    return true;
  }
}

namespace {

// The place of each record type in the file: the general records once, then per company.
int rankOf(RecordType t) {
  switch (t) {
    case RecordType::k070: return 0;
    case RecordType::k080: return 1;
    case RecordType::k090: return 2;
    case RecordType::k100: return 3;
    case RecordType::k500: return 4;
    case RecordType::k506: return 5;
    case RecordType::k520: return 6;
    case RecordType::k530: return 7;
    case RecordType::k540: return 8;
    case RecordType::k550: return 9;
  }
  return 0;
}

}  // namespace

void LineReader::checkOrder(ReadLine& line) {
  const auto problem = [&](LineFault fault, int column, std::string_view found) {
    line.addProblem(fault, nullptr, column, found);
    return &line.problems_.back();
  };
  const std::string_view text = line.text();
  if (line.number() == 1 && !(line.typeKnown() && line.type() == RecordType::k070))
    problem(LineFault::NotFirst070, 1, text.substr(0, 3));
  if (line.typeKnown()) {
    const RecordType type = line.type();
    const int rank = rankOf(type);
    const std::string_view typeText = text.substr(0, 3);
    const std::string_view code = text.size() >= 8 ? text.substr(3, 5) : std::string_view{};
    if (type == RecordType::k070) {
      if (line.number() > 1) problem(LineFault::Another070, 1, typeText);
    } else if (type == RecordType::k500) {
      const ReadField* f = line.field("CODEMP");
      const bool known = f != nullptr && f->valid;
      const bool overflow = f != nullptr && f->mark == FormatProblem::Overflow;
      // The run writes each code once (a later row of a code is left out), in ascending order.
      if (known && (codeOrder_ == CodeOrder::HighOverflow || (codeOrder_ == CodeOrder::Known && f->number <= lastCode_))) {
        LineProblem* p = problem(LineFault::CompanyOrder, 4, code);
        p->otherLine = lastCodeLine_;
        p->otherCode = lastCodeText_;
      }
      // A "#####" is a code below -9999 or above 99999; after a code with a value, only the latter.
      if (known || (overflow && codeOrder_ != CodeOrder::None)) {
        codeOrder_ = known ? CodeOrder::Known : CodeOrder::HighOverflow;
        lastCode_ = known ? f->number : lastCode_;
        lastCodeLine_ = line.number();
        std::copy(code.begin(), code.end(), lastCodeText_.begin());
      }
      companyLine_ = line.number();
      companyCodeSize_ = code.size();
      std::copy(code.begin(), code.end(), companyCode_.begin());
      company_ = known ? f->number : -1;
      const ReadField* plan = line.field("PLANO");
      generalPlan_ = plan != nullptr && plan->valid && plan->number == 1;
    } else if (rank > rankOf(RecordType::k500) && companyLine_ == 0) {
      problem(LineFault::BeforeCompany, 1, typeText);
    } else if (rank < rank_ || (type == RecordType::k506 && rank_ != rankOf(RecordType::k500))) {
      // A 506 only right after its 500: one per company at the most.
      problem(LineFault::OutOfOrder, 1, typeText)->after = lastType_;
    } else if (type == RecordType::k506 && !line.fields().empty() && companyCodeSize_ == code.size() &&
               !std::equal(code.begin(), code.end(), companyCode_.begin())) {
      LineProblem* p = problem(LineFault::OtherCompany, 4, code);
      p->otherLine = companyLine_;
      p->otherCode = companyCode_;
    } else if (generalPlan_ && rank >= rankOf(RecordType::k520) && rank <= rankOf(RecordType::k540)) {
      problem(LineFault::GeneralPlan, 1, typeText)->otherLine = companyLine_;
    }
    rank_ = rank;
    lastType_ = type;
  }
  line.companyLine_ = companyLine_;
  line.companyCode_ = companyCode_;
  line.companyCodeSize_ = companyCodeSize_;
  line.company_ = company_;
}

}  // namespace generator
