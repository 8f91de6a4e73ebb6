/*
 * Checks the builders that turn rows into fixed lines of 1200 columns, one builder per record
 * type. A typical test fills a row or company entry with a helper, runs a builder on a Line and a
 * FieldIssues list, then compares columns with text written by hand and the issues with described
 * strings. Whole lines go through ExpectedLine and lineIs or through checkColumns, single fields
 * through columns. The type 550 builders also need a JournalLot, whose memory passes from one
 * entry to the next, and build550Prepared needs a line that prepare550 has set up. Later tests
 * feed random rows, count heap allocations, and check the layout tables themselves, partly at
 * compile time.
 */
#include "generator/records.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "generator/layouts.h"
#include "generator/line_reader.h"
#include "generator/test_rows.h"
#include "tests/support/allocation_counter.h"

namespace generator {
namespace {

using legacy::Date;
using legacy::Decimal;
using legacy::Text;
using test_rows::dec;
using test_rows::journalEntry;

// Fits the builders that need nothing but a row. build070 takes no row and build550 also takes a
// JournalLot, so neither can stand in the tables below.
template <class Row>
using Builder = void (*)(const Row&, Line&, FieldIssues&);
// A builder and the type code it writes, for the records that share a layout.
template <class Row>
struct Typed {
  // Written by hand as the expected columns 1-3, so a builder that writes its twin's code shows as
  // a difference.
  std::string_view type;
  Builder<Row> build;
};
// The random test indexes each of these three tables with pick(2), so they must keep two entries
// or that call must change with them.
const Typed<legacy::HISDOS> kHistoryBuilders[] = {{"080", build080}, {"520", build520}};
const Typed<legacy::PLCDOS> kAccountBuilders[] = {{"090", build090}, {"530", build530}};
const Typed<legacy::LANDOS> kStandardEntryBuilders[] = {{"100", build100}, {"540", build540}};

// ---------------------------------------------------------------------------------------------
// Helpers: expected lines written column by column, the way the layout tables read.

constexpr char kUnset = '\x01';

// A negative count would turn into a huge size_t and make the string constructor throw, so callers
// must pass last - first + 1 with last not below first - 1.
std::string spacesOf(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string zerosOf(int n) { return std::string(static_cast<std::size_t>(n), '0'); }
// Zero or fewer times gives an empty string; the date "00/00/0000" repeated 4 times fills exactly
// 40 columns.
std::string repeat(std::string_view s, int times) {
  std::string r;
  for (int i = 0; i < times; ++i) r += s;
  return r;
}
// Copy into W columns, written out by hand for the expectations.
std::string padded(std::string_view s, int width) {
  // substr cuts text that is too long and resize fills text that is too short: "Ipiranga" in 25
  // columns is its 8 letters and 17 blanks, while 40 characters in 20 columns keep the first 20.
  std::string r(s.substr(0, static_cast<std::size_t>(width)));
  r.resize(static_cast<std::size_t>(width), ' ');
  return r;
}

// Builds an expected line that proves its own completeness. Each column starts as kUnset, at()
// refuses a column that was already placed, and str() reports one that never was, so a wrong
// column number in a test fails as such instead of passing as a difference in the builder. The
// placing methods return the object so that calls can be chained.
class ExpectedLine {
 public:
  // The marker is a control character that no expected text here contains, so finding it later
  // means the column was not placed.
  ExpectedLine() : text_(kLineWidth, kUnset) {}
  // Places `text` from column `first` on.
  ExpectedLine& at(int first, std::string_view text) {
    // Columns count from 1 and string positions from 0, hence col - 1 at each access. Placing
    // stops at the first bad column, and those before it stay placed.
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int col = first + static_cast<int>(i);
      // The range tests come first because the last test indexes the string; in another order a
      // column of 0 or 1201 would read outside it.
      if (col < 1 || col > kLineWidth || text_[static_cast<std::size_t>(col - 1)] != kUnset) {
        // ADD_FAILURE marks the test as failed without leaving it, so the chain goes on and the
        // later comparison still prints its own message.
        ADD_FAILURE() << "expected line: column " << col << " placed twice or outside 1-1200";
        return *this;
      }
      text_[static_cast<std::size_t>(col - 1)] = text[i];
    }
    return *this;
  }
  // Columns first-last: the text copied into them (left-aligned, blank-filled).
  ExpectedLine& text(int first, int last, std::string_view t) { return at(first, padded(t, last - first + 1)); }
  // Both ends are inclusive: spaces(36, 48) places 13 blanks.
  ExpectedLine& spaces(int first, int last) { return at(first, spacesOf(last - first + 1)); }
  ExpectedLine& zeros(int first, int last) { return at(first, zerosOf(last - first + 1)); }
  std::string str() const {
    // Reports the first unplaced column only. The string is returned all the same, still holding
    // the marker, so the caller must not take it for a complete line.
    const auto unset = text_.find(kUnset);
    if (unset != std::string::npos) ADD_FAILURE() << "expected line: column " << unset + 1 << " not placed";
    return text_;
  }

 private:
  std::string text_;
};

// Makes CR and LF visible as escapes, and brackets the text so that leading and trailing blanks
// can be counted in a failure message.
std::string snippet(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c == '\r') r += "\\r";
    else if (c == '\n') r += "\\n";
    else r += c;
  }
  return "[" + r + "]";
}

