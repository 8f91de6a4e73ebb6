#include "generator/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "generator/records.h"
#include "generator/test_rows.h"
#include "tests/support/fake_io.h"

namespace generator {
namespace {

using legacy::Date;
using legacy::Decimal;
using legacy::Text;
using test_rows::dec;
using test_rows::journalEntry;



QueEmpresa company() {
  QueEmpresa e;
  e.CODEMP = dec(20);
  e.RAZAO = Text<40>("SORVETERIA SAO ALINE ME");
  e.CGC = Text<14>("04003315000143");
  e.CEP = Text<8>("01310100");
  e.DDD = Text<4>("011");
  e.PLANO = Text<1>("G");
  e.DTAREG = Date{1985, 3, 25};  // DINIAT stays without a date: "00/00/0000"
  return e;
}

std::string line550(const legacy::DIADOS& row = journalEntry()) {
  JournalLot lot;
  Line line;
  FieldIssues issues;
  build550(row, lot, line, issues);
  return std::string(lineView(line));
}

std::string built080() {
  Line line;
  FieldIssues issues;
  build080(legacy::HISDOS{dec(7), Text<30>("HISTORICO"), dec(0)}, line, issues);
  return std::string(lineView(line));
}
std::string built090() {
  Line line;
  FieldIssues issues;
  build090(legacy::PLCDOS{Text<8>("11101001"), Text<5>("  012"), Text<40>("CAIXA"), Text<1>("A"), dec(0)}, line, issues);
  return std::string(lineView(line));
}
std::string built500(const QueEmpresa& e = company()) {
  Line line;
  FieldIssues issues;
  build500(e, line, issues);
  return std::string(lineView(line));
}
std::string built506() {
  QueEmpresa e = company();
  e.REPRES = Text<30>("JOAO DA SILVA");
  Line line;
  FieldIssues issues;
  build506(e, line, issues);
  return std::string(lineView(line));
}

std::string with(std::string line, int column, std::string_view text) {
  const auto at = static_cast<std::size_t>(column - 1);
  if (at + text.size() > line.size()) line.resize(at + text.size());
  std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(at));
  return line;
}

ReadLine read(std::string_view text, bool crLf = true) {
  ReadLine line;
  readLine(text, 1, crLf, line);
  return line;
}

// Every field of a built line reads back as the value it was built from.
TEST(LineReader, ReadsTheFieldsOfBuiltLines) {
  // A ReadLine shows the text it read: each line read stays alive beside it.
  const std::string built = line550();
  ReadLine r = read(built);
  ASSERT_TRUE(r.valid()) << describeProblem(r.problems()[0]);
  ASSERT_TRUE(r.typeKnown());
  EXPECT_EQ(r.type(), RecordType::k550);
  ASSERT_EQ(r.fields().size(), layouts::k550.size());
  const ReadField* date = r.field("DTALAN");
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->kind, ValueKind::Date);
  EXPECT_EQ(date->date, (Date{2009, 3, 5}));
  EXPECT_EQ(date->first(), 4);
  EXPECT_EQ(date->last(), 13);
  EXPECT_EQ(r.field("CODHIS")->kind, ValueKind::Integer);
  EXPECT_EQ(r.field("CODHIS")->number, 12);
  EXPECT_EQ(r.field("CTADEB")->kind, ValueKind::Text);
  EXPECT_EQ(r.field("CTADEB")->text, std::string("11101001") + std::string(32, ' '));
  EXPECT_EQ(r.field("LOTE")->text.substr(0, 2), "7 ");
  const ReadField* second = r.fieldAt(130);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->first(), 125);
  for (const ReadField* amount : {r.field("VALOR"), second}) {
    EXPECT_EQ(amount->kind, ValueKind::Hundredths);
    EXPECT_EQ(amount->number, 123456);
  }
  EXPECT_EQ(r.fieldAt(700)->kind, ValueKind::Fixed);
  EXPECT_EQ(r.fieldAt(700)->name(), "");

  // A negative amount, as the builder shows it, and an entry without a date.
  legacy::DIADOS row = journalEntry();
  row.VALOR = dec(-1234, 2);
  row.DTALAN = Date{};
  const std::string negative = line550(row);
  r = read(negative);
  ASSERT_TRUE(r.valid());
  EXPECT_EQ(r.field("VALOR")->number, -1234);
  EXPECT_EQ(r.fieldAt(125)->number, -1234);
  EXPECT_EQ(r.field("DTALAN")->kind, ValueKind::NoDate);

  // 500: the date rule's "00/00/0000" is no date; codes read as numbers.
  Line line;
  FieldIssues issues;
  build500(company(), line, issues);
  r = read(lineView(line));
  ASSERT_TRUE(r.valid()) << describeProblem(r.problems()[0]);
  EXPECT_EQ(r.field("CODEMP")->number, 20);
  EXPECT_EQ(r.field("DINIAT")->kind, ValueKind::NoDate);
  EXPECT_EQ(r.field("DTAREG")->date, (Date{1985, 3, 25}));
  EXPECT_EQ(r.field("CEP")->number, 1310100);
  EXPECT_EQ(r.field("DDD")->number, 11);
  EXPECT_EQ(r.field("CGC/CPF")->number, 4003315000143);
  EXPECT_EQ(r.field("tipo de documento")->number, 1);
  EXPECT_EQ(r.field("PLANO")->number, 1);
}

