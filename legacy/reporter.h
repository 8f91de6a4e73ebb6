#pragma once
// How table access tells what it found without stopping: warnings and errors for the operator.

#include <string_view>

#include "legacy/findings.h"

namespace legacy {

// Receives what a table read found odd but could read past (an unusual deletion flag, a record
// count that disagrees with the file size, a column cut, a number or date that could not be read).
// The generation run turns each into an "Aviso: " log line. Messages are UTF-8, in Portuguese,
// and say what and where.
class WarningReporter {
 public:
  virtual ~WarningReporter() = default;
  // What the table layer reports: the finding as data; describe(f) is its sentence.
  virtual void finding(const Finding& f) = 0;
};

// The error manager: shows the table errors that the operator must see. Each front end implements
// it (message boxes, stderr, a recorder in tests). Texts are UTF-8 and already complete: a fatal
// text carries "  Press OK to end this application". After fatal() the engine stops the work at
// hand and returns; ending the application is the front end's business.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void notice(std::string_view title, std::string_view text) = 0;
  virtual void fatal(std::string_view title, std::string_view text) = 0;
  // A generation run that cannot go on (the old output cannot be deleted, a line cannot be written).
  virtual void runError(std::string_view title, std::string_view text) = 0;
};

}  // namespace legacy
