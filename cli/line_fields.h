#pragma once
// A line of CTB.TXT cut into the fields of its record type's layout, for the console's show and
// compare: the same layout tables the builders fill.

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct LineField {
  std::string name;     // the source column (CODEMP, VALOR, ...), or "fixo", "brancos", "zeros"
  int first = 0;        // columns, counted from 1
  int width = 0;
  std::string_view text;  // the line's bytes in those columns (shorter when the line is short)
  bool filler = false;  // a literal, spaces or zeros
  bool intact = true;   // a filler that holds what its layout puts there
};

// Empty for a line whose type has no layout.
std::vector<LineField> lineFields(std::string_view line);
// "4-8", or "109" for a field of one column.
std::string columnsText(int first, int width);
// Windows-1252 bytes as UTF-8, without trailing blanks.
std::string shownValue(std::string_view text);
// A path that names a directory means the CTB.TXT in it.
std::string integrationFilePath(const std::string& fileOrDirectory);

}  // namespace cli
