// The builders and the line reader hold to one picture rule: every line built from any row reads
// back as one the generator writes, and every field gives back the value it was built from, or
// the writer's mark of a value it could not show. Rows come from a seeded generator that favours
// the edges: negatives, signed zeros, halves, values one past a picture, century dates, blanks,
// lower case, line breaks in texts. Whole files of such lines, in the run's order, read back
// without an invalid line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "generator/company.h"
#include "generator/layouts.h"
#include "generator/line_reader.h"
#include "generator/records.h"
#include "generator/troca_caractere.h"
#include "legacy/tables.h"
#include "tests/support/fake_io.h"

namespace generator {
namespace {

using layouts::Field;
using layouts::Fill;
using layouts::RuleKind;
using legacy::Date;
using legacy::Decimal;
using legacy::UInt128;

class RandomRows {
 public:
  explicit RandomRows(std::uint64_t seed) : rng_(seed) {}

  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

  template <std::size_t N>
  void operator()(legacy::Text<N>& t) {
    std::string s;
    switch (pick(7)) {
      case 0: break;  // blank
      case 1: s = digits(1 + pick(static_cast<int>(N))); break;
      case 2: s = " " + digits(pick(static_cast<int>(N))); break;  // a leading blank, digits
      case 3: s = std::string(N, "GIgi x"[pick(6)]); break;        // plan types and their look-alikes
      case 4:
        for (std::size_t i = 0; i < N; ++i) s += static_cast<char>(' ' + pick(95));  // lower case, signs, slashes
        break;
      case 5:
        for (std::size_t i = 0; i < N; ++i) s += static_cast<char>(1 + pick(255));  // any byte, CR and LF too
        break;
      default:
        for (std::size_t i = 0, n = static_cast<std::size_t>(pick(static_cast<int>(N) + 1)); i < n; ++i)
          s += "0123456789 -/()"[pick(15)];  // telephone and document shapes
    }
    t = legacy::Text<N>(s);
  }

  void operator()(Decimal& d) {
    static constexpr std::uint64_t kEdges[] = {0, 1, 5, 9, 10, 99, 100, 9999, 10000, 99999, 100000,
                                               99999999999, 100000000000, 9999999999999, 99999999999999};
    d = Decimal{};
    d.negative = pick(3) == 0;  // a negative zero included
    switch (pick(5)) {
      case 0: break;
      case 1: d.digits = static_cast<UInt128>(pick(100000)); break;
      case 2: d.digits = kEdges[pick(static_cast<int>(std::size(kEdges)))]; break;
      case 3: d.digits = static_cast<UInt128>(rng_()) * (pick(2) == 0 ? 1 : 1000000007u); break;
      default: d.digits = static_cast<UInt128>(pick(1000)) * 10 + 5;  // a half once scaled
    }
    d.scale = pick(4);
  }

  void operator()(Date& d) {
    static constexpr Date kCenturies[] = {{1900, 2, 28}, {2000, 2, 29}, {1600, 2, 29}, {2100, 2, 28},
                                          {1, 1, 1},     {9999, 12, 31}, {1999, 12, 31}, {2010, 1, 1}};
    switch (pick(3)) {
      case 0: d = Date{}; break;
      case 1: d = kCenturies[pick(static_cast<int>(std::size(kCenturies)))]; break;
      default:
        do {
          d = Date{1 + pick(9999), 1 + pick(12), 1 + pick(31)};
        } while (!legacy::isCalendarDate(d.year, d.month, d.day));
    }
  }

  template <class Rec>
  Rec row() {
    Rec r{};
    r.fields(*this);
    return r;
  }

