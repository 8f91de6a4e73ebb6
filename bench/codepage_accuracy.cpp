// How sure the code page survey is: families of legacy trees (bench/codepage_trees.h) written in
// every candidate page from a seed, each surveyed as a run surveys it, the answer judged against
// the pages the tree was written in. Prints per family the share of trees read right, wrong and
// "not sure" (no page suggested), then, for the floor, how often the page the words lean to is
// wrong when only 1 to 6 words tell the pages apart.
//
//   codepage_accuracy [TREES_PER_PAGE] [SEED]   (defaults 250 and 1: runs repeat)

#include <cstdio>
#include <cstdlib>
#include <random>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/codepage_trees.h"
#include "generator/codepage_survey.h"
#include "tests/support/fake_io.h"

namespace {

using codepage_trees::Outcome;

void families(int perPage, std::uint32_t seed) {
  std::printf("%-18s %6s %8s %8s %9s   %s\n", "family", "trees", "right", "wrong", "not sure", "right by page (1252 850 860 437)");
  for (codepage_trees::Family family : codepage_trees::kFamilies) {
    std::mt19937 random(seed * 1000003u + static_cast<std::uint32_t>(family));
    int counts[3] = {0, 0, 0};
    std::string byPage;
    for (legacy::Codepage page : legacy::kCandidates) {
      int right = 0;
      for (int t = 0; t < perPage; ++t) {
        const codepage_trees::Tree tree = codepage_trees::makeTree(family, page, random, "/arvore/");
        testkit::MemoryFileIo io;
        io.logReads = false;
        for (const auto& [path, bytes] : tree.files) io.putInPlace(path, bytes);
        const legacy::CodepageGuess guess = generator::surveyCodepage(io, "/arvore/");
        const Outcome o = codepage_trees::judge(tree, guess);
        if (o != Outcome::Right && std::getenv("CODEPAGE_ACCURACY_SHOW") != nullptr) {
          std::printf("  %s in %s: %s\n", o == Outcome::Wrong ? "wrong" : "not sure",
                      std::string(legacy::codepageLabel(page)).c_str(), guess.reason.c_str());
          for (const auto& [path, cp] : tree.pageOf) {
            if (tree.bytesOf.at(path).any()) std::printf("    %s %s\n", path.c_str(), std::string(legacy::codepageLabel(cp)).c_str());
          }
        }
        ++counts[static_cast<int>(o)];
        right += o == Outcome::Right;
      }
      char cell[16];
      std::snprintf(cell, sizeof cell, " %5.1f%%", 100.0 * right / perPage);
      byPage += cell;
    }
    const int trees = perPage * 4;
    std::printf("%-18s %6d %7.2f%% %7.2f%% %8.2f%%  %s\n", std::string(codepage_trees::familyName(family)).c_str(),
                trees, 100.0 * counts[0] / trees, 100.0 * counts[1] / trees, 100.0 * counts[2] / trees,
                byPage.c_str());
  }
}

// The floor: texts with exactly k distinct accented words among plain ones, each in a random page;
// how often the page the words lean to (sure or not) writes another text than the right one.
void floorTable(int trials, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::printf("\nwords  leaning wrong  (%d samples each, every page)\n", trials);
  for (std::size_t k = 1; k <= 6; ++k) {
    int wrong = 0, counted = 0;
    for (int t = 0; t < trials; ++t) {
      const legacy::Codepage page = legacy::kCandidates[random() % 4];
      // One tree's words as the survey keeps them: a clean tree, cut down to k accented words.
      const codepage_trees::Tree tree = codepage_trees::makeTree(codepage_trees::Family::Clean, page, random, "/a/");
      testkit::MemoryFileIo io;
      io.logReads = false;
      legacy::CodepageSample all;
      for (const auto& [path, image] : tree.files) {
        io.putInPlace(path, image);
        legacy::FileStatus status;
        if (auto file = legacy::DbfFile::open(io, path, false, status)) all.addTable(*file, SIZE_MAX);
      }
      // Words one by one until exactly k of them tell the pages apart.
      legacy::CodepageSample sample;
      legacy::CodepageGuess g;
      for (const std::string& w : all.words()) {
        sample.addText(w);
        g = legacy::decideCodepage(sample);
        if (g.evidence >= k) break;
      }
      if (g.evidence != k) continue;
      ++counted;
      wrong += !legacy::sameText(sample.bytes(), g.leading, page);
    }
    std::printf("%5zu  %12.2f%%  (%d with exactly %zu)\n", k, counted ? 100.0 * wrong / counted : 0.0, counted, k);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int perPage = argc > 1 ? std::max(1, std::atoi(argv[1])) : 250;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  families(perPage, seed);
  floorTable(perPage * 8, seed);
  return 0;
}
