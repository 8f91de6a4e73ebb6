/*
 * Helpers that put a line of the integration file into words: names of fields and types, columns,
 * values, and whether its end is at fault. Two more find and open the file itself.
 */
#include "cli/line_fields.h"

#include <algorithm>

#include "generator/run.h"
#include "generator/walk.h"
#include "legacy/codepage.h"

namespace cli {

std::string fieldName(const generator::ReadField& field) {
  // The field at column 1 is the line's type, whatever name its layout gives it.
  if (field.first() == 1) return "tipo";
  if (!field.name().empty()) return std::string(field.name());
  switch (field.layout->fill) {
    case generator::layouts::Fill::Spaces: return "brancos";
    case generator::layouts::Fill::Zeros: return "zeros";
    default: return "fixo";
  }
}

std::string columnsText(int first, int width) {
  // Columns are inclusive: first 4 and width 3 give "4-6", width 1 just "4".
  return width == 1 ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(first + width - 1);
}

// Trailing spaces go before the conversion, so a field of blanks is shown as empty text.
std::string shownValue(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return legacy::visibleText(legacy::windows1252ToUtf8(text));
}

std::string typeText(const generator::ReadLine& line) {
  if (line.typeKnown()) return std::string(generator::typeCode(line.type()));
  std::string shown = "(";
  // substr stops at the end of the text, so a line shorter than three characters is shown whole.
  shown += shownValue(line.text().substr(0, 3));
  shown += ')';
  return shown;
}

std::string integrationFilePath(const std::string& fileOrDirectory, legacy::FileIo& io) {
  if (io.isDirectory(fileOrDirectory))
    return generator::walk::outputPath(fileOrDirectory);
  return fileOrDirectory;
}

std::unique_ptr<legacy::ReadFile> openIntegrationFile(const std::string& path, legacy::FileIo& io) {
  legacy::FileStatus status;
  std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  if (!file) std::fprintf(stderr, "Arquivo %s não pôde ser aberto: %s\n", path.c_str(), status.text.c_str());
  return file;
}

// A LineEnd problem counts only when its `found` is empty.
bool lineEndFault(const generator::ReadLine& line) {
  const auto problems = line.problems();
  return std::any_of(problems.begin(), problems.end(), [](const generator::LineProblem& p) {
    return p.fault == generator::LineFault::LineEnd && p.found.empty();
  });
}

}  // namespace cli
