#pragma once
// CTB.TXT read line by line in large blocks, in constant memory: each line is handed over without
// its line end, with its number and whether it ended in CR LF.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace reconcile {

class LineFile {
 public:
  LineFile() = default;
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  bool open(const std::string& path);
  // False at the end of the file. `line` (without CR LF) stays valid until the next call.
  bool next(std::string_view& line);
  std::int64_t number() const { return number_; }
  // The line just read ended in CR LF (not a lone LF, nor the end of the file).
  bool endedInCrLf() const { return crlf_; }
  // A read error cut the file short.
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kBlock = 1 << 22;
  std::FILE* f_ = nullptr;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool crlf_ = false;
  bool failed_ = false;
  std::int64_t number_ = 0;
};

}  // namespace reconcile
