#pragma once
// The legacy side of a reconciliation, read the way the generation run reads it, through a file
// layer that refuses every write. Only the reconciliation's own files use it.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generator/company.h"
#include "generator/records.h"
#include "legacy/file_io.h"
#include "legacy/tables.h"
#include "reconcile/file_facts.h"
#include "reconcile/line_check.h"
#include "reconcile/reconcile.h"

namespace reconcile {

// Sorts a finding into the kind the accountant checks by hand.
void addFinding(Warnings& w, const legacy::Finding& f);
// Adds the warnings read apart to those of `into`, in order after them.
void merge(Warnings& into, Warnings&& from);

// Tables are only read here: no open for writing, no table created where one is missing.
class ReadOnlyIo : public legacy::FileIo {
 public:
  explicit ReadOnlyIo(legacy::FileIo& base) : base_(base) {}
  std::unique_ptr<legacy::ReadFile> openOnce(const std::string& path, bool, legacy::FileStatus& status) override {
    return base_.openOnce(path, false, status);
  }
  legacy::FileStatus createOnce(const std::string&, std::string_view) override { return refused(); }
  legacy::Probe probe(const std::string& path) override { return base_.probe(path); }
  bool list(const std::string& directory, std::vector<std::string>& names) override {
    return base_.list(directory, names);
  }
  legacy::FileStatus rewriteOnce(const std::string&, std::string_view) override { return refused(); }
  legacy::FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) override {
    return base_.lastWritten(path, when);
  }
  legacy::FileStatus replace(const std::string&, const std::string&) override { return refused(); }
  legacy::FileStatus makeDirectory(const std::string&) override { return refused(); }

 private:
  static legacy::FileStatus refused() {
    return {legacy::FileError::AccessDenied, EROFS, "a conferência não cria arquivos"};
  }
  legacy::FileIo& base_;
};

class CollectErrors : public legacy::ErrorReporter {
 public:
  explicit CollectErrors(std::vector<std::string>& out) : out_(out) {}
  void notice(std::string_view, std::string_view) override {}  // the read-only open is expected here
  void fatal(std::string_view, std::string_view text) override {
    // The table layer words a fatal error for the run's box; the report has no OK to press.
    constexpr std::string_view box = legacy::table_errors::kFatalSuffix;
    if (text.ends_with(box)) text.remove_suffix(box.size());
    out_.emplace_back(text);
  }
  void runError(std::string_view, std::string_view text) override { out_.emplace_back(text); }

 private:
  std::vector<std::string>& out_;
};

// What the table reads report, into the warnings of the company being read. The table layer
// reports findings.
class WarningSorter : public legacy::WarningReporter {
 public:
  Warnings* target = nullptr;
  void finding(const legacy::Finding& f) override {
    if (target != nullptr) addFinding(*target, f);
  }
};

// The legacy side, read the way the run reads it: the same table layer, decoding and code page,
// the same directories and years, one row counted for every row the read delivers. Each row's
// line is built by the run's builders and, when asked, written for the line check.
class LegacyReader {
 public:
  LegacyReader(Reconciliation& r, const std::string& directory, const legacy::CodepagePlan& codepage, legacy::FileIo& io,
               ExpectedLines* lines, ExpectedLines::Segment* out, TablesRead& tablesRead);

  struct Entry {
    generator::QueEmpresa data;
    std::uint64_t row;
    Warnings warnings;
    std::string code;  // columns 4-8 of its 500 line
  };

  // The 070 line, the general tables and the register, in the run's order.
  std::vector<Entry> readGeneral();
  // A company's lines, 500 to 550, into `c`.
  void readCompany(const Entry& e, CompanyFigures& c);
  // Header warnings already given (once per file, as the run gives them).
  std::set<std::string>& headersSeen() { return headersSeen_; }
  // The facts of the tables this reader opened first, for the report's head.
  void tableFacts(bool fingerprints);
  // The register's file as found, and its name in the inventory, after readGeneral.
  const std::string& registerPath() const { return registerPath_; }
  const std::string& registerName() const { return registerName_; }

 private:
  // What is at `path` below the root, matched case-insensitively. A path that cannot be checked
  // fails the legacy side, as an unreadable table does: taken for a missing one, its rows would
  // show as differences that are not there. Each such path is reported once.
  legacy::Presence presence(const std::string& path);
  bool exists(const std::string& path) { return presence(path) != legacy::Presence::Missing; }

  // Where the builders write a line: in place in the line check's segment, when there is one.
  generator::Line& line() { return out_ != nullptr ? out_->slot() : own_; }
  // The place of a 550 line, with the columns every 550 line has alike already in it.
  generator::Line& line550() {
    if (out_ != nullptr) return out_->slot550();
    generator::prepare550(own_);
    return own_;
  }
  // The line in line() is the next line of the tables.
  void emit(std::uint32_t source, std::uint64_t record) {
    if (out_ != nullptr) out_->push(source, record);
  }

  // Reads every row of the table at `path` into onRow; a missing file has no rows. The header's
  // warnings (once per file, as the run gives them) go to `header`, those of the rows to `rows`.
  // With `lines`, each row's line (built by onRow into line()) is written for the line check.
  template <class Rec, class F>
  std::int64_t scan(legacy::Table<Rec>& table, const std::string& path, Warnings& header, Warnings& rows, bool lines,
                    F onRow);
  template <class Rec, class F>
  std::int64_t scan(legacy::Table<Rec>& table, const std::string& path, Warnings& w, F onRow) {
    return scan(table, path, w, w, true, onRow);
  }

  Reconciliation& r_;
  ReadOnlyIo io_;
  std::string root_;
  CollectErrors errors_;
  WarningSorter sorter_;
  legacy::LegacyTables tables_;
  ExpectedLines* lines_;
  ExpectedLines::Segment* out_;
  TablesRead& tablesRead_;
  std::vector<std::string> opened_;
  generator::Line own_{};
  generator::FieldIssues issues_;
  std::set<std::string> headersSeen_;
  std::map<std::string, std::size_t> tableIndex_;  // the inventory's tables in r_.tables, by name
  std::string lastOpened_;  // the file the last scan opened, or empty
  std::string registerPath_;
  std::string registerName_;
};

}  // namespace reconcile
