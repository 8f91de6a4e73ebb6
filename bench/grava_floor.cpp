// grava_floor: the floors of a generation run. Appends N lines of 1200 characters and CR LF to
// FILE with exactly what a design of the appender demands of each line and nothing else. No
// table is read, no line is built, and none of the program's own code runs: a run that writes N
// lines that way cannot be faster.
//
//   grava_floor FILE LINES               per line: open the existing file (else create it), move
//                                        to its end, one write, close (the earlier design)
//   grava_floor --kept-open FILE LINES   one creation, one write per line at the end, one close
//                                        (the run's design)
//
// Builds on Linux and, cross-compiled, on Windows, where the per-line floor makes the calls the
// legacy program made (OpenFile, _llseek, _lwrite, _lclose) and the kept-open one those of the
// run's appender (CreateFileW, WriteFile, CloseHandle).

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kLine = 1202;

#ifdef _WIN32
std::wstring wide(const char* path) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, out.data(), n);
  return out;
}

void removeOld(const char* path) { DeleteFileW(wide(path).c_str()); }

bool perLine(const char* path, const char* line) {
  OFSTRUCT record{};
  record.cBytes = sizeof record;
  HFILE file = OpenFile(path, &record, OF_WRITE);
  if (file == HFILE_ERROR) {
    HANDLE created = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return false;
    file = static_cast<HFILE>(reinterpret_cast<INT_PTR>(created));
  }
  return _llseek(file, 0, FILE_END) != HFILE_ERROR && _lwrite(file, line, kLine) == kLine && _lclose(file) == 0;
}

class KeptOpen {
 public:
  explicit KeptOpen(const char* path)
      : handle_(CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool write(const char* line) {
    DWORD written = 0;
    return WriteFile(handle_, line, kLine, &written, nullptr) && written == kLine;
  }
  bool close() { return CloseHandle(handle_) != 0; }

 private:
  HANDLE handle_;
};
#else
void removeOld(const char* path) { ::unlink(path); }

bool perLine(const char* path, const char* line) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd >= 0 && ::lseek(fd, 0, SEEK_END) >= 0 && ::write(fd, line, kLine) == static_cast<ssize_t>(kLine) &&
         ::close(fd) == 0;
}

class KeptOpen {
 public:
  explicit KeptOpen(const char* path) : fd_(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) {}
  bool opened() const { return fd_ >= 0; }
  bool write(const char* line) { return ::write(fd_, line, kLine) == static_cast<ssize_t>(kLine); }
  bool close() { return ::close(fd_) == 0; }

 private:
  int fd_;
};
#endif

}  // namespace

int main(int argc, char** argv) {
  const bool keptOpen = argc == 4 && std::strcmp(argv[1], "--kept-open") == 0;
  if (argc != (keptOpen ? 4 : 3)) {
    std::fprintf(stderr, "usage: grava_floor [--kept-open] FILE LINES\n");
    return 2;
  }
  const char* path = argv[keptOpen ? 2 : 1];
  const long long lines = std::atoll(argv[keptOpen ? 3 : 2]);
  removeOld(path);  // the run deletes its CTB.TXT first; so do we

  // One line the size of a journal line, with text, digits and the long blank tail of a real one.
  char line[kLine];
  std::memset(line, ' ', 1200);
  const char head[] = "55031/12/201011101001                                21101003";
  std::memcpy(line, head, sizeof head - 1);
  for (int i = 155; i < 335; ++i) line[i] = static_cast<char>('A' + i % 26);
  line[1200] = '\r';
  line[1201] = '\n';

  const auto start = std::chrono::steady_clock::now();
  long long done = 0;
  bool ok = true;
  if (keptOpen) {
    KeptOpen file(path);
    ok = file.opened();
    for (; ok && done < lines; ++done) ok = file.write(line);
    ok = file.opened() && file.close() && ok;
  } else {
    for (; ok && done < lines; ++done) ok = perLine(path, line);
  }
  if (!ok) {
    std::fprintf(stderr, "grava_floor: line %lld not written: %s\n", done, std::strerror(errno));
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("lines=%lld\nseconds=%.3f\nlines_per_second=%.0f\n", lines, seconds,
              seconds > 0 ? static_cast<double>(lines) / seconds : 0.0);
  return 0;
}
