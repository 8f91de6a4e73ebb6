// The code page survey of a tree, alone, to set beside a whole run of the same tree: what
// `ctbgen DIR` without --codepage (and the generation window, on opening) spends on it.
//
//   survey_tree DIR [REPEATS] [SPREAD_MIB]   prints the chosen page, the reason and the median
//                                            time in ms (SPREAD_MIB: the first reading's bytes)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "generator/codepage_survey.h"
#include "legacy/file_io.h"
#include "legacy/paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: survey_tree DIR [REPEATS]\n");
    return 2;
  }
  const std::string dir = legacy::withTrailingSeparator(argv[1]);
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<double> ms;
  legacy::CodepageGuess guess;
  for (int i = 0; i < repeats; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    generator::SurveyLimits limits;
    if (argc > 3) limits.spreadBytes = std::strtoull(argv[3], nullptr, 10) << 20;
    guess = generator::surveyCodepage(legacy::systemFileIo(), dir, limits);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s\n%s\nmedian_ms=%.3f\n", std::string(legacy::codepageName(guess.page)).c_str(), guess.reason.c_str(),
              ms[ms.size() / 2]);
  return 0;
}