// 520/530/540 are read by the layouts of 080/090/100 and keep their own type.
TEST(LineReader, SharedLayoutsKeepTheirType) {
  const legacy::HISDOS h{dec(7), Text<30>("HISTORICO"), dec(0)};
  const legacy::PLCDOS p{Text<8>("11101001"), Text<5>("  012"), Text<40>("CAIXA"), Text<1>("A"), dec(0)};
  const legacy::LANDOS l{Text<5>("00012"), Text<8>("1110"), Text<8>("2110"), dec(3), dec(0)};
  struct Case {
    RecordType type;
    std::string line;
    std::string_view field;
    std::int64_t value;
  };
  Line line;
  FieldIssues issues;
  std::vector<Case> cases;
  const auto add = [&](RecordType type, auto build, const auto& row, std::string_view field, std::int64_t value) {
    build(row, line, issues);
    cases.push_back({type, std::string(lineView(line)), field, value});
  };
  add(RecordType::k080, build080, h, "CODHIS", 7);
  add(RecordType::k520, build520, h, "CODHIS", 7);
  add(RecordType::k090, build090, p, "CODRED", 12);
  add(RecordType::k530, build530, p, "tipo de conta", 2);
  add(RecordType::k100, build100, l, "CODLP", 12);
  add(RecordType::k540, build540, l, "CODHIS", 3);
  build070(line);
  cases.push_back({RecordType::k070, std::string(lineView(line)), "tipo", 70});
  for (const Case& c : cases) {
    const ReadLine r = read(c.line);
    EXPECT_TRUE(r.valid()) << typeCode(c.type);
    EXPECT_EQ(r.type(), c.type);
    EXPECT_EQ(r.fields().data()[0].layout, layouts::layoutOf(c.type).data());
    ASSERT_NE(r.field(c.field), nullptr) << typeCode(c.type) << " " << c.field;
    EXPECT_EQ(r.field(c.field)->number, c.value) << typeCode(c.type) << " " << c.field;
  }
}

