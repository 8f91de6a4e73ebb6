// Fuzzes the field formats, the line builders and the line reader: rows decoded from fuzzed column
// bytes go straight into every builder. Every line must start with its type code and hold no CR
// or LF that the row's texts did not bring; every picture must write exactly its width with only
// the characters it may use, and give back the value it was handed when nothing went wrong. Every
// built line reads back valid when the builder raised no issue, and each field without an issue
// reads back as the value its rule took from the row. Fuzzed bytes read as a line or as a file
// must give problems within the line and one line per line end.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "generator/company.h"
#include "generator/formats.h"
#include "generator/layouts.h"
#include "generator/line_reader.h"
#include "generator/records.h"
#include "generator/troca_caractere.h"
#include "legacy/tables.h"
#include "legacy/values.h"
#include "tests/support/fake_io.h"

namespace {

using generator::FieldIssues;
using generator::Line;
using generator::RecordType;
using legacy::UInt128;

// A builder starts from a line filled with this byte: a column it leaves unwritten shows it.
constexpr char kUnwritten = '\x01';

long occurrences(std::string_view s, char c) { return std::count(s.begin(), s.end(), c); }

// Fills the fields of one row the way the table reader would: texts as raw bytes, numbers and
// dates parsed from raw column bytes. Keeps the bytes of the texts.
class RowFiller {
 public:
  RowFiller(FuzzedDataProvider& in, const legacy::TableDecl& decl) : in_(in), decl_(decl) {}
  std::string texts;

  template <std::size_t N>
  void operator()(legacy::Text<N>& t) {
    next();
    const std::string bytes = in_.ConsumeBytesAsString(N);
    t = legacy::Text<N>(bytes);
    texts += t.view();
  }
  void operator()(legacy::Decimal& d) {
    const int declared = next();
    // A file's column may be wider than declared; the reader parses it whole.
    const std::size_t width = in_.ConsumeBool() ? static_cast<std::size_t>(declared) : in_.ConsumeIntegralInRange<std::size_t>(1, 40);
    if (!legacy::parseNumberColumn(in_.ConsumeBytesAsString(width), d)) FUZZ_CHECK(d.isZero());
  }
  void operator()(legacy::Date& d) {
    next();
    if (!legacy::parseDateColumn(in_.ConsumeBytesAsString(8), d)) FUZZ_CHECK(d.empty());
  }

