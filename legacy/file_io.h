#pragma once
// The program's one file layer: the table driver's reads, creates and probes, the appender's
// writes of CTB.TXT and the delete of the old one, the directory lock, the reconciliation's
// reports and the desktop's settings file. Abstract so tests can fail a given call; our own thin
// layer over POSIX (and Win32 on Windows) in place of the platform's file access.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace legacy {

enum class FileError {
  None,
  NotFound,      // the file (or a directory on its path) does not exist
  Exists,        // a create found the name taken (a file, a directory, a link that leads nowhere)
  AccessDenied,  // permissions, a read-only file system, a lock held by another program
  NotAFile,      // a directory or a device where a table should be
  InUse,         // the directory is held by another generation run (DirectoryLock)
  Interrupted,   // a signal came before the call did anything: the call is to be made again
  NotSeekable,   // a stream (a pipe, a terminal) that cannot move to its end: written where it stands
  Other,
  // The table driver's own refusals of a file it opened, with its number (kDbfErrorBadHeader in
  // legacy/dbf.h) in `code`: no system call failed.
  NotATable,     // not a dBase table we can read: the text says why
  RecordLimit,   // a table whose record count is at the format's limit: it can take no more records
};

// Result of a file operation that can fail: the kind, and the system's own number and text.
// Callers decide on the kind, mapped once from the system's codes by the platform's file layer;
// the number is for the operator's text, and means something else on each system. Every call
// returns (or fills) its own: no error is kept on the file layer between calls.
struct FileStatus {
  FileError error = FileError::None;
  int code = 0;              // errno (or the Windows error code)
  std::string text;          // Portuguese text for the operator
  bool ok() const { return error == FileError::None; }
};

// What an existence test found. Only "does not exist" is Missing; a path that could not be
// checked (no permission to search a directory on it, a loop of symbolic links, a path over the
// system's limit, an I/O error) is a failure in `status`, never taken for a missing one.
enum class Presence { Missing, File, Directory };
struct Probe {
  Presence presence = Presence::Missing;
  FileStatus status;  // not ok(): the test itself failed, and presence means nothing
};

// The exclusive hold of one generation run on its directory, released when destroyed. It is a
// lock the system drops with the process, however the process ends: a killed run never leaves
// a directory blocked.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
};

// An open file, read at explicit offsets.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  // Reads size bytes at offset, fewer only at the end of the file: as many reads of the system as
  // that takes, one that was interrupted made again. The number read (0 at the end), or -1 on
  // error.
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size);
  // One read of up to size bytes at offset, made again while it is interrupted: fewer bytes than
  // asked do not mean the end (0 does), for a reader that takes what comes, as a stream does.
  std::int64_t readSome(std::uint64_t offset, char* buffer, std::size_t size);
  // The file's size in bytes, or -1 on error.
  virtual std::int64_t size() = 0;
  // Its size when it was opened, where the file layer learnt it then (else size()): one call of
  // the system less for a reader that wants the size just after the open.
  virtual std::int64_t sizeAtOpen() { return size(); }

  // One read of the system: up to size bytes at offset, any number of them (0 at the end), or -1
  // with the failure in `status`, FileError::Interrupted for a call a signal cut short. It is
  // never made again here: readAt and readSome decide, so that a test's file can interrupt any
  // read. The engine reads through those two; this is what a file layer (or a decorator) provides.
  virtual std::int64_t readOnce(std::uint64_t offset, char* buffer, std::size_t size, FileStatus& status) = 0;
};

class FileIo;

// The file layer's handle of a file open for writing: a file descriptor, or a Windows HANDLE.
// Negative: no file.
using FileHandle = std::intptr_t;

// Which file a handle or a path names, and how long it is: what tells the file a run wrote from
// one put in its place.
struct FileIdentity {
  enum class Kind { Missing, File, Directory, Other };
  Kind kind = Kind::Missing;
  std::uint64_t volume = 0;  // device, or the volume's serial number
  std::uint64_t file = 0;    // inode, or the file index
  std::int64_t size = 0;
};

// A file open for writing at its end (CTB.TXT), the counterpart of ReadFile, from
// FileIo::openForAppend or createForAppend; closed by close() or, failing that, when destroyed.
// A small value over the file layer's handle rather than an object of its own, so that an open
// allocates nothing: the one-line GravaLinha opens a file for every line.
class WriteFile {
 public:
  WriteFile() = default;
  ~WriteFile();
  WriteFile(WriteFile&& other) noexcept;
  WriteFile& operator=(WriteFile&& other) noexcept;
  WriteFile(const WriteFile&) = delete;
  WriteFile& operator=(const WriteFile&) = delete;

  bool isOpen() const { return handle_ >= 0; }
  // One write of up to size bytes at the end (the system's append, or a handle no one else may
  // write to), or where a stream stands, made again while it is interrupted: the bytes taken,
  // perhaps fewer than size, or -1 with the failure in `status`.
  std::int64_t write(const char* data, std::size_t size, FileStatus& status);
  // Moves to the end: the new offset, or -1 (NotSeekable for a stream that cannot move).
  std::int64_t seekEnd(FileStatus& status);
  // Cuts the file to `length` bytes.
  FileStatus truncate(std::int64_t length);
  // Closes the file, which is closed afterwards even when the call fails.
  FileStatus close();
  // True when the file is a device (a port, NUL).
  bool isDevice();
  // The file the handle names.
  FileStatus identify(FileIdentity& identity);

