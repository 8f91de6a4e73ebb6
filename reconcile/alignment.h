#pragma once
// The pairing of two stretches of lines where CTB.TXT and the tables part: a diff anchored on the
// lines that stand once on each side (patience diff), as version control tools compare files.
// Lines that match are always paired with each other; what lies between two matches is paired
// line by line only where a line of each side is the same record changed, and is otherwise a line
// of one side only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace reconcile {

struct AlignLine {
  std::string_view text;
  std::size_t hash;  // of text
};

struct AlignStep {
  enum class Kind : std::uint8_t {
    Same,        // the two lines are equal
    Changed,     // the same record on both sides, some field changed
    TablesOnly,  // a line the tables give that CTB.TXT does not have here
    FileOnly,    // a line of CTB.TXT that the tables do not give here
  };
  Kind kind;
  std::uint32_t tables;  // Same, Changed, TablesOnly: the line of the tables' side
  std::uint32_t file;    // Same, Changed, FileOnly: the line of the file's side
};

// Whether a line of the tables' side and one of the file's side, not equal, are one record with
// some of its fields changed.
using SameRecord = std::function<bool(std::uint32_t tables, std::uint32_t file)>;

// The steps that take `tables` to `file`, in order on both sides. Equal lines are paired as the
// longest chain of lines unique on both sides allows, then, between them, from the ends inwards
// and by the lines unique within that stretch; lines of neither kind are paired only when
// `sameRecord` says so.
std::vector<AlignStep> align(std::span<const AlignLine> tables, std::span<const AlignLine> file,
                             const SameRecord& sameRecord);

}  // namespace reconcile