 private:
  int next() {
    FUZZ_CHECK(index_ < decl_.columnCount);
    return decl_.columns[index_++].width;
  }
  FuzzedDataProvider& in_;
  const legacy::TableDecl& decl_;
  std::size_t index_ = 0;
};

template <class Rec>
Rec fuzzedRow(FuzzedDataProvider& in, std::string& texts) {
  Rec row{};
  RowFiller filler(in, Rec::kDecl);
  row.fields([&filler](auto& field) { filler(field); });
  texts = filler.texts;
  return row;
}

// texts: every text byte the row held. A CR, an LF or an unwritten column in the line must
// come from there, or the file would get a broken or short line.
void checkLine(const Line& line, std::string_view type, std::string_view texts, const FieldIssues& issues) {
  const std::string_view text = generator::lineView(line);
  FUZZ_CHECK(text.size() == 1200);
  FUZZ_CHECK(text.substr(0, 3) == type);
  for (char c : {'\r', '\n', kUnwritten}) FUZZ_CHECK(occurrences(text, c) <= occurrences(texts, c));
  for (const generator::FieldIssue& issue : issues) FUZZ_CHECK(!issue.field.empty());
}

std::string copied(std::string_view text, int width) {
  std::string out(static_cast<std::size_t>(width), ' ');
  generator::copyInto(text, out.data(), width);
  return out;
}

std::int64_t signedValue(const legacy::WholeNumber& w) {
  const auto m = static_cast<std::int64_t>(w.magnitude);
  return w.negative ? -m : m;
}

// Reads a built line back. `row` is what the layout's rules read (the company entry for 500/506).
void checkReadBack(const Line& line, RecordType type, const void* row, const generator::JournalLot* lot,
                   const FieldIssues& issues) {
  using generator::layouts::Field;
  using generator::layouts::Fill;
  using generator::layouts::RuleKind;
  generator::ReadLine read;
  generator::readLine(generator::lineView(line), 1, true, read);
  FUZZ_CHECK(read.typeKnown() && read.type() == type);
  if (issues.empty()) FUZZ_CHECK(read.valid());
  const auto layout = generator::layouts::layoutOf(type);
  FUZZ_CHECK(read.fields().size() == layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Field& f = layout[i];
    const generator::ReadField& got = read.fields()[i];
    FUZZ_CHECK(got.layout == &f);
    if (f.fill != Fill::Source) {
      FUZZ_CHECK(got.valid);
      continue;
    }
    std::string_view issueName = f.text;
    if (f.rule.kind == RuleKind::TextNumber && !f.rule.text(row).name.empty()) issueName = f.rule.text(row).name;
    bool negativeOnly = false, otherIssue = false;
    for (const generator::FieldIssue& issue : issues) {
      if (issue.field != issueName) continue;
      (issue.kind == generator::FieldIssue::Kind::Negative ? negativeOnly : otherIssue) = true;
    }
    const bool amount = f.rule.kind == RuleKind::Hundredths || f.rule.kind == RuleKind::SameAs;
    // A field the builder warned about shows what the warning said, not the value; only an
    // amount's sign is a value the importer reads.
    if (otherIssue || (negativeOnly && !amount)) continue;
    FUZZ_CHECK(got.valid);
    switch (f.rule.kind) {
      case RuleKind::None: FUZZ_CHECK(false); break;
      case RuleKind::RecordType: FUZZ_CHECK(got.number == static_cast<int>(type)); break;
      case RuleKind::Copy: FUZZ_CHECK(got.text == copied(f.rule.text(row).text, f.width)); break;
      case RuleKind::Upper: {
        std::string upper = copied(f.rule.text(row).text, f.width);
        for (char& c : upper)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        FUZZ_CHECK(got.text == upper);
        break;
      }
      case RuleKind::Number: FUZZ_CHECK(got.number == signedValue(f.rule.number(row).rounded(0))); break;
      case RuleKind::Hundredths: FUZZ_CHECK(got.number == signedValue(f.rule.number(row).rounded(2))); break;
      case RuleKind::TextNumber:
        FUZZ_CHECK(got.number == signedValue(generator::textAsNumber(f.rule.text(row).text).value));
        break;
      case RuleKind::Telephone: {
        std::string_view phone = f.rule.text(row).text;
        while (!phone.empty() && phone.back() == ' ') phone.remove_suffix(1);
        const std::string digits = generator::TrocaCaractere(phone, phone.size(), " ", "");
        FUZZ_CHECK(got.number == signedValue(generator::textAsNumber(digits).value));
        break;
      }
      case RuleKind::Date:
      case RuleKind::DateOrZeros: {
        const legacy::Date& d = f.rule.date(row);
        FUZZ_CHECK(got.kind == (d.empty() ? generator::ValueKind::NoDate : generator::ValueKind::Date));
        if (!d.empty()) FUZZ_CHECK(got.date == d);
        break;
      }
      case RuleKind::Digit: FUZZ_CHECK(got.number == f.rule.digit(row)); break;
      case RuleKind::Lot: FUZZ_CHECK(lot != nullptr && got.text == lot->text().view()); break;
      case RuleKind::SameAs: FUZZ_CHECK(got.number == read.fieldAt(f.rule.sameAs)->number); break;
    }
  }
}

template <class Rec, class Build>
void buildFrom(FuzzedDataProvider& in, RecordType type, Build build) {
  std::string texts;
  const Rec row = fuzzedRow<Rec>(in, texts);
  Line line;
  line.fill(kUnwritten);
  FieldIssues issues;
  build(row, line, issues);
  checkLine(line, generator::typeCode(type), texts, issues);
  checkReadBack(line, type, &row, nullptr, issues);
}

// Any 1200 bytes behind a record type: the reader names problems inside the line only.
void readAnyLine(FuzzedDataProvider& in) {
  const RecordType type = generator::kRecordTypes[in.ConsumeIntegralInRange<std::size_t>(0, generator::kRecordTypes.size() - 1)];
  std::string text(generator::typeCode(type));
  text += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 1300));
  generator::ReadLine read;
  generator::readLine(text, 7, in.ConsumeBool(), read);
  FUZZ_CHECK(read.text() == text);
  int next = 1;
  for (const generator::ReadField& f : read.fields()) {
    FUZZ_CHECK(f.first() == next);
    next = f.last() + 1;
  }
  FUZZ_CHECK(read.fields().empty() || next == 1201);
  for (const generator::LineProblem& p : read.problems()) {
    FUZZ_CHECK(p.line == 7 && p.column >= 0 && p.column <= static_cast<int>(text.size()) + 1);
    FUZZ_CHECK(!generator::describeProblem(p).empty());
  }
}