// Compares a line with its expectation field by field, naming each field that differs.
::testing::AssertionResult lineIs(const Line& line, const std::string& expected) {
  const std::string_view actual = lineView(line);
  // The comparisons below cut both strings at the same positions, which needs an expectation of
  // full width.
  if (expected.size() != static_cast<std::size_t>(kLineWidth))
    return ::testing::AssertionFailure() << "expected line has " << expected.size() << " characters";
  if (actual == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  RecordType type{};
  // The layout is chosen from the expected type code, not the actual one. A builder that writes
  // the wrong code is thus still compared against the fields it should have had, and the code
  // itself is listed as a difference.
  const auto layout = recordTypeOf(expected.substr(0, 3), type) ? layouts::layoutOf(type) : std::span<const layouts::Field>{};
  // Without a known type code there are no fields to name, so the first differing column is
  // reported. The two strings are already known to differ, so this loop finds one.
  if (layout.empty()) {
    for (int col = 1; col <= kLineWidth; ++col)
      if (actual[static_cast<std::size_t>(col - 1)] != expected[static_cast<std::size_t>(col - 1)])
        return failure << "first difference at column " << col;
  }
  for (const layouts::Field& f : layout) {
    // Field positions count from 1, so column 171 is offset 170.
    const auto b = static_cast<std::size_t>(f.first - 1), w = static_cast<std::size_t>(f.width);
    const std::string_view a = actual.substr(b, w), e = std::string_view(expected).substr(b, w);
    if (a == e) continue;
    // Needs no bound: both views have the same width and are known to differ, so a differing
    // character comes before the end.
    std::size_t d = 0;
    while (a[d] == e[d]) ++d;
    // A field is named by what fills it: a source field by its text, a literal by its quoted
    // characters, and fillers by the words spaces or zeros.
    const std::string name = f.fill == layouts::Fill::Source ? std::string(f.text)
                             : f.fill == layouts::Fill::Literal ? std::string("\"").append(f.text).append("\"")
                             : f.fill == layouts::Fill::Spaces ? "spaces" : "zeros";
    // Long fields: show from the first difference on.
    const std::size_t from = w > 60 ? d : 0, len = w > 60 ? 40 : w;
    // A field of up to 60 columns is shown whole. In a wider one, such as columns 156-410 of a 550
    // line, up to 40 characters are shown from the first difference, and substr shortens that near
    // the end of the field. The column printed is absolute: a difference at offset 3 of a field
    // starting at 156 is column 159.
    failure << "\n  columns " << f.first << "-" << f.last() << " (" << name << "), first difference at column "
            << f.first + static_cast<int>(d) << ": expected " << snippet(e.substr(from, len)) << " actual "
            << snippet(a.substr(from, len));
  }
  // Reached whenever the lines differ, so the result is a failure even if no single field could be
  // named.
  return failure;
}

// A record's columns written out by hand, row by row: columns, what they hold, and a label for
// messages. Written apart from layouts.h, so that a slip in a layout row shows as a difference.
struct ColumnRow {
  // first and last are both inclusive and count from 1, so content must hold last - first + 1
  // characters.
  int first;
  int last;
  std::string label;
  std::string content;
};

// Checks every row of a layout table against a line: the rows must tile 1-1200 (so that every
// literal run and every field start is checked), and each row names its columns when it fails.
void checkColumns(const Line& line, const std::vector<ColumnRow>& rows) {
  // The column where the next row has to start. Rows are checked in order, so a gap, an overlap or
  // a swapped pair stops the check at once.
  int next = 1;
  for (const ColumnRow& r : rows) {
    // Faults in the hand-written table use ASSERT and end this helper, since later rows would be
    // judged at wrong columns. Differences in the line use EXPECT, so one run lists them all. An
    // ASSERT leaves only this function; the calling test continues after it.
    ASSERT_EQ(r.first, next) << "test table: row " << r.label << " does not start where the previous ended";
    ASSERT_EQ(static_cast<int>(r.content.size()), r.last - r.first + 1)
        << "test table: row " << r.first << "-" << r.last << " (" << r.label << ") has content of "
        << r.content.size() << " characters";
    // Moved on before the content is compared, so a differing row does not disturb the position
    // check of the next one.
    next = r.last + 1;
    const std::string_view got = lineView(line).substr(static_cast<std::size_t>(r.first - 1), r.content.size());
    EXPECT_EQ(std::string(got), r.content) << "columns " << r.first << "-" << r.last << " (" << r.label << ")";
  }
  // After a table that reaches column 1200, next is 1201; a smaller value means the tail of the
  // line was never looked at.
  ASSERT_EQ(next, kLineWidth + 1) << "test table does not reach column 1200";
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. Until then a new kind prints as "?".
const char* kindName(FieldIssue::Kind k) {
  switch (k) {
    case FieldIssue::Kind::Negative: return "Negative";
    case FieldIssue::Kind::Overflow: return "Overflow";
    case FieldIssue::Kind::OddText: return "OddText";
    case FieldIssue::Kind::LineBreak: return "LineBreak";
  }
  return "?";
}

// Issues as "FIELD Kind [value]" lines, for comparisons that read well when they fail.
std::vector<std::string> described(const FieldIssues& issues) {
  // Keeps the order of the issues, so comparing the result with a list checks their order and
  // number as well as their content.
  std::vector<std::string> r;
  for (const FieldIssue& i : issues) r.push_back(std::string(i.field) + " " + kindName(i.kind) + " [" + i.value + "]");
  return r;
}
using Issues = std::vector<std::string>;

// Returns a view into the line, not a copy, so the result has to be used before the same line is
// built again. Both columns are inclusive and count from 1.
std::string_view columns(const Line& line, int first, int last) {
  return lineView(line).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}


// The size cannot be deduced from the argument and must be the declared width of the row's field.
// The cases below show what the stored text looks like: shorter input is blank-filled to N and
// longer input is cut at N.
template <std::size_t N>
Text<N> txt(std::string_view s) {
  return Text<N>(s);
}

// ---------------------------------------------------------------------------------------------
// 070, 080/520, 090/530, 100/540

TEST(Record070, IsTheFixedLine) {
  // Type 070 takes no row and reports no issues, so its whole line can be stated as constants. The
  // title has 27 characters and fills columns 9-35, and the 20 digits after the blanks end at
  // column 68.
  Line line;
  build070(line);
  const std::string expected = ExpectedLine()
                                   .at(1, "070")
                                   .at(4, "00001")
                                   .at(9, "Plano de contas com 5 graus")
                                   .spaces(36, 48)
                                   .at(49, "50101010203000000000")
                                   .spaces(69, 1200)
                                   .str();
  EXPECT_TRUE(lineIs(line, expected));
}

TEST(RecordHistory, CodeSevenAndAThirtyCharacterText) {
  legacy::HISDOS row;
  row.CODHIS = dec(7);
  // Exactly the stored width of DESCR: 26 letters and 4 digits fill columns 9-38, so a cut or a
  // shift by one would show.
  row.DESCR = txt<30>("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  Line line;
  FieldIssues issues;
  // The same line and issue list serve both builders. The second one must overwrite all that the
  // first left, including its type code.
  for (const auto& [type, build] : kHistoryBuilders) {
    build(row, line, issues);
    const std::string expected = ExpectedLine()
                                     .at(1, type)
                                     .at(4, "00007")
                                     .at(9, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")
                                     .spaces(39, 48)
                                     .spaces(49, 1200)
                                     .str();
    EXPECT_TRUE(lineIs(line, expected)) << "type " << type;
    EXPECT_TRUE(issues.empty());
  }
}

TEST(RecordHistory, CodeIsRoundedAndItsSignOrSizeIsAnIssue) {
  legacy::HISDOS row;
  Line line;
  FieldIssues issues;
  // 12.5 becomes 13, and rounding alone is not an issue.
  row.CODHIS = dec(125, 1);  // 12.5 rounds away from zero
  build080(row, line, issues);
  EXPECT_EQ(columns(line, 4, 8), "00013") << "columns 4-8 (CODHIS)";
  EXPECT_TRUE(issues.empty());

  // The sign takes one of the five columns, leaving four digits: -3 is written as "-0003". The
  // value is written and reported as well.
  row.CODHIS = dec(-3);
  build080(row, line, issues);
  EXPECT_EQ(columns(line, 4, 8), "-0003") << "columns 4-8 (CODHIS)";
  EXPECT_EQ(described(issues), (Issues{"CODHIS Negative [-3]"}));

  // Six digits do not fit five columns, so the field is filled with "#" and the columns after it
  // do not move. The list then holds the Overflow alone: each build replaces the issues of the one
  // before.
  row.CODHIS = dec(123456);
  build080(row, line, issues);
  EXPECT_EQ(columns(line, 4, 8), "#####") << "columns 4-8 (CODHIS)";
  EXPECT_EQ(described(issues), (Issues{"CODHIS Overflow [123456]"}));
}

// Builds an account row with the columns the tests vary. TIPO is "A" in each of them, so the
// different values of column 109 seen below come from the account code, not from TIPO.
legacy::PLCDOS account(std::string_view codcta, std::string_view codred, std::string_view descr = "CAIXA GERAL") {
  legacy::PLCDOS row;
  row.CODCTA = txt<8>(codcta);
  row.CODRED = txt<5>(codred);
  row.DESCR = txt<40>(descr);
  row.TIPO = txt<1>("A");
  return row;
}

TEST(RecordAccount, FullLine) {
  Line line;
  FieldIssues issues;
  for (const auto& [type, build] : kAccountBuilders) {
    // The description has exactly 40 characters and fills columns 44-83, right up to the reduced
    // code at 84.
    build(account("11101001", "00012", "BANCO DO BRASIL S/A - CONTA MOVIMENTO 12"), line, issues);
    const std::string expected = ExpectedLine()
                                     .at(1, type)
                                     .text(4, 43, "11101001")
                                     .at(44, "BANCO DO BRASIL S/A - CONTA MOVIMENTO 12")
                                     .at(84, "00012")
                                     .spaces(89, 108)
                                     .at(109, "2")
                                     .at(110, "00000")
                                     .spaces(115, 1200)
                                     .str();
    EXPECT_TRUE(lineIs(line, expected)) << "type " << type;
    EXPECT_TRUE(issues.empty());
  }
}

TEST(RecordAccount, AccountKindAndCode) {
  // The kind is '2' when the last of the eight stored characters of the code is not blank, and '1'
  // otherwise.
  struct Case {
    std::string codcta;
    char kind;
  };
  // "1110100 " and " 1110100" hold the same seven digits but give '1' and '2', because a leading
  // blank counts towards the length and a trailing one does not.
  const std::vector<Case> cases = {
      {"11101001", '2'},
      {"1", '1'},
      {"1110100 ", '1'},
      {" 1110100", '2'},  // leading spaces count
      {"1111    ", '1'},
      {"        ", '1'},
  };
  Line line;
  FieldIssues issues;
  for (const Case& c : cases) {
    build090(account(c.codcta, "    1"), line, issues);
    // Index 108 is column 109, since the line itself is indexed from 0.
    EXPECT_EQ(line[108], c.kind) << "column 109 (account kind) for code '" << c.codcta << "'";
    EXPECT_EQ(columns(line, 4, 43), padded(c.codcta, 40)) << "columns 4-43 (CODCTA) for '" << c.codcta << "'";
  }
  // 4 characters followed by 4 spaces: columns 4-7 hold them, 8-43 are spaces.
  build090(account("1111    ", "    1"), line, issues);
  EXPECT_EQ(columns(line, 4, 7), "1111");
  EXPECT_EQ(columns(line, 8, 43), spacesOf(36));
}

TEST(RecordAccount, ReducedCodeReadAsANumber) {
  // The reduced code is read as the digits it contains, then written zero-filled into five
  // columns.
  struct Case {
    std::string codred;
    std::string expected;
    Issues issues;
  };
  // Blanks are skipped wherever they stand, so "  012" and "12   " both give 12. The hyphen in
  // "1-2" is skipped without an issue, whereas a letter is skipped with one: "A19" still gives
  // 00019. The issue quotes the stored text with its blank fill, hence "A19  ".
  const std::vector<Case> cases = {
      {"     ", "00000", {}},
      {"  012", "00012", {}},
      {"12   ", "00012", {}},
      {"1-2", "00012", {}},
      {"A19", "00019", {"CODRED OddText [A19  ]"}},
      {"x", "00000", {"CODRED OddText [x    ]"}},
  };
  Line line;
  FieldIssues issues;
  for (const Case& c : cases) {
    build530(account("1", c.codred), line, issues);
    EXPECT_EQ(columns(line, 84, 88), c.expected) << "columns 84-88 (CODRED) for '" << c.codred << "'";
    EXPECT_EQ(described(issues), c.issues) << "CODRED '" << c.codred << "'";
  }
}

// Builds a standard entry where the debit account fills its eight characters and the credit
// account only four, so the expected lines show both a full and a blank-filled text.
legacy::LANDOS standardEntry(std::string_view codlp, long long codhis = 7) {
  legacy::LANDOS row;
  row.CODLP = txt<5>(codlp);
  row.CTADEB = txt<8>("11101001");
  row.CTACRE = txt<8>("2110");
  row.CODHIS = dec(codhis);
  return row;
}

TEST(RecordStandardEntry, FullLine) {
  Line line;
  FieldIssues issues;
  for (const auto& [type, build] : kStandardEntryBuilders) {
    // The same code comes out in two forms: as a number in columns 4-8, where "  012" becomes
    // 00012, and as text in columns 39-78, where the leading blanks stay.
    build(standardEntry("  012"), line, issues);
    const std::string expected = ExpectedLine()
                                     .at(1, type)
                                     .at(4, "00012")
                                     .spaces(9, 38)
                                     .text(39, 78, "  012")
                                     .text(79, 118, "11101001")
                                     .text(119, 158, "2110")
                                     .at(159, "00007")
                                     .spaces(164, 1200)
                                     .str();
    EXPECT_TRUE(lineIs(line, expected)) << "type " << type;
    EXPECT_TRUE(issues.empty());
  }
}

TEST(RecordStandardEntry, CodeAsNumberAndAsText) {
  Line line;
  FieldIssues issues;
  // A code stored with its zeros looks the same in both places; the next build has blanks instead
  // of zeros and differs in the text copy only.
  build540(standardEntry("00012"), line, issues);
  EXPECT_EQ(columns(line, 4, 8), "00012") << "columns 4-8 (CODLP)";
  EXPECT_EQ(columns(line, 39, 78), "00012" + spacesOf(35)) << "columns 39-78 (CODLP as text)";

  build100(standardEntry("  012"), line, issues);
  EXPECT_EQ(columns(line, 4, 8), "00012") << "columns 4-8 (CODLP)";
  EXPECT_EQ(columns(line, 39, 43), "  012") << "columns 39-43 (CODLP as text)";

  // The number takes the digit and drops the letter, while the text copy keeps both. The code is
  // used twice but reported once, by its numeric reading.
  build100(standardEntry("1a"), line, issues);
  EXPECT_EQ(columns(line, 4, 8), "00001") << "columns 4-8 (CODLP)";
  EXPECT_EQ(columns(line, 39, 43), "1a   ") << "columns 39-43 (CODLP as text)";
  EXPECT_EQ(described(issues), (Issues{"CODLP OddText [1a   ]"}));
}

// ---------------------------------------------------------------------------------------------
// 500 and 506

QueEmpresa company() {
  // A complete company entry whose values exercise the rules: a lower-case state, a telephone
  // number with a blank and one with a hyphen, leading blanks in REPRES, and both a CGC and a CPF.
  // Values of the same type differ from each other, so two swapped fields cannot go unnoticed.
  // Tests change single fields of it, and the expected tables for 500 and 506 depend on the rest.
  QueEmpresa e;
  e.CODEMP = dec(20);
  e.RAZAO = txt<40>("SORVETERIA SAO ALINE ME");
  e.CPF = txt<11>("11122233344");
  e.CGC = txt<14>("04003315000143");
  e.INSEST = txt<18>("204.903.144.100");
  e.ENDER = txt<40>("Av. Dom Pedro II, 2249 - sala 12");
  e.BAIRR = txt<20>("Ipiranga");
  e.CIDAD = txt<20>("Rio de Janeiro");
  e.ESTAD = txt<2>("rj");
  e.CEP = txt<8>("01310100");
  e.DDD = txt<4>("011");
  e.FONE1 = txt<8>("234 5678");
  // FONE2, DOCUM, DOCU1, CTRSOC and REGNA have no row in the 500 and 506 tables below; if a
  // builder wrote one of them, checkColumns would show it.
  e.FONE2 = txt<8>("99999999");
  e.FAX = txt<8>("3456-789");
  e.PLANO = txt<1>("G");
  e.REPRES = txt<30>("  Joao da Silva");
  e.CARGO = txt<30>("Diretor");
  e.DOCUM = txt<30>("documento");
  e.DOCU1 = txt<30>("documento 1");
  e.CTRSOC = dec(1000000, 2);
  e.DINIAT = Date{1984, 4, 9};
  e.REGNA = txt<40>("registro");
  // Uses all 40 stored characters, of which record 500 shows the first 20, A to T.
  e.SOBNU = txt<40>("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
  e.DTAREG = Date{1985, 3, 25};
  return e;
}

TEST(Company, EntryFromRowCopiesTheTwentyFourFields) {
  const QueEmpresa e = company();
  legacy::EMPDOS row;
  row.CODEMP = e.CODEMP; row.RAZAO = e.RAZAO; row.CPF = e.CPF; row.CGC = e.CGC; row.INSEST = e.INSEST;
  row.ENDER = e.ENDER; row.BAIRR = e.BAIRR; row.CIDAD = e.CIDAD; row.ESTAD = e.ESTAD; row.CEP = e.CEP;
  row.DDD = e.DDD; row.FONE1 = e.FONE1; row.FONE2 = e.FONE2; row.FAX = e.FAX; row.PLANO = e.PLANO;
  row.REPRES = e.REPRES; row.CARGO = e.CARGO; row.DOCUM = e.DOCUM; row.DOCU1 = e.DOCU1; row.CTRSOC = e.CTRSOC;
  row.DINIAT = e.DINIAT; row.REGNA = e.REGNA; row.SOBNU = e.SOBNU; row.DTAREG = e.DTAREG;
  // SIGNAT is set on the row but is not among the fields compared below. Its value 1 differs from
  // CODEMP and CTRSOC, so it cannot pass for either of them.
  row.SIGNAT = dec(1);
  const QueEmpresa copy = entryFromRow(row);
  // One comparison per field, so a failure names the field that was missed or taken from the wrong
  // column.
  EXPECT_EQ(copy.CODEMP, e.CODEMP); EXPECT_EQ(copy.RAZAO, e.RAZAO); EXPECT_EQ(copy.CPF, e.CPF);
  EXPECT_EQ(copy.CGC, e.CGC); EXPECT_EQ(copy.INSEST, e.INSEST); EXPECT_EQ(copy.ENDER, e.ENDER);
  EXPECT_EQ(copy.BAIRR, e.BAIRR); EXPECT_EQ(copy.CIDAD, e.CIDAD); EXPECT_EQ(copy.ESTAD, e.ESTAD);
  EXPECT_EQ(copy.CEP, e.CEP); EXPECT_EQ(copy.DDD, e.DDD); EXPECT_EQ(copy.FONE1, e.FONE1);
  EXPECT_EQ(copy.FONE2, e.FONE2); EXPECT_EQ(copy.FAX, e.FAX); EXPECT_EQ(copy.PLANO, e.PLANO);
  EXPECT_EQ(copy.REPRES, e.REPRES); EXPECT_EQ(copy.CARGO, e.CARGO); EXPECT_EQ(copy.DOCUM, e.DOCUM);
  EXPECT_EQ(copy.DOCU1, e.DOCU1); EXPECT_EQ(copy.CTRSOC, e.CTRSOC); EXPECT_EQ(copy.DINIAT, e.DINIAT);
  EXPECT_EQ(copy.REGNA, e.REGNA); EXPECT_EQ(copy.SOBNU, e.SOBNU); EXPECT_EQ(copy.DTAREG, e.DTAREG);
}

TEST(Record500, EveryColumnAgainstTheLayoutTable) {
  Line line;
  FieldIssues issues;
  build500(company(), line, issues);
  // Stored and written widths differ in several rows: BAIRR and CIDAD are stored with 20
  // characters and written into 25, INSEST goes from 18 into 20, and SOBNU is cut from 40 to 20.
  // The DDD "011" is read as the number 11, which is why it fits two columns.
  checkColumns(line, {
                         {1, 3, "record type", "500"},
                         {4, 8, "CODEMP @n05", "00020"},
                         {9, 48, "RAZAO", padded("SORVETERIA SAO ALINE ME", 40)},
                         {49, 88, "ENDER", padded("Av. Dom Pedro II, 2249 - sala 12", 40)},
                         {89, 93, "\"00000\"", "00000"},
                         {94, 118, "25 spaces", spacesOf(25)},
                         {119, 143, "BAIRR into 25", padded("Ipiranga", 25)},
                         {144, 145, "ESTAD upper case", "RJ"},
                         {146, 170, "CIDAD into 25", padded("Rio de Janeiro", 25)},
                         {171, 178, "CEP @n08", "01310100"},
                         {179, 180, "DDD @n02", "11"},
                         {181, 188, "FONE1 telephone rule @n08", "02345678"},
                         {189, 193, "\"00000\"", "00000"},
                         {194, 201, "FAX telephone rule @n08", "03456789"},
                         {202, 206, "\"00000\"", "00000"},
                         {207, 266, "60 spaces", spacesOf(60)},
                         {267, 267, "document kind", "1"},
                         {268, 281, "CGC @n014", "04003315000143"},
                         {282, 308, "27 zeros", zerosOf(27)},
                         {309, 348, "40 spaces", spacesOf(40)},
                         {349, 359, "11 zeros", zerosOf(11)},
                         {360, 365, "\"100001\"", "100001"},
                         {366, 370, "\"00000\"", "00000"},
                         {371, 380, "DINIAT date rule", "09/04/1984"},
                         {381, 390, "\"00/00/0000\"", "00/00/0000"},
                         {391, 392, "\"00\"", "00"},
                         {393, 399, "\"00/0000\"", "00/0000"},
                         {400, 534, "135 zeros", zerosOf(135)},
                         {535, 554, "INSEST into 20", padded("204.903.144.100", 20)},
                         {555, 555, "\"1\"", "1"},
                         {556, 575, "SOBNU first 20", "ABCDEFGHIJKLMNOPQRST"},
                         {576, 585, "DTAREG date rule", "25/03/1985"},
                         {586, 586, "PLANO", "1"},
                         {587, 590, "\"2711\"", "2711"},
                         {591, 1200, "610 spaces", spacesOf(610)},
                     });
  EXPECT_TRUE(issues.empty()) << ::testing::PrintToString(described(issues));
}

TEST(Record500, DocumentKindAndNumber) {
  struct Case {
    std::string cgc, cpf;
    std::string kind, number;
    Issues issues;
  };
  // A CGC with any nonblank character selects kind 1, even "ABC", whose number is then all zeros
  // with an issue; the CPF is not used as a substitute. A blank CGC selects kind 2, also when the
  // CPF is blank too. The punctuated CGC is stored as "11.222.333/000", whose 11 digits are then
  // zero-filled to 14 columns.
  const std::vector<Case> cases = {
      {"11222333000100", "", "1", "11222333000100", {}},
      {"", "11122233344", "2", "00011122233344", {}},
      {"", "", "2", zerosOf(14), {}},
      {"11222333000100", "99988877766", "1", "11222333000100", {}},   // the CGC wins
      {"11.222.333/0001-00", "", "1", "00011222333000", {}},         // cut to its 14 stored characters
      {"  222333000100", "", "1", "00222333000100", {}},             // a leading blank is still a CGC
      {"", "111.222.333-4", "2", "00000111222333", {}},             // cut to its 11 stored characters
      {"ABC", "11122233344", "1", zerosOf(14), {"CGC OddText [" + padded("ABC", 14) + "]"}},
      {"", "1112223334X", "2", "00001112223334", {"CPF OddText [1112223334X]"}},
  };
  Line line;
  FieldIssues issues;
  for (const Case& c : cases) {
    // Starts from a fresh entry in each case, so nothing set for one case reaches the next.
    QueEmpresa e = company();
    e.CGC = txt<14>(c.cgc);
    e.CPF = txt<11>(c.cpf);
    build500(e, line, issues);
    EXPECT_EQ(columns(line, 267, 267), c.kind) << "column 267 (document kind) for CGC '" << c.cgc << "' CPF '" << c.cpf << "'";
    EXPECT_EQ(columns(line, 268, 281), c.number) << "columns 268-281 (CGC/CPF) for CGC '" << c.cgc << "' CPF '" << c.cpf << "'";
    EXPECT_EQ(described(issues), c.issues) << "CGC '" << c.cgc << "' CPF '" << c.cpf << "'";
  }
}

TEST(Record500, TelephoneRule) {
  struct Case {
    std::string phone;
    std::string expected;
    bool odd;
  };
  // Blanks, hyphens and parentheses are dropped in silence and the remaining digits are written
  // right-aligned with zeros: "(41)3333" gives 00413333. Letters are dropped too but reported.
  // Each text has the full eight characters, so the issue quotes it exactly as written here.
  const std::vector<Case> cases = {
      {"234 5678", "02345678", false},
      {" 2345678", "02345678", false},
      {"234-5678", "02345678", false},
      {"        ", "00000000", false},
      {"2345678 ", "02345678", false},
      {"(41)3333", "00413333", false},
      {"ramal 12", "00000012", true},
  };
  Line line;
  FieldIssues issues;
  for (const Case& c : cases) {
    QueEmpresa e = company();
    // FONE1 and FAX get the same text because they follow the same rule; expecting both results
    // shows that neither field has a rule of its own.
    e.FONE1 = txt<8>(c.phone);
    e.FAX = txt<8>(c.phone);
    build500(e, line, issues);
    EXPECT_EQ(columns(line, 181, 188), c.expected) << "columns 181-188 (FONE1) for '" << c.phone << "'";
    EXPECT_EQ(columns(line, 194, 201), c.expected) << "columns 194-201 (FAX) for '" << c.phone << "'";
    // FONE1 comes first because its columns, 181-188, lie before those of FAX; described keeps
    // that order.
    const Issues expectedIssues =
        c.odd ? Issues{"FONE1 OddText [" + c.phone + "]", "FAX OddText [" + c.phone + "]"} : Issues{};
    EXPECT_EQ(described(issues), expectedIssues) << "telephone '" << c.phone << "'";
  }
}

TEST(Record500, CepAndDdd) {
  struct Case {
    std::string cep, ddd;
    std::string cepColumns, dddColumns;
    Issues issues;
  };
  // "0xx1" yields the digits 0 and 1, so 01 with an OddText issue, while "1234" is a clean number
  // too large for two columns and becomes "##" with an Overflow. "01310-10" has seven digits left
  // and gets one leading zero.
  const std::vector<Case> cases = {
      {"01310100", "011", "01310100", "11", {}},
      {"01310-10", "(41)", "00131010", "41", {}},
      {"        ", "    ", "00000000", "00", {}},
      {"01310100", "0xx1", "01310100", "01", {"DDD OddText [0xx1]"}},
      {"01310100", "1234", "01310100", "##", {"DDD Overflow [1234]"}},
      {"CEP 1234", "11", "00001234", "11", {"CEP OddText [CEP 1234]"}},
  };
  Line line;
  FieldIssues issues;
  for (const Case& c : cases) {
    QueEmpresa e = company();
    e.CEP = txt<8>(c.cep);
    e.DDD = txt<4>(c.ddd);
    build500(e, line, issues);
    EXPECT_EQ(columns(line, 171, 178), c.cepColumns) << "columns 171-178 (CEP) for '" << c.cep << "'";
    EXPECT_EQ(columns(line, 179, 180), c.dddColumns) << "columns 179-180 (DDD) for '" << c.ddd << "'";
    EXPECT_EQ(described(issues), c.issues) << "CEP '" << c.cep << "' DDD '" << c.ddd << "'";
  }
}

TEST(Record500, StateInUpperCase) {
  // The byte 0xE1 stays as it is while the z after it is raised. The escape ends before z because
  // z is no hexadecimal digit; a letter from a to f there would become part of it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sp", "SP"}, {"Rj", "RJ"}, {"MG", "MG"}, {"  ", "  "}, {"s", "S "}, {"\xe1z", "\xe1Z"},  // ASCII letters only
  };
  Line line;
  FieldIssues issues;
  for (const auto& [estad, expected] : cases) {
    QueEmpresa e = company();
    e.ESTAD = txt<2>(estad);
    build500(e, line, issues);
    EXPECT_EQ(columns(line, 144, 145), expected) << "columns 144-145 (ESTAD) for '" << estad << "'";
  }
}

TEST(Record500, PlanType) {
  // Only a capital "G" gives 1. Everything else tried here gives 2, including the lower-case
  // letter and a blank.
  const std::vector<std::pair<std::string, std::string>> cases = {{"G", "1"}, {"I", "2"}, {"g", "2"}, {" ", "2"}, {"X", "2"}};
  Line line;
  FieldIssues issues;
  for (const auto& [plano, expected] : cases) {
    QueEmpresa e = company();
    e.PLANO = txt<1>(plano);
    build500(e, line, issues);
    EXPECT_EQ(columns(line, 586, 586), expected) << "column 586 (PLANO) for '" << plano << "'";
  }
}

TEST(Record500, DateRule) {
  // Each of the two dates is tried once empty and once set, with the other in the opposite state,
  // so exchanged fields would show. An empty date is written as "00/00/0000" here, unlike record
  // 550, where it becomes blanks.
  QueEmpresa e = company();
  e.DINIAT = Date{};
  e.DTAREG = Date{1998, 3, 1};
  Line line;
  FieldIssues issues;
  build500(e, line, issues);
  EXPECT_EQ(columns(line, 371, 380), "00/00/0000") << "columns 371-380 (DINIAT), no date";
  EXPECT_EQ(columns(line, 576, 585), "01/03/1998") << "columns 576-585 (DTAREG)";
  e.DINIAT = Date{1998, 3, 1};
  e.DTAREG = Date{};
  build500(e, line, issues);
  EXPECT_EQ(columns(line, 371, 380), "01/03/1998") << "columns 371-380 (DINIAT)";
  EXPECT_EQ(columns(line, 576, 585), "00/00/0000") << "columns 576-585 (DTAREG), no date";
}

TEST(Record500, LongTextsKeepTheirColumns) {
  // Fills the texts to their stored width, so the checks below can look at the border between each
  // text and the field after it.
  QueEmpresa e = company();
  e.SOBNU = txt<40>("1234567890123456789012345678901234567890");
  e.BAIRR = txt<20>("BBBBBBBBBBBBBBBBBBBB");
  e.ESTAD = txt<2>("pr");
  e.RAZAO = txt<40>("RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR");
  e.ENDER = txt<40>("EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE");
  e.INSEST = txt<18>("IIIIIIIIIIIIIIIIII");
  e.CIDAD = txt<20>("CCCCCCCCCCCCCCCCCCCC");
  e.DTAREG = Date{2000, 8, 23};
  Line line;
  FieldIssues issues;
  build500(e, line, issues);
  // The literal is split where SOBNU ends: 20 characters of the 40 stored, then the date directly
  // after them.
  EXPECT_EQ(columns(line, 556, 585), "12345678901234567890" "23/08/2000") << "columns 556-575 (SOBNU) then 576-585 (DTAREG)";
  EXPECT_EQ(columns(line, 119, 145), "BBBBBBBBBBBBBBBBBBBB" "     " "PR") << "columns 119-143 (BAIRR) then 144-145 (ESTAD)";
  EXPECT_EQ(columns(line, 9, 48), std::string(40, 'R')) << "columns 9-48 (RAZAO)";
  EXPECT_EQ(columns(line, 49, 93), std::string(40, 'E') + "00000") << "columns 49-88 (ENDER) then 89-93";
  // The last character, 0, is the first digit of the CEP at column 171, which shows that the 20
  // letters and 5 blanks did not push it.
  EXPECT_EQ(columns(line, 146, 171), std::string(20, 'C') + "     0") << "columns 146-170 (CIDAD) then CEP";
  EXPECT_EQ(columns(line, 535, 555), std::string(18, 'I') + "  1") << "columns 535-554 (INSEST) then 555";
}

TEST(Record500, CompanyCode) {
  Line line;
  FieldIssues issues;
  QueEmpresa e = company();
  // The largest code that fits five columns. One more, 100000, needs a sixth and turns the field
  // into "#".
  e.CODEMP = dec(99999);
  build500(e, line, issues);
  EXPECT_EQ(columns(line, 4, 8), "99999") << "columns 4-8 (CODEMP)";
  EXPECT_TRUE(issues.empty());
  e.CODEMP = dec(100000);
  build500(e, line, issues);
  EXPECT_EQ(columns(line, 4, 8), "#####") << "columns 4-8 (CODEMP)";
  EXPECT_EQ(described(issues), (Issues{"CODEMP Overflow [100000]"}));
  // Repeats the negative case on record 506, which writes the company code by the same rule. The
  // Overflow left by the build before is gone from the list.
  e.CODEMP = dec(-5);
  build506(e, line, issues);
  EXPECT_EQ(columns(line, 4, 8), "-0005") << "columns 4-8 (CODEMP) of 506";
  EXPECT_EQ(described(issues), (Issues{"CODEMP Negative [-5]"}));
}

TEST(Record506, EveryColumnAgainstTheLayoutTable) {
  Line line;
  FieldIssues issues;
  build506(company(), line, issues);
  const std::string date = "00/00/0000";
  // Three fields come from the entry, CODEMP, REPRES and CARGO; the other rows are the type code
  // and constants. A constant run is listed as one row even when it repeats a value, such as four
  // dates in columns 354-393.
  checkColumns(line, {
                         {1, 3, "record type", "506"},
                         {4, 8, "CODEMP @n05", "00020"},
                         {9, 17, "\"000000001\"", "000000001"},
                         {18, 57, "REPRES into 40, leading spaces kept", padded("  Joao da Silva", 40)},
                         {58, 97, "40 spaces", spacesOf(40)},
                         {98, 102, "\"00000\"", "00000"},
                         {103, 179, "77 spaces", spacesOf(77)},
                         {180, 202, "23 zeros", zerosOf(23)},
                         {203, 312, "110 spaces", spacesOf(110)},
                         {313, 315, "\"110\"", "110"},
                         {316, 325, "\"00/00/0000\"", date},
                         {326, 336, "11 zeros", zerosOf(11)},
                         {337, 337, "\"1\"", "1"},
                         {338, 340, "\"010\"", "010"},
                         {341, 343, "3 spaces", spacesOf(3)},
                         {344, 353, "10 zeros", zerosOf(10)},
                         {354, 393, "\"00/00/0000\" four times", repeat(date, 4)},
                         {394, 395, "\"00\"", "00"},
                         {396, 435, "\"00/00/0000\" four times", repeat(date, 4)},
                         {436, 455, "20 spaces", spacesOf(20)},
                         {456, 457, "\"10\"", "10"},
                         {458, 462, "\"00000\"", "00000"},
                         {463, 487, "25 spaces", spacesOf(25)},
                         {488, 497, "\"00/00/0000\"", date},
                         {498, 529, "32 zeros", zerosOf(32)},
                         {530, 539, "10 spaces", spacesOf(10)},
                         {540, 548, "9 zeros", zerosOf(9)},
                         {549, 551, "3 spaces", spacesOf(3)},
                         {552, 580, "29 zeros", zerosOf(29)},
                         {581, 582, "2 spaces", spacesOf(2)},
                         {583, 592, "\"00/00/0000\"", date},
                         {593, 655, "63 zeros", zerosOf(63)},
                         {656, 695, "CARGO into 40", padded("Diretor", 40)},
                         {696, 839, "144 zeros", zerosOf(144)},
                         {840, 879, "\"00/00/0000\" four times", repeat(date, 4)},
                         {880, 882, "\"000\"", "000"},
                         {883, 902, "\"00/00/0000\" twice", repeat(date, 2)},
                         {903, 1200, "298 spaces", spacesOf(298)},
                     });
  EXPECT_TRUE(issues.empty());
}

TEST(Record506, FullTextsFillTheirColumns) {
  QueEmpresa e = company();
  // Both texts are stored with 30 characters and written into 40, so 10 blanks must follow each.
  // For CARGO the check runs one column further, into the zeros that start at 696.
  e.REPRES = txt<30>(std::string(30, 'R'));
  e.CARGO = txt<30>(std::string(30, 'C'));
  Line line;
  FieldIssues issues;
  build506(e, line, issues);
  EXPECT_EQ(columns(line, 18, 57), std::string(30, 'R') + spacesOf(10)) << "columns 18-57 (REPRES)";
  EXPECT_EQ(columns(line, 656, 696), std::string(30, 'C') + spacesOf(10) + "0") << "columns 656-695 (CARGO) then 696";
}

// ---------------------------------------------------------------------------------------------
// 550


TEST(Record550, FullLine) {
  Line line;
  FieldIssues issues;
  JournalLot lot;
  // With a fresh JournalLot the entry's own lot, 7, is written as left-aligned text in columns
  // 99-113. The amount 1234.56 is written in hundredths and appears twice, at 114 and again at
  // 125.
  build550(journalEntry(), lot, line, issues);
  const std::string expected = ExpectedLine()
                                   .at(1, "550")
                                   .at(4, "05/03/2009")
                                   .text(14, 53, "11101001")
                                   .text(54, 93, "2110")
                                   .at(94, "00012")
                                   .text(99, 113, "7")
                                   .at(114, "00000123456")
                                   .at(125, "00000123456")
                                   .text(136, 155, "NF 1234")
                                   .text(156, 410, "PAGAMENTO DE FORNECEDOR")
                                   .spaces(411, 655)
                                   .at(656, "00000")
                                   .spaces(661, 1200)
                                   .str();
  EXPECT_TRUE(lineIs(line, expected));
  EXPECT_TRUE(issues.empty());
}

TEST(Record550, Amounts) {
  // The expected amount is in hundredths and fills 11 columns, so 5 becomes 500 and 0.29 becomes
  // 29.
  struct Case {
    Decimal valor;
    std::string amount;
    Issues issues;
  };
  // Rounding comes before the sign is decided: -0.004 rounds to zero and is neither signed nor
  // reported, while -0.125 rounds to -13 hundredths and is. A sign uses one column, so the limits
  // are 99999999999 upwards but -9999999999 downwards. A negative amount beyond its limit is
  // reported as Overflow alone. The issue quotes the stored value before rounding.
  const std::vector<Case> cases = {
      {dec(0), "00000000000", {}},
      {dec(0, 2), "00000000000", {}},
      {dec(29, 2), "00000000029", {}},  // 0.29: exact, never 28 through a floating-point product
      {dec(123456, 2), "00000123456", {}},
      {dec(5), "00000000500", {}},
      {dec(125, 3), "00000000013", {}},    // 0.125: halves away from zero
      {dec(124, 3), "00000000012", {}},
      {dec(4, 3), "00000000000", {}},      // 0.004
      {dec(-4, 3), "00000000000", {}},     // -0.004 rounds to zero, without a sign
      {dec(99999999999, 2), "99999999999", {}},
      {dec(100000000000, 2), "###########", {"VALOR Overflow [1000000000.00]"}},
      {dec(-1234, 2), "-0000001234", {"VALOR Negative [-12.34]"}},
      {dec(-125, 3), "-0000000013", {"VALOR Negative [-0.125]"}},
      {dec(-9999999999, 2), "-9999999999", {"VALOR Negative [-99999999.99]"}},
      {dec(-10000000000, 2), "###########", {"VALOR Overflow [-100000000.00]"}},
  };
  Line line;
  FieldIssues issues;
  for (const Case& c : cases) {
    legacy::DIADOS row = journalEntry();
    row.VALOR = c.valor;
    // A new lot per case, so no lot text is carried between the amounts.
    JournalLot lot;
    build550(row, lot, line, issues);
    EXPECT_EQ(columns(line, 114, 124), c.amount) << "columns 114-124 (amount), expected " << c.amount;
    EXPECT_EQ(columns(line, 125, 135), c.amount) << "columns 125-135 (amount again), expected " << c.amount;
    EXPECT_EQ(described(issues), c.issues) << "amount " << c.amount;
  }
}

TEST(Record550, EmptyDateIsSpacesAndTheOtherColumnsStay) {
  legacy::DIADOS row = journalEntry();
  // An empty date becomes ten blanks, not zeros. The other checks confirm that the fields after it
  // keep their columns.
  row.DTALAN = Date{};
  Line line;
  FieldIssues issues;
  JournalLot lot;
  build550(row, lot, line, issues);
  EXPECT_EQ(columns(line, 4, 13), spacesOf(10)) << "columns 4-13 (DTALAN), no date";
  EXPECT_EQ(columns(line, 14, 21), "11101001") << "columns 14-53 (CTADEB)";
  EXPECT_EQ(columns(line, 114, 124), "00000123456") << "columns 114-124 (amount)";
}

TEST(Record550, LongTextsKeepTheirColumns) {
  legacy::DIADOS row = journalEntry();
  // COMPLE fills its 180 stored characters inside a field of 255 columns, leaving 75 blanks,
  // 336-410.
  row.COMPLE = txt<180>(std::string(180, 'c'));
  row.DOCUM = txt<15>(std::string(15, 'd'));
  // Fifteen digits fill the lot text exactly; a sixteenth would be cut, as the carry-over test
  // shows.
  row.LOTE = dec(123456789012345);
  Line line;
  FieldIssues issues;
  JournalLot lot;
  build550(row, lot, line, issues);
  EXPECT_EQ(columns(line, 156, 335), std::string(180, 'c')) << "columns 156-335 (COMPLE)";
  EXPECT_EQ(columns(line, 336, 410), spacesOf(75)) << "columns 336-410 (rest of COMPLE)";
  EXPECT_EQ(columns(line, 136, 150), std::string(15, 'd')) << "columns 136-150 (DOCUM)";
  EXPECT_EQ(columns(line, 151, 155), spacesOf(5)) << "columns 151-155 (rest of DOCUM)";
  EXPECT_EQ(columns(line, 99, 113), "123456789012345") << "columns 99-113 (lot text)";
}

// An entry with lot 0 repeats the latest non-zero lot of its table; a new table starts without one.
TEST(Record550, LotCarriesOverWithinATable) {
  // One journal entry in the sequence. newTable stands last with a default, so a step that stays
  // in the table can leave it out.
  struct Step {
    Decimal lote;
    std::string columns;  // 99-113
    bool newTable = false;
  };
  // The order of the steps matters, because each blank or repeated result depends on the lots
  // before it. The carry-over test is made on the stored value, not the written one: 0.4 is
  // written as "0" but counts as a lot and is not replaced by the 13 before it. A lot that is too
  // long keeps its leading digits.
  const std::vector<Step> steps = {
      {dec(0), spacesOf(15)},  // no lot yet
      {dec(7), padded("7", 15)},
      {dec(0), padded("7", 15)},
      {dec(0), padded("7", 15)},
      {dec(9), padded("9", 15)},
      {dec(0), padded("9", 15)},
      {dec(0), spacesOf(15), true},  // the next table does not take the 9
      {dec(-5), padded("-5", 15)},
      {dec(-5), padded("-5", 15), true},  // the same lot in the next table: its own text again
      {dec(0), padded("-5", 15)},
      {dec(125, 1), padded("13", 15)},             // rounded, no decimal part
      {dec(4, 1), padded("0", 15)},                // 0.4 is not 0: a lot of its own
      {dec(1234567890123456), "123456789012345"},  // cut to its first 15 characters
  };
  // One JournalLot for all the steps; it is what remembers the latest lot. A new one per entry
  // would make each zero lot blank.
  JournalLot lot;
  Line line;
  FieldIssues issues;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Must come before the entry is built, or the first entry of the new table would still take
    // the lot of the old one.
    if (steps[i].newTable) lot.startTable();
    legacy::DIADOS row = journalEntry();
    row.LOTE = steps[i].lote;
    build550(row, lot, line, issues);
    EXPECT_EQ(columns(line, 99, 113), steps[i].columns) << "columns 99-113 (lot text), entry " << i + 1;
  }
}

TEST(Record550, HistoryCode) {
  legacy::DIADOS row = journalEntry();
  // The history code follows the same five-column rule as in record 080: the sign takes one column
  // and the value is reported.
  row.CODHIS = dec(-3);
  Line line;
  FieldIssues issues;
  JournalLot lot;
  build550(row, lot, line, issues);
  EXPECT_EQ(columns(line, 94, 98), "-0003") << "columns 94-98 (CODHIS)";
  EXPECT_EQ(described(issues), (Issues{"CODHIS Negative [-3]"}));
}

// ---------------------------------------------------------------------------------------------
// Every builder, every input: 1200 characters, no line break inside, nothing allocated.

TEST(Records, LineBreaksInATextBecomeSpacesWithAnIssue) {
  legacy::DIADOS row = journalEntry();
  // Holds three line-break characters. Each becomes one blank, so the CR and LF pair gives two
  // blanks and the later columns do not shift.
  row.COMPLE = txt<180>("linha 1\r\nlinha 2\n");
  Line line;
  FieldIssues issues;
  JournalLot lot;
  build550(row, lot, line, issues);
  EXPECT_EQ(columns(line, 156, 175), "linha 1  linha 2    ") << "columns 156-410 (COMPLE)";
  // The three characters give one issue, since the report is per field and not per character.
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].field, "COMPLE");
  EXPECT_EQ(issues[0].kind, FieldIssue::Kind::LineBreak);
  // The issue keeps the original line breaks and has the written width of 255 columns, not the
  // stored width of 180.
  EXPECT_EQ(issues[0].value, padded("linha 1\r\nlinha 2\n", 255));

  QueEmpresa e = company();
  e.RAZAO = txt<40>("A\nB");
  // CARGO is written by record 506 but not by 500, so each builder reports just the field it
  // writes: RAZAO first, then CARGO.
  e.CARGO = txt<30>("\r");
  build500(e, line, issues);
  EXPECT_EQ(columns(line, 9, 11), "A B") << "columns 9-48 (RAZAO)";
  EXPECT_EQ(described(issues), (Issues{"RAZAO LineBreak [" + padded("A\nB", 40) + "]"}));
  build506(e, line, issues);
  EXPECT_EQ(described(issues), (Issues{"CARGO LineBreak [" + padded("\r", 40) + "]"}));

  // The last column of the text columns (575, SOBNU's 20th) and a tab, which is no line break.
  e = company();
  // The CR is the 20th character, the last one that is written. The issue quotes those 20
  // characters, not the 40 stored ones.
  e.SOBNU = txt<40>("1234567890123456789\r");
  build500(e, line, issues);
  EXPECT_EQ(columns(line, 556, 575), "1234567890123456789 ") << "columns 556-575 (SOBNU)";
  EXPECT_EQ(described(issues), (Issues{"SOBNU LineBreak [1234567890123456789\r]"}));
  e = company();
  // A tab passes through unchanged and without an issue; of the control characters tried here, CR
  // and LF are the ones replaced.
  e.ENDER = txt<40>("RUA\tA");
  build500(e, line, issues);
  EXPECT_EQ(columns(line, 49, 53), "RUA\tA") << "columns 49-88 (ENDER)";
  EXPECT_TRUE(issues.empty());
}

// Makes rows from a seeded generator, so a failing iteration comes back with the same seed. The
// engine's sequence is fixed by the standard but that of the distribution is not, so another
// standard library may yield other rows.
class RandomRows {
 public:
  explicit RandomRows(unsigned seed) : rng_(seed) {}

  template <std::size_t N>
  Text<N> text() {
    Text<N> t;
    // Chosen once per text rather than per character, so completely blank and purely numeric
    // fields occur often enough to reach the rules that depend on them.
    const int kind = pick(4);
    for (char& c : t.bytes) {
      if (kind == 0) c = ' ';
      else if (kind == 1) c = static_cast<char>('0' + pick(10));
      else if (kind == 2) c = " 0123456789-./()\r\n"[pick(18)];
      else c = static_cast<char>(pick(256));
      // Comes after the choice of the character, whatever its kind. If the marker could occur in a
      // row, expectWholeLine would take it for a column the builder had skipped.
      if (c == kUnset) c = 'x';  // the marker of columns a builder left unfilled
    }
    return t;
  }
  // Draws 0 to 39 digits and 0 to 11 decimal places. With no digits the value is zero, possibly
  // with the negative flag set, and many values are far too large for their fields.
  Decimal decimal() {
    Decimal d;
    d.negative = pick(2) == 1;
    d.scale = pick(12);
    const int digits = pick(40);
    for (int i = 0; i < digits; ++i) d.digits = d.digits * 10 + static_cast<unsigned>(pick(10));
    return d;
  }
  Date date() {
    // About one date in four is empty. The others run from year -100 to 19899, month 0 to 14 and
    // day 0 to 39, so impossible dates are included on purpose of the range. Values inside braces
    // are evaluated from left to right, which keeps the order of the draws fixed.
    if (pick(4) == 0) return Date{};
    return Date{pick(20000) - 100, pick(15), pick(40)};
  }
  // Gives 0 to n - 1; n must be at least 1, because the distribution requires a range that is not
  // reversed.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  std::mt19937 rng_;
};

// Checks what holds for a line whatever the input was: full width, no CR or LF, and no column left
// unwritten. The last point has meaning only if the caller filled the line with kUnset before
// building. The iteration in the messages tells which random row to reproduce.
void expectWholeLine(const Line& line, std::string_view builder, int iteration) {
  const std::string_view s = lineView(line);
  ASSERT_EQ(s.size(), static_cast<std::size_t>(kLineWidth));
  const auto cr = s.find('\r'), lf = s.find('\n');
  ASSERT_EQ(cr, std::string_view::npos) << builder << " iteration " << iteration << ": CR at column " << cr + 1;
  ASSERT_EQ(lf, std::string_view::npos) << builder << " iteration " << iteration << ": LF at column " << lf + 1;
  EXPECT_EQ(s.find(kUnset), std::string_view::npos);
}

TEST(Records, AnyInputGivesOneWholeLine) {
  RandomRows r(20240611);
  Line line;
  FieldIssues issues;
  for (int i = 0; i < 3000; ++i) {
    // Done before each build, so that a column the builder skips shows the marker instead of a
    // plausible character from the line before.
    line.fill(kUnset);
    // The braces fix the order of the draws, from left to right; function arguments in parentheses
    // would not. They also rely on the order of the row's members.
    legacy::HISDOS h{r.decimal(), r.text<30>(), r.decimal()};
    kHistoryBuilders[r.pick(2)].build(h, line, issues);
    expectWholeLine(line, "build080/520", i);

    line.fill(kUnset);
    legacy::PLCDOS p{r.text<8>(), r.text<5>(), r.text<40>(), r.text<1>(), r.decimal()};
    kAccountBuilders[r.pick(2)].build(p, line, issues);
    expectWholeLine(line, "build090/530", i);

    line.fill(kUnset);
    legacy::LANDOS l{r.text<5>(), r.text<8>(), r.text<8>(), r.decimal(), r.decimal()};
    kStandardEntryBuilders[r.pick(2)].build(l, line, issues);
    expectWholeLine(line, "build100/540", i);

    // The fields not drawn here, such as FONE2 and REGNA, are those with no row in the 500 and 506
    // tables.
    QueEmpresa e;
    e.CODEMP = r.decimal();
    e.RAZAO = r.text<40>();
    e.CPF = r.text<11>();
    e.CGC = r.text<14>();
    e.INSEST = r.text<18>();
    e.ENDER = r.text<40>();
    e.BAIRR = r.text<20>();
    e.CIDAD = r.text<20>();
    e.ESTAD = r.text<2>();
    e.CEP = r.text<8>();
    e.DDD = r.text<4>();
    e.FONE1 = r.text<8>();
    e.FAX = r.text<8>();
    e.PLANO = r.text<1>();
    e.REPRES = r.text<30>();
    e.CARGO = r.text<30>();
    e.DINIAT = r.date();
    e.SOBNU = r.text<40>();
    e.DTAREG = r.date();
    line.fill(kUnset);
    build500(e, line, issues);
    expectWholeLine(line, "build500", i);
    line.fill(kUnset);
    // Builds 506 from the entry just used for 500, with the marker filled in again between the
    // two.
    build506(e, line, issues);
    expectWholeLine(line, "build506", i);

    legacy::DIADOS d{r.date(), r.text<8>(), r.text<8>(), r.decimal(), r.text<15>(), r.text<180>(),
                     r.decimal(), r.decimal(), r.decimal()};
    line.fill(kUnset);
    JournalLot lot;
    // Gives the new lot a random value first, so build550 also meets a lot that has already been
    // used.
    lot.take(r.decimal());
    build550(d, lot, line, issues);
    expectWholeLine(line, "build550", i);
  }
  line.fill(kUnset);
  // Once is enough, since this builder has no input that could vary.
  build070(line);
  expectWholeLine(line, "build070", 0);
}

// A journal scan builds line after line in one prepared buffer: every line and its issues equal
// those of build550 on a fresh line, whatever the line before held (overflows, line breaks, a
// shorter lot).
TEST(Records, PreparedJournalLinesEqualFreshOnes) {
  RandomRows r(20261218);
  Line reused;
  // Called once, before the loop. After that the buffer is never refilled, so a column that
  // build550Prepared fails to overwrite would keep the previous entry's text and differ from the
  // fresh line.
  prepare550(reused);
  // Each builder needs its own lot. Both see the same entries in the same order and so carry the
  // same lot; a shared one would be advanced twice per entry.
  JournalLot lotReused, lotFresh;
  FieldIssues issuesReused, issuesFresh;
  for (int i = 0; i < 3000; ++i) {
    legacy::DIADOS d{r.date(), r.text<8>(), r.text<8>(), r.decimal(), r.text<15>(), r.text<180>(),
                     r.decimal(), r.decimal(), r.decimal()};
    Line fresh;
    // The fresh line starts from the marker, so it cannot match the reused one through a column
    // that build550 left alone.
    fresh.fill(kUnset);
    build550(d, lotFresh, fresh, issuesFresh);
    build550Prepared(d, lotReused, reused, issuesReused);
    // Stops the test at the first difference, because a wrong buffer or lot could repeat the same
    // fault in the entries after it.
    ASSERT_EQ(lineView(reused), lineView(fresh)) << "entry " << i;
    ASSERT_EQ(described(issuesReused), described(issuesFresh)) << "entry " << i;
  }
}

// Building a line, and reading a valid one back, allocate nothing: a file of a million lines
// costs no allocation per line either way.
TEST(Records, BuildingAndReadingNormalLinesAllocatesNothing) {
  // The rows are made before the count is read, so building them costs nothing in the measurement.
  // None of them causes an issue.
  const legacy::HISDOS h{dec(7), txt<30>("HISTORICO"), dec(0)};
  const legacy::PLCDOS p = account(" 1110100", "  012");
  const legacy::LANDOS l = standardEntry("  012");
  const QueEmpresa e = company();
  const legacy::DIADOS d = journalEntry();
  JournalLot lot;
  Line line;
  FieldIssues issues;
  ReadLine read;
  std::size_t invalid = 0;
  {
    // Without a working counter the difference below would be 0 whatever the builders did, so the
    // test refuses to go on.
    ASSERT_TRUE(testkit::allocationCounterCounts());
  }
  const std::int64_t before = testkit::allocationCount();
  // Reads back the line just built and adds up the invalid ones. The check itself waits until
  // after the loop, so no assertion runs while allocations are being counted.
  const auto readBack = [&] {
    readLine(lineView(line), 1, true, read);
    invalid += read.valid() ? 0 : 1;
  };
  for (int i = 0; i < 1000; ++i) {
    build070(line);
    readBack();
    build080(h, line, issues);
    readBack();
    build530(p, line, issues);
    readBack();
    build100(l, line, issues);
    readBack();
    build500(e, line, issues);
    readBack();
    build506(e, line, issues);
    readBack();
    build550(d, lot, line, issues);
    readBack();
    // build550Prepared relies on this having run on the same line; here it is repeated in each
    // pass because the other builders use that line too.
    prepare550(line);
    build550Prepared(d, lot, line, issues);
    readBack();
  }
  // Each of the 1000 passes builds and reads eight lines: one for each of the seven builders and
  // one for the prepared form of 550.
  EXPECT_EQ(testkit::allocationCount() - before, 0) << "heap allocations while building and reading 8000 lines";
  EXPECT_TRUE(issues.empty());
  EXPECT_EQ(invalid, 0u);
}

// The layouts themselves: their fields in order, and 520/530/540 sharing 080/090/100.
TEST(Layouts, SharedLayoutsAndFieldLookup) {
  // Compares addresses, not contents: both types must use one and the same table, so a change to
  // it reaches both. An equal copy would fail.
  EXPECT_EQ(layouts::layoutOf(RecordType::k520).data(), layouts::k080.data());
  EXPECT_EQ(layouts::layoutOf(RecordType::k530).data(), layouts::k090.data());
  EXPECT_EQ(layouts::layoutOf(RecordType::k540).data(), layouts::k100.data());
  // Turning a type into its code and back must return the same type, for each entry of
  // kRecordTypes.
  for (RecordType t : kRecordTypes) {
    RecordType back{};
    EXPECT_TRUE(recordTypeOf(typeCode(t), back) && back == t) << typeCode(t);
  }
  RecordType none{};
  // The code must match in all its characters: shorter, longer and blank-padded forms of a real
  // code are refused as well as an unknown one.
  for (std::string_view code : {"999", "52", "5200", " 80", "080 "}) EXPECT_FALSE(recordTypeOf(code, none)) << code;
  // Column 175 lies in the middle of the CEP field, 171-178, so this shows a lookup by range and
  // not by starting column.
  const layouts::Field* f = layouts::fieldAt(layouts::k500, 175);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text, "CEP");
  EXPECT_EQ(f->first, 171);
  EXPECT_EQ(f->last(), 178);
  // These checks fail the compilation, not the test run. The second argument is a width: blanks
  // 1-600 followed by 599 from column 602 end at 1200 but leave 601 uncovered. In the next one,
  // column 600 is covered twice.
  static_assert(!layouts::tilesLine(std::array{layouts::spaces(1, 600), layouts::spaces(602, 599)}), "a gap");
  static_assert(!layouts::tilesLine(std::array{layouts::spaces(1, 600), layouts::spaces(600, 601)}), "an overlap");
  static_assert(!layouts::tilesLine(std::array{layouts::spaces(1, 1199)}), "short");
  // Seven characters do not divide 1200: 171 repetitions give 1197. The five zeros of the next
  // check fit 240 times and are accepted.
  static_assert(!layouts::tilesLine(std::array{layouts::literal(1, 1200, "0000000")}), "literal not a whole repetition");
  static_assert(layouts::tilesLine(std::array{layouts::literal(1, 1200, "00000")}));
  // Two characters would repeat exactly 600 times, so the line break is the only reason for
  // refusing this one.
  static_assert(!layouts::tilesLine(std::array{layouts::literal(1, 1200, "\r\n")}), "a line break in a literal");
  using layouts::field;
  using layouts::Picture;
  constexpr auto code = layouts::number<&legacy::DIADOS::CODHIS>;
  // The accepted form comes first: five digits in five columns. The refused ones after it are
  // variations of it, so each shows what the changed part does.
  static_assert(layouts::tilesLine(std::array{field(1, 5, "CODHIS", Picture::n05, code), layouts::spaces(6, 1195)}));
  static_assert(!layouts::tilesLine(std::array{field(1, 6, "CODHIS", Picture::n05, code), layouts::spaces(7, 1194)}),
                "a picture narrower than its field");
  static_assert(!layouts::tilesLine(std::array{field(1, 5, "CODHIS", Picture::x, code), layouts::spaces(6, 1195)}),
                "a number under the text picture");
  static_assert(!layouts::tilesLine(std::array{field(1, 10, "DTALAN", Picture::n011, layouts::date<&legacy::DIADOS::DTALAN>),
                                               layouts::spaces(11, 1190)}),
                "a date under a number picture");
  // The argument of sameAs is the starting column of the field to repeat. Here it names column 6
  // while the repetition stands at column 1, before its source.
  static_assert(!layouts::tilesLine(std::array{field(1, 5, "A", Picture::n05, layouts::sameAs(6)),
                                               field(6, 5, "B", Picture::n05, code), layouts::spaces(11, 1190)}),
                "a repetition of a later field");
  // A layout is tied to the row type its fields read from, so the 550 table is accepted for a
  // journal row and refused for a history row.
  static_assert(layouts::readsRow<legacy::DIADOS>(layouts::k550) && !layouts::readsRow<legacy::HISDOS>(layouts::k550));
}

}  // namespace
}  // namespace generator
