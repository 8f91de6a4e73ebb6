#pragma once
// For the table layer's tests: a reporter that keeps the findings themselves.

#include <vector>

#include "legacy/reporter.h"

namespace legacy {

class RecordingFindings : public WarningReporter {
 public:
  void finding(const Finding& f) override { findings.push_back(f); }
  std::vector<Finding> findings;
};

}  // namespace legacy