// Each kind of invalid line: the fault, the column and the field it names.
TEST(LineReader, ReportsEachKindOfInvalidLine) {
  struct Case {
    std::string what;
    std::string text;
    bool crLf;
    LineFault fault;
    int column;
    std::string_view field;  // empty: no field
    std::size_t problems = 1;
  };
  const std::string ok = line550();
  const std::string l080 = built080(), l090 = built090(), l500 = built500(), l506 = built506();
  const std::vector<Case> cases = {
      {"one character short", ok.substr(0, 1199), true, LineFault::Width, 0, ""},
      {"one character more", ok + " ", true, LineFault::Width, 0, ""},
      {"bare LF", ok, false, LineFault::LineEnd, 1201, ""},
      {"CR inside", with(ok, 300, "\r"), true, LineFault::LineEnd, 300, ""},
      {"unknown type", with(ok, 1, "999"), true, LineFault::UnknownType, 1, ""},
      {"letter in a code", with(ok, 96, "a"), true, LineFault::NotDigit, 96, "CODHIS"},
      {"sign inside a code", with(ok, 95, "-"), true, LineFault::NotDigit, 95, "CODHIS"},
      {"letter in an amount", with(with(ok, 120, "x"), 131, "x"), true, LineFault::NotDigit, 120, "VALOR", 2},
      {"sign inside an amount", with(with(ok, 118, "-"), 129, "-"), true, LineFault::NotDigit, 118, "VALOR", 2},
      {"31 February", with(ok, 4, "31/02/2009"), true, LineFault::ImpossibleDate, 4, "DTALAN"},
      {"29 February of a common year", with(ok, 4, "29/02/2010"), true, LineFault::ImpossibleDate, 4, "DTALAN"},
      {"month 13", with(ok, 4, "01/13/2009"), true, LineFault::ImpossibleDate, 4, "DTALAN"},
      {"zeros for no date in a 550", with(ok, 4, "00/00/0000"), true, LineFault::ImpossibleDate, 4, "DTALAN"},
      {"dashes for slashes", with(ok, 4, "05-03-2009"), true, LineFault::ImpossibleDate, 4, "DTALAN"},
      {"amounts differ", with(ok, 135, "7"), true, LineFault::AmountsDiffer, 125, "VALOR"},
      {"fixed zeros changed", with(ok, 659, "1"), true, LineFault::FixedText, 659, ""},
      {"fixed spaces changed", with(ok, 1200, "x"), true, LineFault::FixedText, 1200, ""},
      {"29 February of a century not a leap year", with(ok, 4, "29/02/1900"), true, LineFault::ImpossibleDate, 4, "DTALAN"},
      {"part of an overflow mark", with(ok, 94, "##0##"), true, LineFault::NotDigit, 94, "CODHIS"},
      {"a sign where the value has none", with(l090, 84, "-0012"), true, LineFault::NotDigit, 84, "CODRED"},
      {"negative zero", with(with(ok, 114, "-0000000000"), 125, "-0000000000"), true, LineFault::NegativeZero, 114,
       "VALOR", 2},
      {"history text fill", with(l080, 45, "X"), true, LineFault::TextFill, 45, "DESCR"},
      {"account code fill", with(l090, 20, "X"), true, LineFault::TextFill, 20, "CODCTA"},
      {"representative fill", with(l506, 50, "X"), true, LineFault::TextFill, 50, "REPRES"},
      {"complement fill", with(ok, 400, "X"), true, LineFault::TextFill, 400, "COMPLE"},
      {"account kind 7", with(l090, 109, "7"), true, LineFault::Domain, 109, "tipo de conta"},
      {"account kind 1 of an 8-character code", with(l090, 109, "1"), true, LineFault::Disagrees, 109, "tipo de conta"},
      {"overflow mark in a one-digit code", with(l090, 109, "#"), true, LineFault::NotDigit, 109, "tipo de conta"},
      {"document kind 0", with(l500, 267, "0"), true, LineFault::Domain, 267, "tipo de documento"},
      {"plan type 9", with(l500, 586, "9"), true, LineFault::Domain, 586, "PLANO"},
      {"state in lower case", with(l500, 144, "sp"), true, LineFault::LowerCase, 144, "ESTAD"},
      {"lot of letters", with(ok, 99, "ABC"), true, LineFault::LotText, 99, "LOTE"},
      {"lot after a blank", with(ok, 99, " 7"), true, LineFault::LotText, 99, "LOTE"},
      {"lot with a leading zero", with(ok, 99, "07"), true, LineFault::LotText, 99, "LOTE"},
  };
  for (const Case& c : cases) {
    const ReadLine r = read(c.text, c.crLf);
    ASSERT_EQ(r.problems().size(), c.problems) << c.what;
    const LineProblem& p = r.problems()[0];
    EXPECT_EQ(p.fault, c.fault) << c.what;
    EXPECT_EQ(p.column, c.column) << c.what;
    EXPECT_EQ(p.line, 1u) << c.what;
    EXPECT_EQ(p.field != nullptr && p.field->fill == layouts::Fill::Source ? p.field->text : "", c.field) << c.what;
    if (p.field != nullptr) {
      const ReadField* f = r.fieldAt(p.field->first);
      ASSERT_NE(f, nullptr) << c.what;
      EXPECT_FALSE(f->valid) << c.what;
    }
    EXPECT_FALSE(describeProblem(p).empty());
  }
  // A line with several faults lists each; one of the wrong width has no fields to read.
  const std::string shortLine = with(ok, 1, "999").substr(0, 10);
  const ReadLine r = read(shortLine, false);
  EXPECT_EQ(r.problems().size(), 3u);
  EXPECT_TRUE(r.fields().empty());
  EXPECT_FALSE(r.typeKnown());
}

