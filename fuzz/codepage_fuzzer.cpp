// Fuzzes the code page detector. The first byte chooses: a tree of one of the shapes offices have
// (bench/codepage_trees.h), drawn from the rest of the input, surveyed as a run surveys it, whose
// answer must never read a table in a page that gives another text than the one it was written in
// ("not sure" is allowed); or the input's lines as stored texts, whose answer must keep the
// detector's own rules: no page without the floor's evidence, none when not sure, and pages named
// alike only when they give the same text.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "bench/codepage_trees.h"
#include "fuzz/fuzz_check.h"
#include "generator/codepage_survey.h"
#include "legacy/codepage_detector.h"
#include "tests/support/fake_io.h"

namespace {

void tree(FuzzedDataProvider& in) {
  const auto family = codepage_trees::kFamilies[in.ConsumeIntegralInRange<std::size_t>(0, 7)];
  const legacy::Codepage page = legacy::kCandidates[in.ConsumeIntegralInRange<std::size_t>(0, 3)];
  const std::string rest = in.ConsumeRemainingBytesAsString();
  std::seed_seq seed(rest.begin(), rest.end());
  std::mt19937 random(seed);
  const codepage_trees::Tree t = codepage_trees::makeTree(family, page, random, "/arvore/", 10);
  testkit::MemoryFileIo io;
  io.logReads = false;
  for (const auto& [path, bytes] : t.files) io.putInPlace(path, bytes);
  const legacy::CodepageGuess guess = generator::surveyCodepage(io, "/arvore/");
  if (codepage_trees::judge(t, guess) == codepage_trees::Outcome::Wrong) {
    std::fprintf(stderr, "%s tree in %s: %s\n", std::string(codepage_trees::familyName(family)).c_str(),
                 std::string(legacy::codepageLabel(page)).c_str(), guess.reason.c_str());
    const legacy::CodepagePlan plan = generator::codepagePlan(guess);
    for (const auto& [path, cp] : t.pageOf) {
      std::fprintf(stderr, "  %s written in %s, read in %s\n", path.c_str(), std::string(legacy::codepageLabel(cp)).c_str(),
                   std::string(legacy::codepageLabel(plan.pageOf(path))).c_str());
    }
    FUZZ_CHECK(!"a table read in a page that gives another text");
  }
}

void texts(FuzzedDataProvider& in) {
  legacy::CodepageSample sample;
  while (in.remaining_bytes() > 0) sample.addText(in.ConsumeRandomLengthString(300));
  const legacy::CodepageGuess g = legacy::decideCodepage(sample);
  FUZZ_CHECK(!g.reason.empty());
  FUZZ_CHECK(g.words <= legacy::CodepageSample::kMaxWords);
  if (g.upperBytes == 0) {
    FUZZ_CHECK(g.page == legacy::Codepage::None && g.sure());
    return;
  }
  FUZZ_CHECK(g.sure() || g.page == legacy::Codepage::None);
  FUZZ_CHECK(!g.sure() || (g.evidence >= legacy::kEvidenceFloor && g.against * 2 < g.evidence));
  for (legacy::Codepage cp : g.sameText) FUZZ_CHECK(legacy::sameText(sample.bytes(), cp, g.page));
  for (const std::string& w : sample.words()) {
    for (legacy::Codepage cp : legacy::kCandidates) {
      const int s = legacy::wordScore(w, cp);
      FUZZ_CHECK(s >= -legacy::kWordBound && s <= legacy::kWordBound);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    tree(in);
  } else {
    texts(in);
  }
  return 0;
}
