// The record builders: one 1200-column line per call, from rows of the kind the legacy tables hold.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/legacy_tree.h"
#include "generator/line_reader.h"
#include "generator/records.h"

namespace {

using generator::FieldIssues;
using generator::Line;

// N cannot be deduced from the argument, so each call names the width of the field it fills.
template <std::size_t N>
legacy::Text<N> text(std::string_view s) {
  return legacy::Text<N>(s);
}

// Serves both company benchmarks, 500 and 506. The values vary in form on purpose of coverage: a
// lower-case state, a phone number with a hyphen and a fax number without one.
generator::QueEmpresa sampleCompany(int code) {
  generator::QueEmpresa e;
  e.CODEMP = legacy::Decimal::fromInteger(code);
  e.RAZAO = text<40>("DISTRIBUIDORA SANTA RITA LTDA");
  e.CGC = text<14>("12345678000195");
  e.INSEST = text<18>("123.456.789");
  e.ENDER = text<40>("RUA JOSE DA SILVA, 1234");
  e.BAIRR = text<20>("CENTRO");
  e.CIDAD = text<20>("RIBEIRAO PRETO");
  e.ESTAD = text<2>("sp");
  e.CEP = text<8>("14015-10");
  e.DDD = text<4>("016");
  e.FONE1 = text<8>("634-1234");
  e.FAX = text<8>("6341235");
  e.PLANO = text<1>("I");
  e.REPRES = text<30>("ANTONIO CARLOS PEREIRA");
  e.CARGO = text<30>("SOCIO GERENTE");
  e.DINIAT = legacy::Date{1994, 3, 1};
  e.SOBNU = text<40>("35212345678");
  e.DTAREG = legacy::Date{1994, 4, 15};
  return e;
}

// Call it after the timed loop, when the iteration count is final. Each iteration handles one
// line, so the items per second reported are lines per second.
void finish(benchmark::State& state) { state.SetItemsProcessed(state.iterations()); }

void BM_Build070(benchmark::State& state) {
  Line line;
  for (auto _ : state) {
    generator::build070(line);
    // Makes the compiler treat the line as used; otherwise it could drop a build whose result
    // nobody reads.
    benchmark::DoNotOptimize(line);
  }
  finish(state);
}

// The row, the line and the issue list are set up once, outside the loop, so the time is that of
// the builder and of clearing the list.
void BM_Build080(benchmark::State& state) {
  legacy::HISDOS row;
  row.CODHIS = legacy::Decimal::fromInteger(117);
  row.DESCR = text<30>("RECOLHIMENTO INSS");
  Line line;
  FieldIssues issues;
  for (auto _ : state) {
    // The list is reused, so it is emptied before each build; otherwise issues could pile up over
    // the iterations and change the cost as the run goes on.
    issues.clear();
    generator::build080(row, line, issues);
    benchmark::DoNotOptimize(line);
  }
  finish(state);
}

void BM_Build090(benchmark::State& state) {
  legacy::PLCDOS row;
  row.CODCTA = text<8>("11101003");
  row.CODRED = text<5>("00123");
  row.DESCR = text<40>("BANCOS CONTA MOVIMENTO");
  row.TIPO = text<1>("A");
  Line line;
  FieldIssues issues;
  for (auto _ : state) {
    issues.clear();
    generator::build090(row, line, issues);
    benchmark::DoNotOptimize(line);
  }
  finish(state);
}

void BM_Build100(benchmark::State& state) {
  legacy::LANDOS row;
  row.CODLP = text<5>("00012");
  row.CTADEB = text<8>("11101003");
  row.CTACRE = text<8>("21101001");
  row.CODHIS = legacy::Decimal::fromInteger(14);
  Line line;
  FieldIssues issues;
  for (auto _ : state) {
    issues.clear();
    generator::build100(row, line, issues);
    benchmark::DoNotOptimize(line);
  }
  finish(state);
}

void BM_Build500(benchmark::State& state) {
  const generator::QueEmpresa entry = sampleCompany(12);
  Line line;
  FieldIssues issues;
  for (auto _ : state) {
    issues.clear();
    generator::build500(entry, line, issues);
    benchmark::DoNotOptimize(line);
  }
  finish(state);
}

void BM_Build506(benchmark::State& state) {
  const generator::QueEmpresa entry = sampleCompany(12);
  Line line;
  FieldIssues issues;
  for (auto _ : state) {
    issues.clear();
    generator::build506(entry, line, issues);
    benchmark::DoNotOptimize(line);
  }
  finish(state);
}

// Over a pool of varied rows, so that lengths, lots and amounts change from line to line as in a journal;
// the lot carry-over is part of every line.
void BM_Build550(benchmark::State& state) {
  // The fixed seed gives the same 1024 rows on every run, which keeps results comparable.
  // BM_Read550 uses the same seed and so reads lines built from the same rows.
  bench::Rng rng(3);
  std::vector<legacy::DIADOS> rows;
  for (int i = 0; i < 1024; ++i) rows.push_back(bench::sampleJournalRow(rng));
  // The lot lives outside the loop because each build takes up the state the previous one left,
  // also when the pool wraps from its last row to its first.
  generator::JournalLot lot;
  Line line;
  FieldIssues issues;
  std::size_t i = 0;
  for (auto _ : state) {
    issues.clear();
    // The mask works as a remainder because the pool size is a power of two: 1023 gives row 1023
    // and 1024 gives row 0 again. Change the size and the mask together.
    generator::build550(rows[i++ & 1023], lot, line, issues);
    benchmark::DoNotOptimize(line);
  }
  finish(state);
}

// The line reader on the same pool of journal lines: every field checked and its value parsed.
void BM_Read550(benchmark::State& state) {
  bench::Rng rng(3);
  std::vector<Line> lines(1024);
  generator::JournalLot lot;
  FieldIssues issues;
  // The lines are built in pool order with one shared lot, as in a journal, and before the loop,
  // so that only reading is timed.
  for (Line& line : lines) generator::build550(bench::sampleJournalRow(rng), lot, line, issues);
  generator::ReadLine read;
  std::size_t i = 0;
  for (auto _ : state) {
    generator::readLine(generator::lineView(lines[i & 1023]), i + 1, true, read);
    ++i;
    benchmark::DoNotOptimize(read.fields().data());
  }
  finish(state);
}

}  // namespace

BENCHMARK(BM_Build070);
BENCHMARK(BM_Build080);
BENCHMARK(BM_Build090);
BENCHMARK(BM_Build100);
BENCHMARK(BM_Build500);
BENCHMARK(BM_Build506);
BENCHMARK(BM_Build550);
BENCHMARK(BM_Read550);
