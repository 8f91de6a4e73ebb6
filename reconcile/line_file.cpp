/*
 * Reads a file block by block and cuts it into lines inside one reused buffer, where pos_ and end_
 * bound the bytes not yet handed out.
 */
#include "reconcile/line_file.h"

#include <cstring>

namespace reconcile {

LineFile::~LineFile() {
  if (f_ != nullptr) std::fclose(f_);
}

bool LineFile::open(const std::string& path) {
  f_ = std::fopen(path.c_str(), "rb");
  if (f_ == nullptr) return false;
  buffer_.resize(kBlock);
  return true;
}

bool LineFile::next(std::string_view& line) {
  for (;;) {
    const char* begin = buffer_.data() + pos_;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', end_ - pos_));
    if (lf != nullptr) {
      std::size_t n = static_cast<std::size_t>(lf - begin);
      crlf_ = n > 0 && begin[n - 1] == '\r';
      if (crlf_) --n;
      line = std::string_view(begin, n);
      pos_ = static_cast<std::size_t>(lf - buffer_.data()) + 1;
      ++number_;
      return true;
    }
    if (eof_) {
      // A last line without a line feed is still handed out and counted; with no bytes left, the
      // file is over.
      if (pos_ == end_) return false;
      line = std::string_view(begin, end_ - pos_);
      pos_ = end_;
      crlf_ = false;
      ++number_;
      return true;
    }
    // Move the partial line to the front and fill the rest; grow for a line longer than a block.
    std::memmove(buffer_.data(), begin, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    // Still full after the move, the buffer holds one unfinished line, and fread without room
    // would return 0 and pass for the end of the file.
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, f_);
    end_ += n;
    if (n == 0) {
      eof_ = true;
      failed_ = std::ferror(f_) != 0;
    }
  }
}

}  // namespace reconcile
