#pragma once
// GravaLinha: appends one line and CR LF to a text file, opening and closing the file for every
// line, so that every line whose call has returned is in the file however a run stops.

#include <cstdint>
#include <string_view>

namespace generator {

enum GravaStatus : std::uint8_t {
  kGravaOk = 0,           // line written and file closed
  kGravaOpenFailed = 1,   // could neither open for writing nor create (or the path is too long)
  kGravaShortWrite = 2,   // fewer bytes written than the line holds; the file is cut back to its old length
  kGravaCloseFailed = 3,
  kGravaSeekFailed = 4,
};

// The calls GravaLinha makes, abstract so tests can fail the k-th of them. POSIX open/lseek/write/
// close in place of the Windows OpenFile/_llseek/_lwrite/_lclose.
class OutputIo {
 public:
  virtual ~OutputIo() = default;
  // Opens an existing file for writing; -1 on failure (errno set).
  virtual int openExisting(const char* path) = 0;
  // Creates a missing file for writing; fails if it exists. -1 on failure.
  virtual int createNew(const char* path) = 0;
  // True when the handle is a device (a port), which is written without moving to its end.
  virtual bool isDevice(int handle) = 0;
  // Moves to the end; the new offset, or -1.
  virtual std::int64_t seekEnd(int handle) = 0;
  virtual std::int64_t write(int handle, const char* data, std::size_t size) = 0;
  virtual int truncate(int handle, std::int64_t length) = 0;
  virtual int close(int handle) = 0;
};

OutputIo& systemOutputIo();

// Text of at most 1998 characters (the run always passes 1200); trailing blanks of the path are
// removed. The bytes of the text are written as they stand, then 13 and 10.
std::uint8_t GravaLinha(std::string_view text, std::string_view path, OutputIo& io = systemOutputIo());

}  // namespace generator