 private:
  std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
    return s;
  }
  std::mt19937_64 rng_;
};

// A copied text as the file holds it: the line breaks written as spaces.
std::string copied(std::string_view text, int width, bool upper) {
  std::string out(static_cast<std::size_t>(width), ' ');
  for (std::size_t i = 0; i < out.size() && i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') c = ' ';
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out[i] = c;
  }
  return out;
}

// What a field under @n0W of `width` must read back as, from the whole number it was given.
struct Expected {
  FormatProblem mark = FormatProblem::None;
  std::int64_t number = 0;
};
Expected expectedNumber(const legacy::WholeNumber& w, int width) {
  UInt128 bound = 1;
  const bool sign = w.negative && w.magnitude != 0;
  for (int i = 0; i < width - (sign ? 1 : 0); ++i) bound *= 10;
  if (w.magnitude >= bound) return {FormatProblem::Overflow, 0};
  const auto m = static_cast<std::int64_t>(w.magnitude);
  return {sign ? FormatProblem::Negative : FormatProblem::None, sign ? -m : m};
}

// The lot text of an entry read by a fresh journal lot: its own lot, or blanks for lot 0.
std::string expectedLot(const Decimal& lot) {
  if (lot.isZero()) return std::string(15, ' ');
  const legacy::WholeNumber w = lot.rounded(0);
  std::string s;
  for (UInt128 m = w.magnitude; s.empty() || m != 0; m /= 10) s.insert(s.begin(), static_cast<char>('0' + m % 10));
  if (w.negative) s.insert(s.begin(), '-');
  s.resize(15, ' ');
  return s;
}

std::string lineOf(std::uint64_t at, const Field& f) {
  return "line " + std::to_string(at) + ", columns " + std::to_string(f.first) + "-" + std::to_string(f.last());
}

// Reads a built line back and holds each field to the row it came from.
void checkRoundTrip(const Line& built, RecordType type, const void* row, const Decimal* lot, std::uint64_t at) {
  ReadLine read;
  readLine(lineView(built), at, true, read);
  ASSERT_TRUE(read.valid()) << "line " << at << ": " << describeProblem(read.problems()[0]);
  ASSERT_EQ(read.type(), type);
  std::size_t marks = 0;
  for (const ReadField& got : read.fields()) {
    const Field& f = *got.layout;
    if (f.fill != Fill::Source) continue;
    SCOPED_TRACE(lineOf(at, f) + " (" + std::string(f.text) + ")");
    Expected n;
    bool number = true;
    switch (f.rule.kind) {
      case RuleKind::Copy:
      case RuleKind::Upper:
        EXPECT_EQ(got.text, copied(f.rule.text(row).text, f.width, f.rule.kind == RuleKind::Upper));
        number = false;
        break;
      case RuleKind::Lot:
        EXPECT_EQ(got.text, expectedLot(*lot));
        number = false;
        break;
      case RuleKind::Date:
      case RuleKind::DateOrZeros: {
        const Date& d = f.rule.date(row);
        EXPECT_EQ(got.kind, d.empty() ? ValueKind::NoDate : ValueKind::Date);
        EXPECT_EQ(got.date, d.empty() ? Date{} : d);
        number = false;
        break;
      }
      case RuleKind::RecordType: n.number = static_cast<int>(type); break;
      case RuleKind::Number: n = expectedNumber(f.rule.number(row).rounded(0), f.width); break;
      case RuleKind::Hundredths: n = expectedNumber(f.rule.number(row).rounded(2), f.width); break;
      case RuleKind::TextNumber:
      case RuleKind::Telephone: {
        std::string text(f.rule.text(row).text);
        if (f.rule.kind == RuleKind::Telephone) {
          while (!text.empty() && text.back() == ' ') text.pop_back();
          text = TrocaCaractere(text, text.size(), " ", "");
        }
        const TextNumber t = textAsNumber(text);
        n = t.tooLong ? Expected{FormatProblem::Overflow, 0} : expectedNumber(t.value, f.width);
        break;
      }
      case RuleKind::Digit: n.number = f.rule.digit(row); break;
      case RuleKind::SameAs: n = {read.fieldAt(f.rule.sameAs)->mark, read.fieldAt(f.rule.sameAs)->number}; break;
      case RuleKind::None: ADD_FAILURE(); break;
    }
    if (!number) continue;
    EXPECT_EQ(got.mark, n.mark);
    EXPECT_EQ(got.valid, n.mark != FormatProblem::Overflow);
    EXPECT_EQ(got.number, n.number);
    if (n.mark != FormatProblem::None && f.rule.kind != RuleKind::SameAs) {
      ASSERT_LT(marks, read.losses().size());
      EXPECT_EQ(read.losses()[marks].field, &f);
      EXPECT_EQ(read.losses()[marks].mark, n.mark);
      ++marks;
    }
  }
  EXPECT_EQ(marks, read.losses().size());
}

TEST(RoundTrip, EveryFieldOfEveryLayoutReadsBackAsItsValueOrItsLossMark) {
  RandomRows random(20261218);
  Line line;
  FieldIssues issues;
  std::uint64_t at = 0;
  for (int i = 0; i < 3000; ++i) {
    const auto h = random.row<legacy::HISDOS>();
    const auto p = random.row<legacy::PLCDOS>();
    const auto l = random.row<legacy::LANDOS>();
    const auto e = entryFromRow(random.row<legacy::EMPDOS>());
    const auto d = random.row<legacy::DIADOS>();
    build080(h, line, issues);
    checkRoundTrip(line, RecordType::k080, &h, nullptr, ++at);
    build520(h, line, issues);
    checkRoundTrip(line, RecordType::k520, &h, nullptr, ++at);
    build090(p, line, issues);
    checkRoundTrip(line, RecordType::k090, &p, nullptr, ++at);
    build530(p, line, issues);
    checkRoundTrip(line, RecordType::k530, &p, nullptr, ++at);
    build100(l, line, issues);
    checkRoundTrip(line, RecordType::k100, &l, nullptr, ++at);
    build540(l, line, issues);
    checkRoundTrip(line, RecordType::k540, &l, nullptr, ++at);
    build500(e, line, issues);
    checkRoundTrip(line, RecordType::k500, &e, nullptr, ++at);
    build506(e, line, issues);
    checkRoundTrip(line, RecordType::k506, &e, nullptr, ++at);
    JournalLot lot;
    build550(d, lot, line, issues);
    checkRoundTrip(line, RecordType::k550, &d, &d.LOTE, ++at);
    if (testing::Test::HasFailure()) return;  // one line's story is enough
  }
}

// Files in the run's order, with companies of any code (negative, too large, given twice and kept
// once) in ascending order: no line is invalid, and every line belongs to the 500 line before it.
TEST(RoundTrip, FilesInTheRunsOrderReadBackWithoutAnInvalidLine) {
  RandomRows random(7);
  for (int file = 0; file < 300; ++file) {
    std::string bytes;
    Line line;
    FieldIssues issues;
    std::vector<std::uint64_t> owners;  // the 500 line of each line, 0 before the first
    std::uint64_t owner = 0;
    const auto add = [&] {
      bytes.append(line.data(), line.size()).append("\r\n");
      owners.push_back(owner);
    };
    // `count` lines of one record type, each from a new random row.
    const auto group = [&]<class Rec>(int count, void (*build)(const Rec&, Line&, FieldIssues&)) {
      for (int i = 0; i < count; ++i) {
        build(random.row<Rec>(), line, issues);
        add();
      }
    };
    build070(line);
    add();
    const int general = random.pick(4);
    group(general, build080);
    group(general, build090);
    group(general, build100);
    std::vector<QueEmpresa> companies;
    for (int i = random.pick(6); i > 0; --i) companies.push_back(entryFromRow(random.row<legacy::EMPDOS>()));
    // A code given twice is written once, as the run keeps the first row of a code.
    if (!companies.empty() && random.pick(2) == 0) companies.push_back(companies.front());
    FirstOfCode firstOfCode;
    std::erase_if(companies, [&](const QueEmpresa& e) { return firstOfCode.add(e, 0).has_value(); });
    std::stable_sort(companies.begin(), companies.end(), [](const QueEmpresa& a, const QueEmpresa& b) {
      return Decimal::compare(a.CODEMP, b.CODEMP) < 0;
    });
    for (const QueEmpresa& e : companies) {
      owner = owners.size() + 1;
      build500(e, line, issues);
      add();
      if (!e.REPRES.isBlank()) {
        build506(e, line, issues);
        add();
      }
      if (e.PLANO.view() == "I") {
        group(random.pick(3), build520);
        group(random.pick(3), build530);
        group(random.pick(3), build540);
      }
      JournalLot lot;
      for (int i = random.pick(4); i > 0; --i) {
        build550(random.row<legacy::DIADOS>(), lot, line, issues);
        add();
      }
    }
    testkit::MemoryReadFile memory(std::string(bytes), 1 + static_cast<std::size_t>(random.pick(5000)));
    LineReader reader(memory, 0);
    ReadLine read;
    while (reader.next(read)) {
      ASSERT_TRUE(read.valid()) << "file " << file << ": " << describeProblem(read.problems()[0]);
      ASSERT_EQ(read.companyLine(), owners[read.number() - 1]) << "file " << file << ", line " << read.number();
    }
    EXPECT_EQ(reader.lines(), owners.size());
  }
}

}  // namespace
}  // namespace generator
