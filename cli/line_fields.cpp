#include "cli/line_fields.h"

#include <filesystem>

#include "generator/layouts.h"
#include "generator/run.h"
#include "legacy/codepage.h"

namespace cli {

namespace {

using generator::layouts::Fill;

// What a filler field holds in a well-formed line.
bool fillerIntact(const generator::layouts::Field& f, std::string_view text) {
  if (text.size() != static_cast<std::size_t>(f.width)) return false;
  switch (f.fill) {
    case Fill::Spaces: return text.find_first_not_of(' ') == std::string_view::npos;
    case Fill::Zeros: return text.find_first_not_of('0') == std::string_view::npos;
    case Fill::Literal:
      for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != f.text[i % f.text.size()]) return false;
      return true;
    case Fill::Source: return true;
  }
  return true;
}

}  // namespace

std::vector<LineField> lineFields(std::string_view line) {
  std::vector<LineField> out;
  generator::RecordType type;
  if (!generator::recordTypeOf(line.substr(0, 3), type)) return out;
  const auto layout = generator::layouts::layoutOf(type);
  for (const auto& f : layout) {
    LineField lf;
    lf.first = f.first;
    lf.width = f.width;
    const std::size_t begin = static_cast<std::size_t>(f.first - 1);
    lf.text = begin < line.size() ? line.substr(begin, static_cast<std::size_t>(f.width)) : std::string_view{};
    switch (f.fill) {
      case Fill::Source: lf.name = f.first == 1 ? "tipo" : std::string(f.text); break;
      case Fill::Literal: lf.name = f.first == 1 ? "tipo" : "fixo"; break;
      case Fill::Spaces: lf.name = "brancos"; break;
      case Fill::Zeros: lf.name = "zeros"; break;
    }
    lf.filler = f.fill != Fill::Source && f.first != 1;
    lf.intact = fillerIntact(f, lf.text);
    out.push_back(std::move(lf));
  }
  return out;
}

std::string columnsText(int first, int width) {
  return width == 1 ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(first + width - 1);
}

std::string shownValue(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return legacy::windows1252ToUtf8(text);
}

std::string integrationFilePath(const std::string& fileOrDirectory) {
  std::error_code ec;
  if (std::filesystem::is_directory(fileOrDirectory, ec))
    return generator::withTrailingSeparator(fileOrDirectory) + "CTB.TXT";
  return fileOrDirectory;
}

}  // namespace cli