// The writer's own marks of a value it could not show read back as losses of a valid line: the
// sign of a negative number column with its value, the '#' of one too large without any.
TEST(LineReader, ReadsTheWritersMarksAsLosses) {
  legacy::DIADOS negative = journalEntry();
  negative.VALOR = dec(-1234, 2);
  legacy::DIADOS huge = journalEntry();
  huge.VALOR = dec(100000000000, 0);
  QueEmpresa minus7 = company();
  minus7.CODEMP = dec(-7);
  minus7.CEP = Text<8>("");
  struct Case {
    std::string what;
    std::string text;
    std::string_view field;
    FormatProblem mark;
    std::int64_t number;
  };
  const std::vector<Case> cases = {
      {"a negative history code", with(line550(), 94, "-0012"), "CODHIS", FormatProblem::Negative, -12},
      {"a history code too large", with(line550(), 94, "#####"), "CODHIS", FormatProblem::Overflow, 0},
      {"a negative amount, one loss for both columns", line550(negative), "VALOR", FormatProblem::Negative, -1234},
      {"an amount too large", line550(huge), "VALOR", FormatProblem::Overflow, 0},
      {"a negative company code", built500(minus7), "CODEMP", FormatProblem::Negative, -7},
      {"a CEP too large", with(built500(), 171, "########"), "CEP", FormatProblem::Overflow, 0},
  };
  for (const Case& c : cases) {
    const ReadLine r = read(c.text);
    ASSERT_TRUE(r.valid()) << c.what << ": " << describeProblem(r.problems()[0]);
    ASSERT_EQ(r.losses().size(), 1u) << c.what;
    const LineLoss& loss = r.losses()[0];
    EXPECT_EQ(loss.field->text, c.field) << c.what;
    EXPECT_EQ(loss.mark, c.mark) << c.what;
    const ReadField* f = r.field(c.field);
    EXPECT_EQ(f->mark, c.mark) << c.what;
    EXPECT_EQ(f->valid, c.mark != FormatProblem::Overflow) << c.what;
    EXPECT_EQ(f->number, c.number) << c.what;
  }
  // The century's leap day is a date like any other.
  const std::string leapDay = with(line550(), 4, "29/02/2000");
  const ReadLine leap = read(leapDay);
  ASSERT_TRUE(leap.valid());
  EXPECT_EQ(leap.field("DTALAN")->date, (Date{2000, 2, 29}));
}

