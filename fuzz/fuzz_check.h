/*
 * Turns a broken expectation into an abort and reports into tallies: the reporters put every text
 * they receive through the same macro, so an empty one ends the run before its counter moves.
 */
#pragma once
// What the fuzz targets share: a check that stops the run with a message (libFuzzer then keeps
// the input), and reporters that only count.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "legacy/reporter.h"

// Unlike assert, this still checks under NDEBUG; the do/while (0) makes it one statement, so it
// can stand unbraced before an else.
#define FUZZ_CHECK(cond)                                                          \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

namespace fuzzing {

class CountingWarnings final : public legacy::WarningReporter {
 public:
  void finding(const legacy::Finding& f) override {
    FUZZ_CHECK(!legacy::describe(f).empty());
    ++count;
  }
  long count = 0;
};

class CountingErrors final : public legacy::ErrorReporter {
 public:
  void notice(std::string_view, std::string_view text) override {
    FUZZ_CHECK(!text.empty());
    ++notices;
  }
  // Returns to the caller once counted, so code that reports a fatal error carries on from there.
  void fatal(std::string_view, std::string_view text) override {
    FUZZ_CHECK(!text.empty());
    ++fatals;
  }
  void runError(std::string_view, std::string_view text) override {
    FUZZ_CHECK(!text.empty());
    ++runErrors;
  }
  // Nothing resets these, so a reporter reused across inputs would add their counts together.
  int notices = 0, fatals = 0, runErrors = 0;
};

}  // namespace fuzzing
