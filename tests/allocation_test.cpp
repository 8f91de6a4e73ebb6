// Heap allocations of the hot path: a line on its way to CTB.TXT allocates nothing, so a run's
// memory and its cost per line stay flat however long its journals are.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/grava_linha.h"
#include "generator/run.h"
#include "legacy/file_io.h"
#include "legacy/tables.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Row;
using fixtures::TempDir;

TEST(Allocations, GravaLinhaInTheRunsFormAllocatesNothing) {
  ASSERT_TRUE(testkit::allocationCounterCounts()) << "the allocation counter does not count";
  TempDir dir;
  const generator::OutputTarget target((dir.path() / "CTB.TXT").string());
  generator::EndedLine<1200> line;
  std::array<char, 1200>& text = line;
  text.fill('x');
  legacy::FileIo& io = legacy::systemFileIo();
  // The first line finds no file to open, and the file layer words why (a text of its own) before
  // the file is created: a miss of the one-line form's first open, not a cost of each line.
  ASSERT_EQ(generator::GravaLinha(line, target, io), generator::kGravaOk);
  std::int64_t before = testkit::allocationCount();
  for (int i = 1; i < 200; ++i) ASSERT_EQ(generator::GravaLinha(line, target, io), generator::kGravaOk);
  EXPECT_EQ(testkit::allocationCount() - before, 0) << "heap allocations while writing 199 lines";
  EXPECT_EQ(fs::file_size(dir.path() / "CTB.TXT"), 200u * 1202u);

  // The run's appender, from the creation at its first line on.
  fs::remove(dir.path() / "CTB.TXT");
  generator::LineAppender appender(io);
  appender.reset(target);
  legacy::FileStatus failure;
  before = testkit::allocationCount();
  for (int i = 0; i < 200; ++i) ASSERT_EQ(appender.append(line, &failure), generator::kGravaOk);
  EXPECT_EQ(appender.check(&failure), generator::TargetCheck::Same);
  EXPECT_EQ(appender.close(&failure), generator::kGravaOk);
  EXPECT_EQ(testkit::allocationCount() - before, 0) << "heap allocations while appending 200 lines";
  EXPECT_EQ(fs::file_size(dir.path() / "CTB.TXT"), 200u * 1202u);
}

// A tree whose one company has a journal of `entries` rows, beside small general tables.
void writeTree(const fs::path& root, int entries) {
  std::vector<Row> journal;
  for (int i = 0; i < entries; ++i) {
    journal.push_back({{"DTALAN", "20100315"}, {"CTADEB", "11100001"}, {"CTACRE", "11100002"}, {"CODHIS", "2"},
                       {"DOCUM", "D" + std::to_string(i)}, {"COMPLE", "LANCAMENTO " + std::to_string(i)},
                       {"VALOR", std::to_string(i) + ".25"}, {"LOTE", std::to_string(1 + i / 10)}});
  }
  fixtures::writeTable(root / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "1"}, {"RAZAO", "PRIMEIRA SA"}, {"PLANO", "G"}, {"REPRES", "MARIA"}}});
  fixtures::writeTable(root / "HISTOR.DBF", legacy::HISDOS::kDecl, {{{"CODHIS", "2"}, {"DESCR", "VENDA"}}});
  fixtures::writeTable(root / "PLCONTAS.DBF", legacy::PLCDOS::kDecl, {{{"CODCTA", "11100001"}, {"DESCR", "CAIXA"}}});
  fixtures::writeTable(root / "LANPAD.DBF", legacy::LANDOS::kDecl, {{{"CODLP", "1"}, {"CODHIS", "2"}}});
  fixtures::writeTable(root / "DIARIO.DBF", legacy::DIADOS::kDecl, {});
  fixtures::writeTable(root / "EMP00001" / "2010" / "DIARIO.DBF", legacy::DIADOS::kDecl, journal);
}

// The allocations of one run (the tables already open) over a tree with a journal of `entries`.
std::int64_t allocationsOfARun(int entries) {
  TempDir dir;
  writeTree(dir.path(), entries);
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::GenerationSession session(dir.root(), display, errors);
  EXPECT_TRUE(session.open());
  const std::int64_t before = testkit::allocationCount();
  const generator::RunResult r = session.run();
  const std::int64_t during = testkit::allocationCount() - before;
  EXPECT_EQ(r.status, generator::RunResult::Status::Success);
  EXPECT_EQ(r.lines, 1 + 1 + 1 + 1 + 2 + entries);  // 070, 080, 090, 100, 500 and 506, the journal
  EXPECT_TRUE(errors.messages.empty());
  return during;
}

TEST(Allocations, ARunAllocatesNoMoreForALongerJournal) {
  ASSERT_TRUE(testkit::allocationCounterCounts()) << "the allocation counter does not count";
  const std::int64_t short_ = allocationsOfARun(20);
  const std::int64_t long_ = allocationsOfARun(2000);
  EXPECT_GT(short_, 0) << "a run logs, and a log line is a string";
  EXPECT_EQ(long_, short_) << "allocations that grow with the journal: " << long_ - short_ << " more for 1980 lines";
}

}  // namespace
