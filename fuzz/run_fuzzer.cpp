// Fuzzes a whole generation run over a small legacy tree held in memory, whose tables are the
// fuzzed bytes. The input is the files of the tree, in the order of kTree, separated by
// kSeparator; an empty part leaves that file out. Whatever the tables hold, the run must end
// (success or a reported fatal error), the output must hold whole lines only, the log must agree
// with the warnings counted, a second run from the same state must write the same file, and no
// legacy file may change. The reconciliation of a run's own file with its tables must then read
// every line, find none invalid and, where no value is shown only by the writer's mark, find
// nothing that differs.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_fs.h"
#include "generator/display.h"
#include "generator/line_reader.h"
#include "generator/run.h"
#include "legacy/tables.h"
#include "reconcile/reconcile.h"

namespace {

using fuzzing::CountingErrors;
using fuzzing::MemoryFileIo;

// A root no real disk has: tables and CTB.TXT are the memory file system's, and a call that went
// past it would find nothing.
constexpr std::string_view kRoot = "/ctb-fuzz-tree-in-memory/";
constexpr std::string_view kSeparator = "\n#TABELA#\n";
constexpr std::string_view kTree[] = {
    "EMPRESAS.DBF",          "HISTOR.DBF",           "PLCONTAS.DBF",          "LANPAD.DBF",
    "DIARIO.DBF",            "EMP00020/2009/DIARIO.DBF", "EMP00020/2000/DIARIO.DBF", "EMP00027/PLCONTAS.DBF",
    "EMP00027/LANPAD.DBF",   "EMP00027/2007/DIARIO.DBF",
};

bool validUtf8(std::string_view s, std::size_t& characters) {
  characters = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
    ++characters;
  }
  return true;
}

class CheckingDisplay final : public generator::Display {
 public:
  void clearLog() override { log.clear(); }
  void addLogLine(std::string_view line) override {
    std::size_t chars = 0;
    FUZZ_CHECK(validUtf8(line, chars));
    FUZZ_CHECK(chars <= 300);
    log.emplace_back(line);
  }
  void setCaption(std::string_view caption) override {
    std::size_t chars = 0;
    FUZZ_CHECK(validUtf8(caption, chars));
    FUZZ_CHECK(chars <= 30);
  }
  void setBarMaximum(generator::Bar, std::int64_t maximum) override { FUZZ_CHECK(maximum >= 0); }
  void setBarPosition(generator::Bar, std::int64_t position) override { FUZZ_CHECK(position >= 0); }
  void advanceBar(generator::Bar) override {}
  void completionNotice(std::int64_t w, const legacy::LossCount& losses) override {
    ++notices;
    warnings = w;
    // Every loss is one of the warnings; a warning of whole records not read counts each record.
    using legacy::Loss;
    const std::int64_t records = losses.of(Loss::Records), journals = losses.of(Loss::UnreadJournal);
    FUZZ_CHECK(losses.total() - records - journals + (records > 0) + (journals > 0) <= w);
  }
  std::vector<std::string> log;
  int notices = 0;
  std::int64_t warnings = -1;
};

struct Outcome {
  generator::RunResult result;
  std::string file;
};

