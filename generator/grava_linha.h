#pragma once
// GravaLinha: appends one line and CR LF to a text file. A run keeps CTB.TXT open from its first
// line to its end (LineAppender) and hands each line to the system in one unbuffered write, so
// that every line whose call has returned is in the system's file cache, and so in the file,
// however the run stops; the one-line form opens and closes the file around its line.
//
// The algorithm is written once (grava_linha.cpp) over the file layer's output calls
// (legacy::FileIo, WriteFile); what differs between the systems beyond those (how a path is
// prepared, what counts as a port) lives in grava_linha_posix.cpp and grava_linha_win32.cpp.
//
// Every call that fails gives its step code (GravaStatus) and, through the optional `failure`,
// the file layer's status of the call that failed, so that the run's message says the system's
// reason. A success leaves `failure` ok.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "legacy/file_io.h"

namespace generator {

enum GravaStatus : std::uint8_t {
  kGravaOk = 0,           // line written (and, for the one-line form, the file closed)
  kGravaOpenFailed = 1,   // could neither open for writing nor create (or the path is too long)
  kGravaShortWrite = 2,   // fewer bytes written than the line holds; the file is cut back to its old length
  kGravaCloseFailed = 3,
  kGravaSeekFailed = 4,   // the move to the end at the open failed
};

// The target of a run's lines, prepared once: trailing blanks removed, zero-terminated, in the
// form the system's open takes (on Windows the full path, with the long-path prefix where the
// path needs it).
class OutputTarget {
 public:
  OutputTarget() = default;
  explicit OutputTarget(std::string_view path);

  // False for a path that cannot be opened as given (empty, too long, a NUL inside): every
  // append to it gives status 1, and it is never cut to fit.
  bool valid() const { return prepared_ && error_.ok(); }
  // Why it is not valid, as an open of it would say.
  const legacy::FileStatus& error() const { return error_; }
  const char* name() const { return name_.c_str(); }
  // The name is a port's (Windows: "COM" or "LPT" first); a port is written where it stands.
  bool portName() const { return portName_; }

 private:
  std::string name_;
  legacy::FileStatus error_;
  bool prepared_ = false;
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
GravaStatus GravaBytes(const char* bytes, std::size_t count, const OutputTarget& target, legacy::FileIo& io,
                       legacy::FileStatus* failure = nullptr);

// What the path of a run's output names at the end, set beside the file the run wrote.
enum class TargetCheck {
  Same,        // the file written, as long as what was written to it
  Removed,     // nothing of that name any more
  Replaced,    // another file, a directory or something else stands there
  Changed,     // the same file, of another length (cut, or written to by someone else)
  NotChecked,  // the path could not be looked up (check's `failure` says why)
};

// A run's output: CTB.TXT created afresh at the first line, held open for the run, one write per
// line, closed at the end. Whatever stood at the path before must have been deleted: a file that
// is still there (held by another program that let the delete through, while the name stays) is
// never appended to; the first line fails with status 1 and survived() says why.
class LineAppender {
 public:
  explicit LineAppender(legacy::FileIo& io) : io_(io) {}
  ~LineAppender() { close(); }
  LineAppender(const LineAppender&) = delete;
  LineAppender& operator=(const LineAppender&) = delete;

  // Makes `target` the file of the lines that follow, none of them written yet; closes what was open.
  void reset(OutputTarget target);
  const OutputTarget& target() const { return target_; }

  // One line that already ends with CR LF. The first opens the file (status 1 or 4 when that
  // fails); a failed line closes the file, its bytes cut off again, and so do the lines after it
  // until the next reset (status 1).
  GravaStatus append(const char* bytes, std::size_t count, legacy::FileStatus* failure = nullptr);
  template <std::size_t N>
  GravaStatus append(const EndedLine<N>& line, legacy::FileStatus* failure = nullptr) {
    static_assert(sizeof(EndedLine<N>) == N + 2, "the line end must follow the text");
    return append(line.bytes(), line.size(), failure);
  }
  // Closes the file: kGravaOk, also when nothing was open, or kGravaCloseFailed.
  GravaStatus close(legacy::FileStatus* failure = nullptr);

  // Whether the path still names the file being written, as long as the lines written. Asked
  // while the file is open, so that no other file can have taken its identity meanwhile. A port,
  // a device and a file not opened yet are Same. NotChecked fills `failure`.
  TargetCheck check(legacy::FileStatus* failure = nullptr);
  // The length found at the path by the last check, for a Changed file.
  std::int64_t foundSize() const { return found_.size; }
  // The bytes written since the file was opened.
  std::int64_t written() const { return file_.end - file_.start; }
  // The first line found a file at the path, which should have been deleted, and left it alone.
  bool survived() const { return survived_; }

  // An open target: its file, how it is written and where the next line goes.
  struct Open {
    legacy::WriteFile file;
    bool stream = false;  // written where it stands, never cut back
    bool device = false;
    std::int64_t start = 0;
    std::int64_t end = 0;
  };

 private:
  legacy::FileIo& io_;
  OutputTarget target_;
  Open file_;
  bool opened_ = false;  // the first line has come
  bool survived_ = false;
  legacy::FileStatus identified_;  // the identity's own look-up, at the open
  legacy::FileIdentity identity_;
  legacy::FileIdentity found_;
};

// The one-line form over a built line and a prepared target.
template <std::size_t N>
GravaStatus GravaLinha(const EndedLine<N>& line, const OutputTarget& target, legacy::FileIo& io,
                       legacy::FileStatus* failure = nullptr) {
  static_assert(sizeof(EndedLine<N>) == N + 2, "the line end must follow the text");
  return GravaBytes(line.bytes(), line.size(), target, io, failure);
}

// Text of at most 1998 characters (the run always passes 1200); trailing blanks of the path are
// removed. The bytes of the text are written as they stand, then 13 and 10.
GravaStatus GravaLinha(std::string_view text, std::string_view path, legacy::FileIo& io = legacy::systemFileIo(),
                       legacy::FileStatus* failure = nullptr);

}  // namespace generator