// The operator's sentences name the line, the columns, the field and what was found.
TEST(LineReader, DescribesProblemsInPortuguese) {
  const std::string ok = line550();
  const auto first = [](const std::string& text, bool crLf = true) {
    ReadLine line;
    readLine(text, 12, crLf, line);
    return describeProblem(line.problems()[0]);
  };
  EXPECT_EQ(first(with(ok, 4, "31/02/2009")), "Linha 12, colunas 4-13 (DTALAN): \"31/02/2009\" não é uma data válida.");
  EXPECT_EQ(first(with(ok, 135, "7")), "Linha 12, colunas 125-135 (VALOR): 1.234,57 difere do valor das colunas 114-124.");
  EXPECT_EQ(first(ok.substr(0, 1199)), "Linha 12: 1199 caracteres antes do fim de linha, em vez de 1200.");
  EXPECT_EQ(first(ok, false), "Linha 12: não termina com CR LF.");
  EXPECT_EQ(first(with(ok, 96, "\xe7")), "Linha 12, colunas 94-98 (CODHIS): \"00\xc3\xa7" "12\" contém caractere que não é dígito na coluna 96.");
  EXPECT_EQ(first(with(ok, 659, "1")), "Linha 12, colunas 656-660: \"10\" na coluna 659, onde o leiaute tem \"00000\".");
  EXPECT_EQ(first(with(built080(), 45, "X")),
            "Linha 12, colunas 9-48 (DESCR): \"X   \" na coluna 45, depois dos 30 caracteres do campo da tabela, onde "
            "a geração grava espaços.");
  EXPECT_EQ(first(with(built090(), 109, "7")), "Linha 12, coluna 109 (tipo de conta): \"7\" não é um valor do campo (1 ou 2).");
  EXPECT_EQ(first(with(built090(), 109, "1")),
            "Linha 12, coluna 109 (tipo de conta): \"1\" não condiz com o código da conta (colunas 4-11).");
  const std::string negative = with(ok, 94, "-0012");  // a ReadLine shows the text it read: kept alive
  ReadLine line;
  readLine(negative, 12, true, line);
  ASSERT_EQ(line.losses().size(), 1u);
  EXPECT_EQ(describeLoss(line.losses()[0]),
            "Linha 12, colunas 94-98 (CODHIS): \"-0012\": valor negativo, gravado com o sinal \"-\" (perda).");
}

using MemoryFile = testkit::MemoryReadFile;

// The lines a company's journal line may follow: the 070 line and a 500 line.
std::vector<std::string> head() {
  Line line;
  FieldIssues issues;
  build070(line);
  std::vector<std::string> lines{std::string(lineView(line))};
  build500(company(), line, issues);
  lines.emplace_back(lineView(line));
  return lines;
}

std::string fileOf(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& l : lines) file += l + "\r\n";
  return file;
}

std::vector<std::string> readAll(LineReader& reader, std::vector<std::int64_t>* companies = nullptr,
                                 std::vector<std::uint64_t>* invalid = nullptr) {
  std::vector<std::string> lines;
  ReadLine line;
  while (reader.next(line)) {
    lines.emplace_back(line.text());
    if (companies) companies->push_back(line.company());
    if (invalid && !line.valid()) invalid->push_back(line.number());
  }
  return lines;
}

