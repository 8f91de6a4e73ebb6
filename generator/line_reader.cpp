#include "generator/line_reader.h"

#include <cstring>

#include "generator/formats.h"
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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

int twoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// DD/MM/YYYY of a real calendar date (year 1 to 9999).
bool parseDate(std::string_view t, legacy::Date& date) {
  if (t.size() != kDateWidth || t[2] != '/' || t[5] != '/') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!isDigit(t[i])) return false;
  const int day = twoDigits(t.data()), month = twoDigits(t.data() + 3);
  const int year = twoDigits(t.data() + 6) * 100 + twoDigits(t.data() + 8);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  date = legacy::Date{year, month, day};
  return true;
}

// Whether a field holds an amount in hundredths, itself or as the repetition of one.
bool holdsHundredths(std::span<const Field> layout, const Field& f) {
  if (f.rule.kind == RuleKind::Hundredths) return true;
  if (f.rule.kind != RuleKind::SameAs) return false;
  const Field* repeated = layouts::fieldAt(layout, f.rule.sameAs);
  return repeated != nullptr && repeated->rule.kind == RuleKind::Hundredths;
}

// A shown text: Windows-1252 as UTF-8, line breaks made visible, cut to 40 characters.
std::string shown(std::string_view text) {
  constexpr std::size_t kShown = 40;
  const bool cut = text.size() > kShown;
  std::string bytes;
  for (char c : text.substr(0, kShown)) {
    if (c == '\r') bytes += "\\r";
    else if (c == '\n') bytes += "\\n";
    else bytes += c;
  }
  std::string r(1, '"');
  r += legacy::windows1252ToUtf8(bytes);
  r += cut ? "...\"" : "\"";
  return r;
}

std::string columnsOf(const Field& f) {
  std::string r = f.width == 1 ? "coluna " : "colunas ";
  r += countText(f.first);
  if (f.width > 1) r.append("-").append(countText(f.last()));
  return r;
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

void readLine(std::string_view text, std::uint64_t number, bool crLf, ReadLine& out) {
  out.number_ = number;
  out.text_ = text;
  out.length_ = text.size();
  out.problems_.clear();
  out.fieldCount_ = 0;
  out.typeKnown_ = text.size() >= 3 && recordTypeOf(text.substr(0, 3), out.type_);

  if (!crLf) out.addProblem(LineFault::LineEnd, nullptr, static_cast<int>(text.size()) + 1, {});
  if (const std::size_t cr = text.find('\r'); cr != std::string_view::npos)
    out.addProblem(LineFault::LineEnd, nullptr, static_cast<int>(cr) + 1, text.substr(cr, 1));
  if (text.size() != static_cast<std::size_t>(kLineWidth)) out.addProblem(LineFault::Width, nullptr, 0, text);
  if (!out.typeKnown_) out.addProblem(LineFault::UnknownType, nullptr, 1, text.substr(0, 3));
  if (text.size() != static_cast<std::size_t>(kLineWidth) || !out.typeKnown_) return;

  const std::span<const Field> layout = layouts::layoutOf(out.type_);
  for (const Field& f : layout) {
    ReadField& r = out.fields_[out.fieldCount_++];
    r = ReadField{};
    r.layout = &f;
    r.text = text.substr(static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(f.width));
    const auto fault = [&](LineFault kind, std::size_t at) {
      r.valid = false;
      r.number = 0;
      r.date = {};
      out.addProblem(kind, &f, f.first + static_cast<int>(at), r.text);
    };

    if (f.fill != Fill::Source) {
      if (const std::size_t at = fixedDifference(f, r.text); at != std::string_view::npos) fault(LineFault::FixedText, at);
      continue;
    }
    if (f.picture == Picture::x) {
      r.kind = ValueKind::Text;
    } else if (f.picture == Picture::d06b) {
      r.kind = ValueKind::Date;
      if ((f.rule.kind == RuleKind::Date && r.text == "          ") ||
          (f.rule.kind == RuleKind::DateOrZeros && r.text == "00/00/0000")) {
        r.kind = ValueKind::NoDate;
      } else if (!parseDate(r.text, r.date)) {
        fault(LineFault::ImpossibleDate, 0);
      }
    } else {
      const bool amount = holdsHundredths(layout, f);
      r.kind = amount ? ValueKind::Hundredths : ValueKind::Integer;
      // The builders show a negative amount as '-' and the magnitude; codes have no sign.
      const bool negative = amount && r.text[0] == '-';
      std::int64_t value = 0;
      std::size_t bad = std::string_view::npos;
      for (std::size_t i = negative ? 1 : 0; i < r.text.size(); ++i) {
        if (!isDigit(r.text[i])) {
          bad = i;
          break;
        }
        value = value * 10 + (r.text[i] - '0');  // 14 digits at the most: no overflow
      }
      if (bad != std::string_view::npos || (negative && r.text.size() == 1)) {
        fault(LineFault::NotDigit, bad == std::string_view::npos ? 0 : bad);
        continue;
      }
      r.number = negative ? -value : value;
      if (f.rule.kind == RuleKind::SameAs) {
        const std::string_view first =
            text.substr(static_cast<std::size_t>(f.rule.sameAs - 1), static_cast<std::size_t>(f.width));
        if (first != r.text) fault(LineFault::AmountsDiffer, 0);
      }
    }
  }
}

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
  const Field& f = *p.field;
  const std::string where = line + ", " + columnsOf(f) + (f.fill == Fill::Source ? " (" + std::string(f.text) + ")" : "") + ": ";
  switch (p.fault) {
    case LineFault::NotDigit:
      return where + shown(p.found) + " contém caractere que não é dígito na coluna " + countText(p.column) + ".";
    case LineFault::ImpossibleDate:
      return where + shown(p.found) + " não é uma data válida.";
    case LineFault::AmountsDiffer:
      return where + shown(p.found) + " difere do valor das colunas " + countText(f.rule.sameAs) + "-" +
             countText(f.rule.sameAs + f.width - 1) + ".";
    case LineFault::FixedText:
      return where + shown(p.found.substr(static_cast<std::size_t>(p.column - f.first))) + " na coluna " +
             countText(p.column) + ", onde o leiaute tem " +
             (f.fill == Fill::Spaces ? std::string("espaços") : f.fill == Fill::Zeros ? std::string("zeros") : shown(f.text)) + ".";
    default:
      return where;
  }
}

LineReader::LineReader(legacy::ReadFile& file, std::size_t bufferSize)
    : file_(file), buffer_(std::max<std::size_t>(bufferSize, 4 * (kLineWidth + 2))) {}

bool LineReader::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::int64_t n = file_.readAt(offset_, buffer_.data() + end_, buffer_.size() - end_);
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
      readLine(text, lines_, crLf, line);
    } else {
      readLine(head_, lines_, crLf, line);
      line.length_ = skipped + text.size();
      for (LineProblem& p : line.problems_)
        if (p.fault == LineFault::Width) p.length = line.length_;
    }
    if (line.typeKnown() && line.type() == RecordType::k500) {
      if (const ReadField* code = line.field("CODEMP"); code != nullptr && code->valid) company_ = code->number;
    }
    line.company_ = company_;
    return true;
  }
}

}  // namespace generator
