#pragma once
// Test support: temporary legacy trees built from rows, and recorders of what a run reports.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "generator/display.h"
#include "legacy/codepage_detector.h"
#include "legacy/reporter.h"
#include "legacy/tables.h"

namespace fixtures {

// A fresh directory under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The path as a string with a trailing separator, as the run forms paths from it.
  std::string root() const;
 private:
  std::filesystem::path path_;
};

// One row of a declared table: column name -> value as it stands in the file (before padding).
// Texts are left-aligned and blank-padded to the column width; numbers and dates right-aligned
// (a number "12" in N 5,0 becomes "   12"); columns not named are blank.
using Row = std::map<std::string, std::string>;

// The bytes of a DBF file with the declared columns of `decl` and these rows.
std::string tableImage(const legacy::TableDecl& decl, const std::vector<Row>& rows);
// Writes such a file, creating the directories on its path.
void writeTable(const std::filesystem::path& file, const legacy::TableDecl& decl, const std::vector<Row>& rows);
void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::string readFile(const std::filesystem::path& file);
// Every file and directory below `root`, by its path relative to `root` ('/'-separated), with the
// file's bytes or "<dir>": what a read-only pass over a tree must leave as it was.
std::map<std::string, std::string> treeContents(const std::filesystem::path& root);
// A UTF-8 text as the DOS code page `cp` (Windows-1252 for Codepage::None) stores it; throws when
// the page has no byte for one of its characters.
std::string encodeIn(legacy::Codepage cp, std::string_view utf8);
// Portuguese texts of a Brazilian office: register, history and chart words. The common ones use
// only the letters every DOS page has (cp437 has no ã, õ, Á, Â, Ê, Í, Ó, Ô, Ú); the others need
// 850 or 860.
extern const std::vector<std::string_view> kCommonPortuguese;
extern const std::vector<std::string_view> kTildePortuguese;
// A small legacy tree under `root` whose texts are those, stored in `cp` (cp437: the common ones
// only): two companies in the register, the first with its own chart (plan "I") and a journal of
// 2009, history texts and the general chart; no LANPAD.DBF anywhere.
void writePortugueseTree(const std::filesystem::path& root, legacy::Codepage cp);

// Survey answers whose lines beside the windows' code page choice are the longest a directory
// gives: each kind of answer, with counts of words and companies beyond what an office's tables
// hold, and tables apart in one, two and three other pages, the widest page names among them.
std::vector<legacy::CodepageGuess> widestCodepageGuesses();

// A line as the run passes it to GravaLinha: 1200 characters, recognisable at both ends.
std::string sampleLine(char fill = 'x');

// Records everything a run reports through the display interface.
class RecordingDisplay : public generator::Display {
 public:
  struct BarState { std::int64_t maximum = 100; std::int64_t position = 0; std::int64_t steps = 0; };
  void clearLog() override { log.clear(); ++clears; }
  void addLogLine(std::string_view line) override { log.emplace_back(line); }
  void setCaption(std::string_view caption) override { this->caption = caption; captions.emplace_back(caption); }
  void setBarMaximum(generator::Bar bar, std::int64_t maximum) override { state(bar).maximum = maximum; }
  void setBarPosition(generator::Bar bar, std::int64_t position) override { state(bar).position = position; }
  void advanceBar(generator::Bar bar) override { ++state(bar).position; ++state(bar).steps; }
  void completionNotice(std::int64_t w, const legacy::LossCount& l) override {
    ++notices;
    warnings = w;
    losses = l;
  }

  BarState& state(generator::Bar bar) { return bar == generator::Bar::Overall ? overall : table; }

  std::vector<std::string> log;
  std::string caption;
  std::vector<std::string> captions;
  BarState overall, table;
  int clears = 0;
  int notices = 0;
  std::int64_t warnings = 0;
  legacy::LossCount losses;
};

// Records what the error manager is asked to show.
class RecordingErrors : public legacy::ErrorReporter {
 public:
  struct Message { std::string kind, title, text; };
  void notice(std::string_view title, std::string_view text) override { messages.push_back({"notice", std::string(title), std::string(text)}); }
  void fatal(std::string_view title, std::string_view text) override { messages.push_back({"fatal", std::string(title), std::string(text)}); }
  void runError(std::string_view title, std::string_view text) override { messages.push_back({"error", std::string(title), std::string(text)}); }
  std::vector<Message> messages;
};

class RecordingWarnings : public legacy::WarningReporter {
 public:
  void finding(const legacy::Finding& f) override { messages.push_back(legacy::describe(f)); }
  std::vector<std::string> messages;
};

}  // namespace fixtures
