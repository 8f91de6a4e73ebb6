// Fuzzes the field formats and the line builders: rows decoded from fuzzed column bytes go
// straight into every builder. Every line must start with its type code and hold no CR or LF
// that the row's texts did not bring; every picture must write exactly its width with only the
// characters it may use, and give back the value it was handed when nothing went wrong.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "generator/company.h"
#include "generator/formats.h"
#include "generator/records.h"
#include "legacy/tables.h"
#include "legacy/values.h"

namespace {

using generator::FieldIssues;
using generator::Line;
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

template <class Rec, class Build>
void buildFrom(FuzzedDataProvider& in, std::string_view type, Build build) {
  std::string texts;
  const Rec row = fuzzedRow<Rec>(in, texts);
  Line line;
  line.fill(kUnwritten);
  FieldIssues issues;
  build(row, line, issues);
  checkLine(line, type, texts, issues);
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
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
      fuzzFormats(in);
      break;
    case 1:
      if (in.ConsumeBool())
        buildFrom<legacy::HISDOS>(in, "080", build080);
      else
        buildFrom<legacy::HISDOS>(in, "520", build520);
      break;
    case 2:
      if (in.ConsumeBool())
        buildFrom<legacy::PLCDOS>(in, "090", build090);
      else
        buildFrom<legacy::PLCDOS>(in, "530", build530);
      break;
    case 3:
      if (in.ConsumeBool())
        buildFrom<legacy::LANDOS>(in, "100", build100);
      else
        buildFrom<legacy::LANDOS>(in, "540", build540);
      break;
    case 4:
      buildFrom<legacy::EMPDOS>(in, "500", [](const legacy::EMPDOS& r, Line& l, FieldIssues& i) {
        build500(entryFromRow(r), l, i);
      });
      break;
    case 5:
      buildFrom<legacy::EMPDOS>(in, "506", [](const legacy::EMPDOS& r, Line& l, FieldIssues& i) {
        build506(entryFromRow(r), l, i);
      });
      break;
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
      break;
    }
  }
  Line line;
  line.fill(kUnwritten);
  build070(line);
  FUZZ_CHECK(lineView(line).substr(0, 3) == "070");
  FUZZ_CHECK(occurrences(lineView(line), kUnwritten) == 0);
  return 0;
}
