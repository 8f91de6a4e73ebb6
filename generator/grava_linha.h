#pragma once
// GravaLinha: appends one line and CR LF to a text file. A run keeps CTB.TXT open from its first
// line to its end (LineAppender) and hands each line to the system in one unbuffered write, so
// that every line whose call has returned is in the system's file cache, and so in the file,
// however the run stops; the one-line form opens and closes the file around its line.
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
  kGravaOk = 0,           // line written (and, for the one-line form, the file closed)
  kGravaOpenFailed = 1,   // could neither open for writing nor create (or the path is too long)
  kGravaShortWrite = 2,   // fewer bytes written than the line holds; the file is cut back to its old length
  kGravaCloseFailed = 3,
  kGravaSeekFailed = 4,   // the move to the end at the open failed
};

// What a delete of the old output found.
enum class RemoveResult {
  Removed,     // the file was there and is gone
  Absent,      // there was nothing of that name
  NotRemoved,  // the file is there and stays: write-protected, a directory, no permission
  NotChecked,  // whether it is there could not be told (the reason is in lastError)
};

// Which file a handle or a path names, and how long it is: what tells the file a run wrote from
// one put in its place.
struct FileIdentity {
  enum class Kind { Missing, File, Directory, Other };
  Kind kind = Kind::Missing;
  std::uint64_t volume = 0;  // device, or the volume's serial number
  std::uint64_t file = 0;    // inode, or the file index
  std::int64_t size = 0;
};

// The calls GravaLinha makes, abstract so tests can fail the k-th of them: POSIX open/lseek/
// write/close, or the Windows wide-character file calls, over UTF-8 paths.
//
// A call that fails records the system's error code (errno, or GetLastError on Windows), which
// lastError() gives until another call fails; a call that succeeds leaves it alone.
class OutputIo {
 public:
  virtual ~OutputIo() = default;
  // Opens an existing file for writing at its end; -1 on failure.
  virtual int openExisting(const char* path) = 0;
  // Creates a missing file for writing; fails if it exists. -1 on failure.
  virtual int createNew(const char* path) = 0;
  // True when the handle is a device. Asked only of a target whose name is a port's (Windows).
  virtual bool isDevice(int handle) = 0;
  // Moves to the end; the new offset, or -1.
  virtual std::int64_t seekEnd(int handle) = 0;
  // Writes at the end of a file (the system's append, or a handle no one else may write to), or
  // where a stream stands. The bytes taken, or -1.
  virtual std::int64_t write(int handle, const char* data, std::size_t size) = 0;
  virtual int truncate(int handle, std::int64_t length) = 0;
  virtual int close(int handle) = 0;
  // Deletes a file. A write-protected file (no write permission bit on POSIX, judged by the mode
  // so that it means the same for root; the read-only attribute on Windows) is not deleted.
  virtual RemoveResult remove(const char* path) = 0;
  // The file an open handle names; false on failure.
  virtual bool identify(int handle, FileIdentity& identity) = 0;
  // What the path names now, its link followed; false when that cannot be told.
  virtual bool lookUp(const char* path, FileIdentity& identity) = 0;

  int lastError() const { return lastError_; }
  void setLastError(int code) { lastError_ = code; }

 private:
  int lastError_ = 0;
};

OutputIo& systemOutputIo();

// The target of a run's lines, prepared once: trailing blanks removed, zero-terminated, in the
// form the system's open takes (on Windows the full path, with the long-path prefix where the
// path needs it).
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

// Appends bytes that already end with CR LF, in one write, to a prepared target: opens the file
// (creating a missing one), appends, closes.
GravaStatus GravaBytes(const char* bytes, std::size_t count, const OutputTarget& target, OutputIo& io);

// What the path of a run's output names at the end, set beside the file the run wrote.
enum class TargetCheck {
  Same,        // the file written, as long as what was written to it
  Removed,     // nothing of that name any more
  Replaced,    // another file, a directory or something else stands there
  Changed,     // the same file, of another length (cut, or written to by someone else)
  NotChecked,  // the path could not be looked up (the reason is in the OutputIo's lastError)
};

// A run's output: CTB.TXT created afresh at the first line, held open for the run, one write per
// line, closed at the end. Whatever stood at the path before must have been deleted: a file that
// is still there (held by another program that let the delete through, while the name stays) is
// never appended to; the first line fails with status 1 and survived() says why.
class LineAppender {
 public:
  explicit LineAppender(OutputIo& io) : io_(io) {}
  ~LineAppender() { close(); }
  LineAppender(const LineAppender&) = delete;
  LineAppender& operator=(const LineAppender&) = delete;

  // Makes `target` the file of the lines that follow, none of them written yet; closes what was open.
  void reset(OutputTarget target);
  const OutputTarget& target() const { return target_; }

  // One line that already ends with CR LF. The first opens the file (status 1 or 4 when that
  // fails); a failed line closes the file, its bytes cut off again, and so do the lines after it
  // until the next reset (status 1).
  GravaStatus append(const char* bytes, std::size_t count);
  template <std::size_t N>
  GravaStatus append(const EndedLine<N>& line) {
    static_assert(sizeof(EndedLine<N>) == N + 2, "the line end must follow the text");
    return append(line.bytes(), line.size());
  }
  // Closes the file: kGravaOk, also when nothing was open, or kGravaCloseFailed.
  GravaStatus close();

  // Whether the path still names the file being written, as long as the lines written. Asked
  // while the file is open, so that no other file can have taken its identity meanwhile. A port,
  // a device and a file not opened yet are Same.
  TargetCheck check();
  // The length found at the path by the last check, for a Changed file.
  std::int64_t foundSize() const { return found_.size; }
  // The bytes written since the file was opened.
  std::int64_t written() const { return file_.end - file_.start; }
  // The first line found a file at the path, which should have been deleted, and left it alone.
  bool survived() const { return survived_; }

  // An open target: its handle, how it is written and where the next line goes.
  struct Open {
    int handle = -1;
    bool stream = false;  // written where it stands, never cut back
    bool device = false;
    std::int64_t start = 0;
    std::int64_t end = 0;
  };

 private:
  OutputIo& io_;
  OutputTarget target_;
  Open file_;
  bool opened_ = false;  // the first line has come
  bool survived_ = false;
  bool identified_ = false;
  FileIdentity identity_;
  FileIdentity found_;
};

// The one-line form over a built line and a prepared target.
template <std::size_t N>
GravaStatus GravaLinha(const EndedLine<N>& line, const OutputTarget& target, OutputIo& io) {
  static_assert(sizeof(EndedLine<N>) == N + 2, "the line end must follow the text");
  return GravaBytes(line.bytes(), line.size(), target, io);
}

// Text of at most 1998 characters (the run always passes 1200); trailing blanks of the path are
// removed. The bytes of the text are written as they stand, then 13 and 10.
GravaStatus GravaLinha(std::string_view text, std::string_view path, OutputIo& io = systemOutputIo());

}  // namespace generator