// A file of fuzzed bytes with line ends in it, read in fuzzed pieces: one line per LF, and one
// more for bytes after the last.
void readAnyFile(FuzzedDataProvider& in) {
  std::string bytes;
  while (in.remaining_bytes() > 0 && bytes.size() < 20000) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: bytes += "\r\n"; break;
      case 1: bytes += '\n'; break;
      case 2: bytes += std::string(in.ConsumeIntegralInRange<std::size_t>(0, 6000), 'x'); break;
      default: bytes += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 64));
    }
  }
  testkit::MemoryReadFile file(std::string(bytes), 1 + bytes.size() % 5000);
  generator::LineReader reader(file, 0);
  generator::ReadLine line;
  std::uint64_t lines = 0;
  while (reader.next(line)) FUZZ_CHECK(line.number() == ++lines);
  FUZZ_CHECK(!reader.readFailed());
  const auto ends = static_cast<std::uint64_t>(occurrences(bytes, '\n'));
  FUZZ_CHECK(lines == ends + ((bytes.empty() || bytes.back() == '\n') ? 0 : 1));
}

void checkPicture(const legacy::WholeNumber& value, int width, bool zeroPadded) {
  char out[32];
  std::fill(std::begin(out), std::end(out), kUnwritten);
  const generator::FormatProblem problem = zeroPadded ? generator::formatZeroPadded(value, out, width)
                                                      : generator::formatSpacePadded(value, out, width);
  const std::string_view text(out, static_cast<std::size_t>(width));
  FUZZ_CHECK(out[width] == kUnwritten);  // nothing beyond the width
  if (problem == generator::FormatProblem::Overflow) {
    FUZZ_CHECK(text.find_first_not_of('#') == std::string_view::npos);
    return;
  }
  // Read the digits back: the picture shows the value it was given.
  std::size_t at = 0;
  if (!zeroPadded) {
    while (at < text.size() && text[at] == ' ') ++at;
  }
  bool negative = false;
  if (at < text.size() && text[at] == '-') {
    negative = true;
    ++at;
  }
  FUZZ_CHECK(at < text.size());
  UInt128 back = 0;
  for (; at < text.size(); ++at) {
    FUZZ_CHECK(text[at] >= '0' && text[at] <= '9');
    back = back * 10 + static_cast<unsigned>(text[at] - '0');
  }
  FUZZ_CHECK(back == value.magnitude);
  const bool shownNegative = value.negative && value.magnitude != 0;
  FUZZ_CHECK(negative == shownNegative);
  FUZZ_CHECK((problem == generator::FormatProblem::Negative) == shownNegative);
}