 private:
  friend class FileIo;
  WriteFile(FileIo& io, FileHandle handle) : io_(&io), handle_(handle) {}
  FileIo* io_ = nullptr;
  FileHandle handle_ = -1;
};

class FileIo {
 public:
  virtual ~FileIo() = default;
  // Opens a regular file for reading, never for writing. writable is the table's shared
  // read/write mode: the open then also fails with AccessDenied when this process may not write
  // the file (an access check, not a write open), so that the read-only fallback takes place.
  // Made again while interrupted, as are create, rewrite and lockDirectory.
  std::unique_ptr<ReadFile> open(const std::string& path, bool writable, FileStatus& status);
  // Creates a new file with the given content; fails if the file exists.
  FileStatus create(const std::string& path, std::string_view content);
  // The existence test of the engine.
  virtual Probe probe(const std::string& path) = 0;
  // Yes or no from probe, for look-ups where a path that cannot be checked is as good as a
  // missing one (the case-insensitive match of a name).
  bool exists(const std::string& path) { return probe(path).presence != Presence::Missing; }
  bool isDirectory(const std::string& path) { return probe(path).presence == Presence::Directory; }
  // Takes the exclusive lock of one run on `directory`; nullptr when it cannot be taken, with
  // status InUse when another run holds it.
  std::unique_ptr<DirectoryLock> lockDirectory(const std::string& directory, FileStatus& status);
  // The entries of a directory (names only), for case-insensitive look-ups; empty on error.
  virtual bool list(const std::string& directory, std::vector<std::string>& names) = 0;
  // Writes `content` over a file that is there, one this program wrote itself (a report): the
  // file is cut to it. Fails, creating nothing, when the file is missing.
  FileStatus rewrite(const std::string& path, std::string_view content);
  // When the file or directory at `path` was last written.
  virtual FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) = 0;

  // Puts the file at `from` in the place of `to` in one step, `to` replaced when it is there: a
  // reader finds the old file or the new one, never a mix. Both on one volume (a file written
  // beside the other). A directory at `to` is never replaced (NotAFile).
  virtual FileStatus replace(const std::string& from, const std::string& to) = 0;
  // Creates the directory `path` and the ones missing above it. One that is there already is no
  // failure; a file of one of their names is (Exists).
  virtual FileStatus makeDirectory(const std::string& path) = 0;

  // One system call (or the fewest that make the step) each, under the calls above of the same
  // name: Interrupted comes back as it is, and the calls above make it again, so that a test's
  // file layer can interrupt any of them. lockDirectoryOnce's default, for file layers that are
  // not a real file system, holds nothing.
  virtual std::unique_ptr<ReadFile> openOnce(const std::string& path, bool writable, FileStatus& status) = 0;
  virtual FileStatus createOnce(const std::string& path, std::string_view content) = 0;
  virtual FileStatus rewriteOnce(const std::string& path, std::string_view content) = 0;
  virtual std::unique_ptr<DirectoryLock> lockDirectoryOnce(const std::string& directory, FileStatus& status);

  // The output, CTB.TXT, written by GravaLinha and the run's LineAppender. Paths are the ones an
  // OutputTarget prepared (zero-terminated, so that the one-line form allocates nothing).
  //
  // Opens an existing file for writing at its end; made again while interrupted.
  WriteFile openForAppend(const char* path, FileStatus& status);
  // Creates a missing file for writing at its end, Exists when the name is taken: an existing
  // file is never emptied. Made again while interrupted.
  WriteFile createForAppend(const char* path, FileStatus& status);
  // Deletes a file: ok when it is gone, NotFound when nothing was there. AccessDenied or NotAFile
  // when it is there and stays: write-protected (no write permission bit on POSIX, judged by the
  // mode so that it means the same for root; the read-only attribute on Windows), a directory, a
  // delete the system refused. Any other kind: whether it is there could not be told.
  virtual FileStatus remove(const char* path);
  // What the path names now, its link followed (Missing, and ok, when nothing is there).
  virtual FileStatus lookUp(const char* path, FileIdentity& identity);
  // The calls under openForAppend, createForAppend and WriteFile, one system call each; the
  // opens give -1 on failure. The defaults of these and of remove and lookUp, for a file layer
  // that only reads (the reconciliation's), refuse: no handle reaches the calls on one.
  virtual FileHandle openForAppendOnce(const char* path, FileStatus& status);
  virtual FileHandle createForAppendOnce(const char* path, FileStatus& status);
  virtual std::int64_t writeOnce(FileHandle file, const char* data, std::size_t size, FileStatus& status);
  virtual std::int64_t seekEnd(FileHandle file, FileStatus& status);
  virtual FileStatus truncate(FileHandle file, std::int64_t length);
  virtual FileStatus close(FileHandle file);
  virtual bool isDevice(FileHandle file);
  virtual FileStatus identify(FileHandle file, FileIdentity& identity);

 private:
  WriteFile openOutput(const char* path, bool create, FileStatus& status);
};

// In the header: the run makes this call once a line, a million times on a large tree.
inline std::int64_t WriteFile::write(const char* data, std::size_t size, FileStatus& status) {
  for (;;) {
    const std::int64_t n = io_->writeOnce(handle_, data, size, status);
    if (n >= 0 || status.error != FileError::Interrupted) return n;
  }
}

// The real file system.
FileIo& systemFileIo();

// The operator's text for an errno value: Portuguese, with the number in parentheses.
std::string describeErrno(int code);
// The same for an error code of this system's file calls (errno here, GetLastError on Windows).
std::string describeSystemError(int code);

}  // namespace legacy
