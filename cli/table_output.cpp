/*
 * Buffers table rows and writes them to a stream, as aligned columns on a terminal and
 * tab-separated otherwise. Rows gather in add(), which flushes once kBlock are held; the
 * destructor writes the rest, so the stream must stay open until the table is gone.
 */
#include "cli/table_output.h"

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace cli {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "PÃO" has four bytes and
// gives 3.
std::size_t displayWidth(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

// A tab or line break inside a value would break the row apart.
std::string cell(std::string s) {
  std::replace_if(s.begin(), s.end(), [](char ch) { return ch == '\t' || ch == '\n' || ch == '\r'; }, ' ');
  return s;
}

}  // namespace

bool isTerminal(std::FILE* f) { return isatty(fileno(f)) != 0; }

TableOutput::TableOutput(std::FILE* out, bool terminal, std::vector<std::string> header)
    : out_(out), terminal_(terminal), header_(std::move(header)) {}

TableOutput::~TableOutput() { flush(); }

void TableOutput::add(std::vector<std::string> row) {
  for (std::string& c : row) c = cell(std::move(c));
  rows_.push_back(std::move(row));
  if (rows_.size() >= kBlock) flush();
}

void TableOutput::flush() {
  // A table without rows still gets its header, once; later flushes with nothing held write
  // nothing.
  if (rows_.empty() && headerShown_) return;
  if (!terminal_) {
    const auto print = [&](const std::vector<std::string>& row) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) std::fputc('\t', out_);
        std::fputs(row[i].c_str(), out_);
      }
      std::fputc('\n', out_);
    };
    if (!headerShown_) print(header_);
    for (const auto& row : rows_) print(row);
  } else {
    // Widths cover only the header and the rows now held, so columns can shift between blocks.
    std::vector<std::size_t> widths(header_.size(), 0);
    for (std::size_t i = 0; i < header_.size(); ++i) widths[i] = displayWidth(header_[i]);
    for (const auto& row : rows_)
      for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) widths[i] = std::max(widths[i], displayWidth(row[i]));
    const auto print = [&](const std::vector<std::string>& row) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) line += "  ";
        line += row[i];
        // "RAZAO" in a column 6 wide gets 6 - 5 = 1 blank; the last cell gets none.
        if (i + 1 < row.size()) line.append(widths[i] - std::min(widths[i], displayWidth(row[i])), ' ');
      }
      std::fprintf(out_, "%s\n", line.c_str());
    };
    // Repeated for each block, unlike the piped header, because the widths may have changed.
    print(header_);
    for (const auto& row : rows_) print(row);
  }
  headerShown_ = true;
  rows_.clear();
}

}  // namespace cli
