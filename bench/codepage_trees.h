#pragma once
// Legacy trees in memory whose texts are written in known code pages, in the shapes offices have:
// clean texts, separator rows, rows of one repeated letter, a company from another machine in
// another page, accents a few times in thousands of rows, Spanish names, headers that declare
// another page, and no accent at all. The code page accuracy benchmark builds families of them
// from a seed and the detector's fuzz target builds them from its input; both judge the survey's
// answer against the pages the trees were written in.

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/codepage.h"
#include "legacy/codepage_detector.h"
#include "legacy/tables.h"

namespace codepage_trees {

enum class Family { Clean, Separators, RepeatedLetters, MixedPages, SparseAccents, OtherLatin, Headers, Ascii };
inline constexpr Family kFamilies[] = {Family::Clean,         Family::Separators, Family::RepeatedLetters,
                                       Family::MixedPages,    Family::SparseAccents, Family::OtherLatin,
                                       Family::Headers,       Family::Ascii};
std::string_view familyName(Family f);

struct Tree {
  std::map<std::string, std::string> files;        // path -> table image
  std::map<std::string, legacy::Codepage> pageOf;  // table path -> the page its texts were written in
  std::map<std::string, std::bitset<128>> bytesOf;  // table path -> its text columns' bytes above 127
};

// A tree of `family` under `root` (with its trailing '/'), most of it in `page`, drawn by `random`;
// its journals `shrink` times shorter than the benchmark's (the fuzz target's trees are small).
Tree makeTree(Family family, legacy::Codepage page, std::mt19937& random, const std::string& root, int shrink = 1);

// The text in `cp`, or nothing when one of its characters is not in that page.
std::optional<std::string> encode(legacy::Codepage cp, std::string_view utf8);

enum class Outcome { Right, Wrong, NotSure };
// Right: every table with bytes above 127 is read in a page that gives the text it was written in
// (any page, for a tree without them). Wrong: a sure answer reads a table otherwise. NotSure: no
// page suggested for tables that needed one, and none read wrongly.
Outcome judge(const Tree& tree, const legacy::CodepageGuess& guess);

}  // namespace codepage_trees