// Through a small buffer and short reads: every line whole, in order, with its company.
TEST(LineReader, StreamsAFileThroughItsBuffer) {
  Line line;
  FieldIssues issues;
  QueEmpresa a = company(), b = company();
  b.CODEMP = dec(31);
  build500(a, line, issues);
  const std::string l500a(lineView(line));
  build500(b, line, issues);
  const std::string l500b(lineView(line));
  build070(line);
  const std::string l070(lineView(line));
  std::vector<std::string> lines = {l070, l500a};
  for (int i = 0; i < 20; ++i) lines.push_back(line550());
  lines.push_back(l500b);
  lines.push_back(line550());
  for (std::size_t piece : {std::size_t{1} << 20, std::size_t{1000}, std::size_t{7}}) {
    MemoryFile file(fileOf(lines), piece);
    LineReader reader(file, 0);  // the smallest buffer it takes
    std::vector<std::int64_t> companies;
    std::vector<std::uint64_t> invalid;
    EXPECT_EQ(readAll(reader, &companies, &invalid), lines) << "pieces of " << piece;
    EXPECT_TRUE(invalid.empty());
    EXPECT_FALSE(reader.readFailed());
    EXPECT_EQ(reader.lines(), lines.size());
    ASSERT_EQ(companies.size(), lines.size());
    EXPECT_EQ(companies[0], -1);
    EXPECT_EQ(companies[1], 20);
    EXPECT_EQ(companies[21], 20);
    EXPECT_EQ(companies[22], 31);
    EXPECT_EQ(companies[23], 31);
  }
}

TEST(LineReader, OddFilesAndFailedReads) {
  const std::string ok = line550();
  {
    // After the lines a company's journal line follows, a line far longer than the buffer, then a
    // good one, then a last line without its end.
    const std::string longLine(100000, 'x');
    MemoryFile file(fileOf(head()) + longLine + "\r\n" + ok + "\r\n" + ok);
    LineReader reader(file, 0);
    ReadLine line;
    for (std::size_t i = 0; i < head().size(); ++i) ASSERT_TRUE(reader.next(line));
    ASSERT_TRUE(reader.next(line));
    ASSERT_FALSE(line.valid());
    EXPECT_EQ(line.problems()[0].fault, LineFault::Width);
    EXPECT_EQ(line.problems()[0].length, 100000u);
    ASSERT_TRUE(reader.next(line));
    EXPECT_TRUE(line.valid());
    EXPECT_EQ(line.number(), 4u);
    ASSERT_TRUE(reader.next(line));
    ASSERT_EQ(line.problems().size(), 1u);
    EXPECT_EQ(line.problems()[0].fault, LineFault::LineEnd);
    EXPECT_EQ(line.number(), 5u);
    EXPECT_FALSE(reader.next(line));
    EXPECT_FALSE(reader.readFailed());
  }
  {
    // A bare LF ends a line too, and an empty file has no line.
    MemoryFile file(fileOf(head()) + ok + "\n" + ok + "\r\n");
    LineReader reader(file);
    std::vector<std::uint64_t> invalid;
    EXPECT_EQ(readAll(reader, nullptr, &invalid).size(), 4u);
    EXPECT_EQ(invalid, (std::vector<std::uint64_t>{3}));
    MemoryFile empty("");
    LineReader none(empty);
    EXPECT_TRUE(readAll(none).empty());
  }
  {
    // A failed read ends the reading and says so; the lines before it were whole.
    MemoryFile file(fileOf({ok, ok, ok}), 1202, 2);
    LineReader reader(file, 0);
    EXPECT_EQ(readAll(reader).size(), 2u);
    EXPECT_TRUE(reader.readFailed());
  }
}

TEST(LineReader, AnInterruptedReadIsMadeAgain) {
  const std::string ok = line550();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    MemoryFile file(fileOf({ok, ok, ok}), 1202, k, EINTR);
    LineReader reader(file, 0);
    EXPECT_EQ(readAll(reader).size(), 3u);
    EXPECT_FALSE(reader.readFailed());
  }
}


