#pragma once
// Rows for the console: on a terminal, columns aligned under a header; piped, tab-separated with
// the header as the first line, for cut, awk or a spreadsheet. Texts are UTF-8.

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

class TableOutput {
 public:
  TableOutput(std::FILE* out, bool terminal, std::vector<std::string> header);
  ~TableOutput();
  void add(std::vector<std::string> row);
  // Writes the rows held so far. On a terminal rows are aligned in blocks of this many.
  void flush();

 private:
  static constexpr std::size_t kBlock = 500;
  std::FILE* out_;
  bool terminal_;
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
  bool headerShown_ = false;
};

// True when the stream is a terminal.
bool isTerminal(std::FILE* f);

}  // namespace cli