Outcome runOnce(generator::GenerationSession& session, CheckingDisplay& display, CountingErrors& errors,
                MemoryFileIo& io) {
  display.notices = 0;
  const int fatalsBefore = errors.fatals;
  const generator::RunResult r = session.run();
  const std::string path = std::string(kRoot) + "CTB.TXT";
  const std::string file = io.files.count(path) ? io.files[path] : std::string();

  // Whole lines only, each 1200 characters and CR LF, as many as the run counted.
  FUZZ_CHECK(file.size() % 1202 == 0);
  FUZZ_CHECK(static_cast<std::int64_t>(file.size() / 1202) == r.lines);
  for (std::size_t at = 1200; at < file.size(); at += 1202) FUZZ_CHECK(file.compare(at, 2, "\r\n") == 0);

  std::int64_t warningLines = 0;
  for (const std::string& line : display.log) warningLines += line.rfind("Aviso: ", 0) == 0 ? 1 : 0;
  switch (r.status) {
    case generator::RunResult::Status::Success:
      FUZZ_CHECK(display.notices == 1);
      FUZZ_CHECK(display.warnings == r.warnings);
      FUZZ_CHECK(warningLines == r.warnings + (r.warnings > 0 ? 1 : 0));
      FUZZ_CHECK(r.lines >= 1);
      break;
    case generator::RunResult::Status::Fatal:
      FUZZ_CHECK(display.notices == 0);
      FUZZ_CHECK(errors.fatals > fatalsBefore);
      break;
    case generator::RunResult::Status::Failed:
      // Memory files neither fail nor change under the reader: nothing can make a run fail.
      FUZZ_CHECK(false);
      break;
  }
  return {r, file};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  MemoryFileIo io;
  std::size_t at = 0;
  for (std::string_view name : kTree) {
    if (at > input.size()) break;
    std::size_t end = input.find(kSeparator, at);
    if (end == std::string_view::npos) end = input.size();
    if (end > at) io.files[std::string(kRoot) + std::string(name)] = std::string(input.substr(at, end - at));
    at = end + kSeparator.size();
  }
  const std::map<std::string, std::string> before = io.files;

  CheckingDisplay display;
  CountingErrors errors;
  generator::RunOptions options;
  options.codepage = (size % 3 == 0) ? legacy::Codepage::Cp850 : legacy::Codepage::None;
  std::optional<Outcome> generated;  // a run that succeeded, for the reconciliation
  {
    generator::GenerationSession session(std::string(kRoot), display, errors, options, io);
    if (session.open()) {
      const Outcome first = runOnce(session, display, errors, io);
      if (first.result.status == generator::RunResult::Status::Success) {
        // The same window state and unchanged tables give the same file, the first one deleted.
        const Outcome second = runOnce(session, display, errors, io);
        FUZZ_CHECK(second.result.status == first.result.status);
        FUZZ_CHECK(second.file == first.file);
        FUZZ_CHECK(second.result.warnings == first.result.warnings);
        generated = first;
      }
    } else {
      FUZZ_CHECK(errors.fatals > 0);
    }
    session.close();
  }

  // Legacy files are only read; the only new ones are CTB.TXT and empty tables the open created.
  const std::string output = std::string(kRoot) + "CTB.TXT";
  for (const auto& [path, bytes] : before) FUZZ_CHECK(io.files.at(path) == bytes);
  for (const auto& [path, bytes] : io.files) {
    if (before.count(path) != 0 || path == output) continue;
    legacy::FileStatus status;
    auto created = legacy::DbfFile::open(io, path, false, status);
    FUZZ_CHECK(created != nullptr);
    FUZZ_CHECK(created->count() == 0);
  }

  if (generated) {
    io.files[output] = generated->file;
    io.logReads = false;  // the reconciliation reads from several threads
    const std::map<std::string, std::string> tree = io.files;
    const reconcile::Reconciliation r = reconcile::reconcileDirectory(std::string(kRoot), options.codepage, io);
    FUZZ_CHECK(io.files == tree);  // nothing written, nothing created
    FUZZ_CHECK(!r.fileMissing && r.fileError.empty() && !r.legacyFailed);
    FUZZ_CHECK(r.fileLines == generated->result.lines);
    // The run's own file holds no line the reader calls invalid. A value the file shows only by the
    // writer's mark ('#', or the sign of a code) has nothing to be reconciled by; where there is
    // none, nothing may differ. A negative amount is a value read back, and reconciled.
    FUZZ_CHECK(r.invalidLines == 0);
    std::size_t unreadable = 0;
    generator::ReadLine line;
    for (std::size_t at = 0; at + generator::kLineWidth <= generated->file.size(); at += generator::kLineWidth + 2) {
      generator::readLine(std::string_view(generated->file).substr(at, generator::kLineWidth), 1, true, line);
      for (const generator::LineLoss& l : line.losses())
        if (l.mark == generator::FormatProblem::Overflow || l.field->rule.kind != generator::layouts::RuleKind::Hundredths)
          ++unreadable;
    }
    if (unreadable == 0) FUZZ_CHECK(r.allMatch());
  }
  return 0;
}