void fuzzFormats(FuzzedDataProvider& in) {
  legacy::WholeNumber value;
  value.negative = in.ConsumeBool();
  const std::uint64_t high = in.ConsumeBool() ? in.ConsumeIntegral<std::uint64_t>() : 0;
  value.magnitude = (static_cast<UInt128>(high) << 64) | in.ConsumeIntegral<std::uint64_t>();
  if (in.ConsumeBool()) value.magnitude %= 1000000000000000ULL;
  const int width = in.ConsumeIntegralInRange(1, 20);
  checkPicture(value, width, true);
  checkPicture(value, width, false);

  legacy::Date date;
  if (!legacy::parseDateColumn(in.ConsumeBytesAsString(8), date)) FUZZ_CHECK(date.empty());
  char dateOut[generator::kDateWidth + 1];
  dateOut[generator::kDateWidth] = kUnwritten;
  generator::formatDate(date, dateOut);
  FUZZ_CHECK(dateOut[generator::kDateWidth] == kUnwritten);
  const std::string_view dateText(dateOut, generator::kDateWidth);
  if (date.empty()) {
    FUZZ_CHECK(dateText == "          ");
  } else {
    FUZZ_CHECK(dateText[2] == '/' && dateText[5] == '/');
  }

  const std::string text = in.ConsumeRandomLengthString(64);
  const generator::TextNumber number = generator::textAsNumber(text);
  // The digits in order, leading zeros aside, are the number; more than 18 of them are too many.
  int significant = 0;
  UInt128 expected = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || (significant == 0 && c == '0')) continue;
    ++significant;
    if (significant <= 18) expected = expected * 10 + static_cast<unsigned>(c - '0');
  }
  FUZZ_CHECK(number.tooLong == (significant > 18));
  if (!number.tooLong) FUZZ_CHECK(number.value.magnitude == expected);
  FUZZ_CHECK(!number.value.negative);

  const std::int64_t count = in.ConsumeIntegralInRange<std::int64_t>(0, INT64_MAX);
  FUZZ_CHECK(generator::countText(count) == std::to_string(count));

  const std::string source = in.ConsumeRandomLengthString(300);
  const int copyWidth = in.ConsumeIntegralInRange(1, 200);
  std::string copied(static_cast<std::size_t>(copyWidth) + 1, kUnwritten);
  generator::copyInto(source, copied.data(), copyWidth);
  FUZZ_CHECK(copied.back() == kUnwritten);
  copied.pop_back();
  const std::size_t kept = std::min(source.size(), copied.size());
  FUZZ_CHECK(copied.compare(0, kept, source, 0, kept) == 0);
  FUZZ_CHECK(copied.find_first_not_of(' ', kept) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  using namespace generator;
  switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0:
      fuzzFormats(in);
      break;
    case 1:
      if (in.ConsumeBool())
        buildFrom<legacy::HISDOS>(in, RecordType::k080, build080);
      else
        buildFrom<legacy::HISDOS>(in, RecordType::k520, build520);
      break;
    case 2:
      if (in.ConsumeBool())
        buildFrom<legacy::PLCDOS>(in, RecordType::k090, build090);
      else
        buildFrom<legacy::PLCDOS>(in, RecordType::k530, build530);
      break;
    case 3:
      if (in.ConsumeBool())
        buildFrom<legacy::LANDOS>(in, RecordType::k100, build100);
      else
        buildFrom<legacy::LANDOS>(in, RecordType::k540, build540);
      break;
    case 4:
    case 5: {
      const bool representative = in.ConsumeBool();
      std::string texts;
      const QueEmpresa entry = entryFromRow(fuzzedRow<legacy::EMPDOS>(in, texts));
      Line line;
      line.fill(kUnwritten);
      FieldIssues issues;
      (representative ? build506 : build500)(entry, line, issues);
      const RecordType type = representative ? RecordType::k506 : RecordType::k500;
      checkLine(line, typeCode(type), texts, issues);
      checkReadBack(line, type, &entry, nullptr, issues);
      break;
    }
    case 6: {
      // A lot carried from an earlier entry, then this entry's own.
      JournalLot lot;
      lot.take(legacy::Decimal::fromInteger(in.ConsumeIntegral<std::int64_t>()));
      std::string texts;
      const legacy::DIADOS row = fuzzedRow<legacy::DIADOS>(in, texts);
      Line line;
      line.fill(kUnwritten);
      FieldIssues issues;
      build550(row, lot, line, issues);
      checkLine(line, "550", texts, issues);
      checkReadBack(line, RecordType::k550, &row, &lot, issues);
      break;
    }
    case 7:
      readAnyLine(in);
      break;
    case 8:
      readAnyFile(in);
      break;
  }
  Line line;
  line.fill(kUnwritten);
  build070(line);
  FUZZ_CHECK(lineView(line).substr(0, 3) == "070");
  FUZZ_CHECK(occurrences(lineView(line), kUnwritten) == 0);
  return 0;
}