// A line its KnownLines knows is read for its values only: a fault of a fill in it goes unseen,
// its amount, its date and its line end do not. The reader asks once for each line, in order, the
// overlong one included, so that a check that takes a line of its own at each question stays in
// step with the file.
TEST(LineReader, AKnownLineIsReadForItsValuesOnly) {
  struct Known : KnownLines {
    std::vector<std::uint64_t> asked;
    bool trusting = false;  // every line but the overlong one is said to be known
    bool known(std::string_view text, std::uint64_t number) override {
      asked.push_back(number);
      return trusting && text.size() == static_cast<std::size_t>(kLineWidth);
    }
  };
  const std::string ok = line550();
  const std::string padded = with(line550(), 700, "X");  // a blank fill that holds a letter
  const std::string content = fileOf(head()) + padded + "\r\n" + std::string(5000, 'x') + "\r\n" + ok + "\n";
  const std::uint64_t first = head().size() + 1;  // the padded line
  for (const bool trusting : {true, false}) {
    SCOPED_TRACE(trusting);
    MemoryFile file{std::string(content)};
    Known known;
    known.trusting = trusting;
    LineReader reader(file, 0, &known);
    ReadLine line;
    for (std::size_t i = 0; i < head().size(); ++i) ASSERT_TRUE(reader.next(line));
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.known(), trusting);
    EXPECT_EQ(line.valid(), trusting);  // the fill is looked at only when the line is not known
    ASSERT_NE(line.field("VALOR"), nullptr);
    EXPECT_TRUE(line.field("VALOR")->valid);
    EXPECT_EQ(line.field("VALOR")->number, read(ok).field("VALOR")->number);
    EXPECT_EQ(line.field("DTALAN")->date.year, read(ok).field("DTALAN")->date.year);
    ASSERT_TRUE(reader.next(line));
    EXPECT_FALSE(line.known());
    ASSERT_FALSE(line.problems().empty());
    EXPECT_EQ(line.problems()[0].fault, LineFault::Width);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.known(), trusting);
    ASSERT_FALSE(line.valid());  // LF alone: known or not, the line end is looked at
    EXPECT_EQ(line.problems()[0].fault, LineFault::LineEnd);
    EXPECT_FALSE(reader.next(line));
    std::vector<std::uint64_t> each(first + 2);
    for (std::size_t k = 0; k < each.size(); ++k) each[k] = k + 1;
    EXPECT_EQ(known.asked, each);
  }
}

// The reference tree's expected file, written apart from the builders: every line reads valid,
// and the record types come in the order of a run, each company's lines after its 500 line.
TEST(LineReader, ReadsTheReferenceFile) {
  legacy::FileStatus status;
  const auto file = legacy::systemFileIo().open("tests/data/reference/expected/CTB.TXT", false, status);
  ASSERT_NE(file, nullptr) << status.text;
  LineReader reader(*file);
  ReadLine line;
  // The order of a run: 070, 080, 090, 100, then per company 500, 506, 520, 530, 540, 550.
  const std::vector<RecordType> order = {RecordType::k070, RecordType::k080, RecordType::k090, RecordType::k100,
                                         RecordType::k500, RecordType::k506, RecordType::k520, RecordType::k530,
                                         RecordType::k540, RecordType::k550};
  const auto rank = [&](RecordType t) { return std::find(order.begin(), order.end(), t) - order.begin(); };
  std::ptrdiff_t last = -1;
  std::int64_t company = -1;
  std::int64_t companies = 0;
  while (reader.next(line)) {
    ASSERT_TRUE(line.valid()) << describeProblem(line.problems()[0]);
    const std::ptrdiff_t r = rank(line.type());
    if (line.type() == RecordType::k500) {
      EXPECT_GE(last, rank(RecordType::k100)) << "line " << line.number();
      EXPECT_GT(line.company(), company) << "line " << line.number() << ": companies in ascending code order";
      company = line.company();
      ++companies;
    } else {
      EXPECT_GE(r, last) << "line " << line.number() << " (" << typeCode(line.type()) << ")";
      EXPECT_EQ(line.company(), company) << "line " << line.number();
    }
    last = r;
  }
  EXPECT_FALSE(reader.readFailed());
  EXPECT_GT(companies, 1);
  EXPECT_EQ(last, rank(RecordType::k550));
}

}  // namespace
}  // namespace generator
