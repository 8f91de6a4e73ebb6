#pragma once
// GravaLinha: appends one line and CR LF to a text file, opening and closing the file for every
// line, so that every line whose call has returned is in the file however a run stops.
//
// The algorithm is written once (grava_linha.cpp) over the OutputIo calls; what differs between
// the systems (the calls themselves, how a path is prepared, what counts as a port) lives in
// grava_linha_posix.cpp and grava_linha_win32.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace generator {

enum GravaStatus : std::uint8_t {
  kGravaOk = 0,           // line written and file closed
  kGravaOpenFailed = 1,   // could neither open for writing nor create (or the path is too long)
  kGravaShortWrite = 2,   // fewer bytes written than the line holds; the file is cut back to its old length
  kGravaCloseFailed = 3,
  kGravaSeekFailed = 4,
};

// What a delete of the old output found.
enum class RemoveResult {
  Removed,     // the file was there and is gone
  Absent,      // there was nothing of that name
  NotRemoved,  // the file is there and stays: write-protected, a directory, no permission
  NotChecked,  // whether it is there could not be told (the reason is in lastError)
};

// The calls GravaLinha makes, abstract so tests can fail the k-th of them. POSIX open/lseek/write/
// close in place of the Windows OpenFile/_llseek/_lwrite/_lclose.
//
// A call that fails records the system's error code (errno, or GetLastError on Windows), which
// lastError() gives until another call fails; a call that succeeds leaves it alone.
class OutputIo {
 public:
  virtual ~OutputIo() = default;
  // Opens an existing file for writing; -1 on failure.
  virtual int openExisting(const char* path) = 0;
  // Creates a missing file for writing; fails if it exists. -1 on failure.
  virtual int createNew(const char* path) = 0;
  // True when the handle is a device. Asked only of a target whose name is a port's (Windows).
  virtual bool isDevice(int handle) = 0;
  // Moves to the end; the new offset, or -1.
  virtual std::int64_t seekEnd(int handle) = 0;
  virtual std::int64_t write(int handle, const char* data, std::size_t size) = 0;
  virtual int truncate(int handle, std::int64_t length) = 0;
  virtual int close(int handle) = 0;
  // Deletes a file. A write-protected file (no write permission bit on POSIX, judged by the mode
  // so that it means the same for root; the read-only attribute on Windows) is not deleted.
  virtual RemoveResult remove(const char* path) = 0;

  int lastError() const { return lastError_; }
  void setLastError(int code) { lastError_ = code; }

 private:
  int lastError_ = 0;
};

OutputIo& systemOutputIo();

// The target of a run's lines, prepared once: trailing blanks removed, zero-terminated, in the
// form the system's open takes (on Windows the full path, which OpenFile's record must hold).
class OutputTarget {
 public:
  OutputTarget() = default;
  explicit OutputTarget(std::string_view path);

  // False for a path that cannot be opened as given (empty, too long, a NUL inside): every
  // append to it gives status 1, and it is never cut to fit.
  bool valid() const { return error_ == 0; }
  // Why it is not valid: the system's error code, as an open of it would give.
  int error() const { return error_; }
  const char* name() const { return name_.c_str(); }
  // The name is a port's (Windows: "COM" or "LPT" first); a port is written where it stands.
  bool portName() const { return portName_; }

 private:
  std::string name_;
  int error_ = -1;  // not prepared
  bool portName_ = false;
};

// A line with its CR LF right after it, so that it reaches the file in one write without being
// copied. Converts to its text, which the builders fill; the line end is never touched.
template <std::size_t N>
class EndedLine {
 public:
  using Text = std::array<char, N>;
  operator Text&() { return text_; }
  operator const Text&() const { return text_; }
  // The text and its line end, N + 2 bytes.
  const char* bytes() const { return reinterpret_cast<const char*>(this); }
  static constexpr std::size_t size() { return N + 2; }

 private:
  Text text_{};
  std::array<char, 2> end_{'\r', '\n'};
};

// Appends bytes that already end with CR LF, in one write, to a prepared target.
GravaStatus GravaBytes(const char* bytes, std::size_t count, const OutputTarget& target, OutputIo& io);

// The run's form: a built line and the target prepared once for the run.
template <std::size_t N>
GravaStatus GravaLinha(const EndedLine<N>& line, const OutputTarget& target, OutputIo& io) {
  static_assert(sizeof(EndedLine<N>) == N + 2, "the line end must follow the text");
  return GravaBytes(line.bytes(), line.size(), target, io);
}

// Text of at most 1998 characters (the run always passes 1200); trailing blanks of the path are
// removed. The bytes of the text are written as they stand, then 13 and 10.
GravaStatus GravaLinha(std::string_view text, std::string_view path, OutputIo& io = systemOutputIo());

}  // namespace generator
