#include "reconcile/alignment.h"

#include <algorithm>
#include <unordered_map>

namespace reconcile {

namespace {

// A line that stands more often than this within a stretch is not worth anchoring on: the
// stretch is then paired from its ends and line by line.
constexpr std::uint32_t kMostOccurrences = 64;
// How deep the stretches between anchors are split before the rest is paired line by line.
constexpr int kDeepest = 48;
// Where no line matches, how far ahead a record changed is looked for on each side.
constexpr std::uint32_t kLookInGap = 8;

class Aligner {
 public:
  Aligner(std::span<const AlignLine> a, std::span<const AlignLine> b, const SameRecord& sameRecord)
      : a_(a), b_(b), sameRecord_(sameRecord) {}

  std::vector<AlignStep> run() {
    steps_.reserve(a_.size() + b_.size());
    stretch(0, static_cast<std::uint32_t>(a_.size()), 0, static_cast<std::uint32_t>(b_.size()), 0);
    slideDown();
    return std::move(steps_);
  }

 private:
  bool equal(std::uint32_t i, std::uint32_t j) const {
    return a_[i].hash == b_[j].hash && a_[i].text == b_[j].text;
  }

  void same(std::uint32_t i, std::uint32_t j) { steps_.push_back({AlignStep::Kind::Same, i, j}); }

  void stretch(std::uint32_t a0, std::uint32_t a1, std::uint32_t b0, std::uint32_t b1, int depth) {
    while (a0 < a1 && b0 < b1 && equal(a0, b0)) same(a0++, b0++);
    std::uint32_t sa = a1, sb = b1;
    while (sa > a0 && sb > b0 && equal(sa - 1, sb - 1)) --sa, --sb;
    if (a0 == sa || b0 == sb || depth >= kDeepest) {
      gap(a0, sa, b0, sb);
    } else {
      anchored(a0, sa, b0, sb, depth);
    }
    for (; sa < a1; ++sa, ++sb) same(sa, sb);
  }

