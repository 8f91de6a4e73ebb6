// grava_floor: the floor of a generation run. Appends N lines of 1200 characters and CR LF to
// FILE with exactly what the design demands of each line and nothing else: open the existing file
// (else create it), move to its end, one write of the 1202 bytes, close. No table is read, no line
// is built, and none of the program's own code runs: a run that writes N lines cannot be faster.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: grava_floor FILE LINES\n");
    return 2;
  }
  const char* path = argv[1];
  const long long lines = std::atoll(argv[2]);
  ::unlink(path);  // the run deletes its CTB.TXT first; so do we

  // One line the size of a journal line, with text, digits and the long blank tail of a real one.
  char line[1202];
  std::memset(line, ' ', 1200);
  const char head[] = "55031/12/201011101001                                21101003";
  std::memcpy(line, head, sizeof head - 1);
  for (int i = 155; i < 335; ++i) line[i] = static_cast<char>('A' + i % 26);
  line[1200] = '\r';
  line[1201] = '\n';

  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < lines; ++i) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || ::lseek(fd, 0, SEEK_END) < 0 || ::write(fd, line, sizeof line) != static_cast<ssize_t>(sizeof line) ||
        ::close(fd) != 0) {
      std::fprintf(stderr, "grava_floor: line %lld not written: %s\n", i + 1, std::strerror(errno));
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("lines=%lld\nseconds=%.3f\nlines_per_second=%.0f\n", lines, seconds,
              seconds > 0 ? static_cast<double>(lines) / seconds : 0.0);
  return 0;
}
