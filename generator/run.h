#pragma once
// The generation run: turns the legacy tables of one directory into CTB.TXT in that directory.
// A GenerationSession is the generation window's state: it binds and opens the five tables when
// the window opens, runs a generation at each "&Gerar", and closes the tables when the window closes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "generator/display.h"
#include "generator/grava_linha.h"
#include "legacy/codepage.h"
#include "legacy/file_io.h"
#include "legacy/paths.h"
#include "legacy/reporter.h"

namespace generator {

// The path rules of the table layer, for the front ends that form a run's directory.
using legacy::kPathSeparator;
using legacy::withTrailingSeparator;

struct RunOptions {
  // The DOS code page the legacy texts are stored in (for the directory, and the tables whose own
  // texts are in another); None writes them byte for byte.
  legacy::CodepagePlan codepage;
};

struct RunResult {
  enum class Status {
    Success,  // the completion notice was shown
    Failed,   // a run error stopped it (old CTB.TXT not deletable, a line not written)
    Fatal,    // a fatal table error was reported; the application is to end
  };
  Status status = Status::Success;
  std::int64_t warnings = 0;
  legacy::LossCount losses;  // the warnings that are losses, by kind
  std::int64_t lines = 0;    // lines written to CTB.TXT
};

class GenerationSession {
 public:
  // directory: the chosen root directory (GLO:DIRETORIO), a trailing separator is added if missing.
  GenerationSession(std::string directory, Display& display, legacy::ErrorReporter& errors,
                    RunOptions options = {}, legacy::FileIo& io = legacy::systemFileIo());
  ~GenerationSession();
  GenerationSession(const GenerationSession&) = delete;
  GenerationSession& operator=(const GenerationSession&) = delete;

  // The window's opening: binds the five tables to the directory and opens them (a missing table
  // file is created empty). False after a fatal table error, which has been reported.
  bool open();
  // One press of "&Gerar". Requires open().
  RunResult run();
  // The window's closing: closes the five tables. Also done by the destructor.
  void close();

  const std::string& directory() const;
  std::string outputPath() const;
  void setOptions(const RunOptions& options);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace generator