  // Splits the stretch at the lines both sides hold once, the longest chain of them that runs
  // in order on both sides; failing those, at the least repeated line both sides hold.
  void anchored(std::uint32_t a0, std::uint32_t a1, std::uint32_t b0, std::uint32_t b1, int depth) {
    struct Seen {
      std::uint32_t inA = 0, inB = 0;  // occurrences; a text of another line of the same hash counts as more
      std::uint32_t firstA = 0, firstB = 0;
    };
    std::unordered_map<std::size_t, Seen> seen;
    seen.reserve(static_cast<std::size_t>(a1 - a0) + (b1 - b0));
    for (std::uint32_t i = a0; i < a1; ++i) {
      Seen& s = seen[a_[i].hash];
      if (s.inA++ == 0) s.firstA = i;
      else if (a_[s.firstA].text != a_[i].text) s.inA = kMostOccurrences + 1;
    }
    for (std::uint32_t j = b0; j < b1; ++j) {
      const auto it = seen.find(b_[j].hash);
      if (it == seen.end()) continue;
      Seen& s = it->second;
      if (!equal(s.firstA, j)) {
        s.inA = kMostOccurrences + 1;
        continue;
      }
      if (s.inB++ == 0) s.firstB = j;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> unique;
    const Seen* rarest = nullptr;
    for (const auto& [hash, s] : seen) {
      if (s.inB == 0 || s.inA > kMostOccurrences || s.inB > kMostOccurrences) continue;
      if (s.inA == 1 && s.inB == 1) unique.emplace_back(s.firstA, s.firstB);
      if (rarest == nullptr || s.inA + s.inB < rarest->inA + rarest->inB ||
          (s.inA + s.inB == rarest->inA + rarest->inB && s.firstA < rarest->firstA))
        rarest = &s;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> chain;
    if (!unique.empty()) {
      chain = longestChain(std::move(unique));
    } else if (rarest != nullptr) {
      chain.emplace_back(rarest->firstA, rarest->firstB);
    } else {
      gap(a0, a1, b0, b1);
      return;
    }
    for (const auto& [i, j] : chain) {
      stretch(a0, i, b0, j, depth + 1);
      same(i, j);
      a0 = i + 1;
      b0 = j + 1;
    }
    stretch(a0, a1, b0, b1, depth + 1);
  }

  // Of pairs sorted by their first member, the longest run whose second members rise too.
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> longestChain(
      std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs) {
    std::sort(pairs.begin(), pairs.end());
    std::vector<std::size_t> tails;                 // per chain length, the pair ending the best chain
    std::vector<std::size_t> before(pairs.size());  // the pair before each in its chain
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[k].second,
                                       [&](std::size_t t, std::uint32_t v) { return pairs[t].second < v; });
      before[k] = at == tails.begin() ? k : *(at - 1);
      if (at == tails.end()) tails.push_back(k);
      else *at = k;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> chain(tails.size());
    std::size_t k = tails.empty() ? 0 : tails.back();
    for (std::size_t n = chain.size(); n-- > 0;) {
      chain[n] = pairs[k];
      k = before[k];
    }
    return chain;
  }

  // Nothing of one side stands on the other: a line of each side is paired where they are the
  // same record changed, in order; each other line is of its side only, the tables' line first.
  void gap(std::uint32_t a0, std::uint32_t a1, std::uint32_t b0, std::uint32_t b1) {
    const auto pairsSoon = [&](std::uint32_t i, std::uint32_t j, bool tablesAhead) {
      for (std::uint32_t k = 1; k <= kLookInGap; ++k) {
        if (tablesAhead ? i + k >= a1 : j + k >= b1) return false;
        if (tablesAhead ? sameRecord_(i + k, j) : sameRecord_(i, j + k)) return true;
      }
      return false;
    };
    while (a0 < a1 && b0 < b1) {
      if (sameRecord_(a0, b0)) {
        steps_.push_back({AlignStep::Kind::Changed, a0++, b0++});
      } else if (!pairsSoon(a0, b0, true) && pairsSoon(a0, b0, false)) {
        steps_.push_back({AlignStep::Kind::FileOnly, 0, b0++});
      } else {
        // The tables' line is missing: the file's line may still be the next one changed, and
        // a block of one side in place of a block of the other is named as one run, then the other.
        steps_.push_back({AlignStep::Kind::TablesOnly, a0++, 0});
      }
    }
    while (a0 < a1) steps_.push_back({AlignStep::Kind::TablesOnly, a0++, 0});
    while (b0 < b1) steps_.push_back({AlignStep::Kind::FileOnly, 0, b0++});
  }

  // A run of lines of one side followed by equal lines can be named one place later or earlier
  // alike (a row given twice, a table copied): each run is moved as late as it goes, so that the
  // line missing is the later copy, the line extra the repetition, as the tables and CTB.TXT are
  // written in order.
  void slideDown() {
    using K = AlignStep::Kind;
    for (std::size_t s = 0; s < steps_.size();) {
      const K kind = steps_[s].kind;
      if (kind != K::TablesOnly && kind != K::FileOnly) {
        ++s;
        continue;
      }
      std::size_t e = s;
      while (e < steps_.size() && steps_[e].kind == kind) ++e;
      const bool tables = kind == K::TablesOnly;
      while (e < steps_.size() && steps_[e].kind == K::Same) {
        const std::uint32_t first = tables ? steps_[s].tables : steps_[s].file;
        const std::uint32_t next = tables ? steps_[e].tables : steps_[e].file;
        const std::span<const AlignLine>& side = tables ? a_ : b_;
        if (side[first].hash != side[next].hash || side[first].text != side[next].text) break;
        // The equal line after the run pairs with the run's first; the run takes one line more.
        (tables ? steps_[e].tables : steps_[e].file) = first;
        for (std::size_t k = s; k < e; ++k) ++(tables ? steps_[k].tables : steps_[k].file);
        std::rotate(steps_.begin() + static_cast<std::ptrdiff_t>(s), steps_.begin() + static_cast<std::ptrdiff_t>(e),
                    steps_.begin() + static_cast<std::ptrdiff_t>(e + 1));
        ++s;
        ++e;
      }
      s = e;
    }
  }

  std::span<const AlignLine> a_, b_;
  const SameRecord& sameRecord_;
  std::vector<AlignStep> steps_;
};

}  // namespace

std::vector<AlignStep> align(std::span<const AlignLine> tables, std::span<const AlignLine> file,
                             const SameRecord& sameRecord) {
  return Aligner(tables, file, sameRecord).run();
}

}  // namespace reconcile
