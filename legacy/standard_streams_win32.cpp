#include "legacy/standard_streams.h"

#include "legacy/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>

namespace legacy {

namespace {

// A program started without standard handles (a scheduled task, a service, a desktop program
// without a console) has its descriptors 0-2 unattached: the C runtime reports -1 or -2 for them,
// and the next _open may take one of them.
bool attached(int fd) {
  const std::intptr_t handle = _get_osfhandle(fd);
  return handle != -1 && handle != -2;
}

// Puts a handle on the null device under descriptor `fd`, without a stream of the C runtime
// on the way (its streams on an unattached descriptor refuse to be reopened).
bool fillWithNullDevice(int fd) {
  HANDLE device = CreateFileW(L"NUL", fd == 0 ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  const int opened = _open_osfhandle(reinterpret_cast<std::intptr_t>(device), fd == 0 ? _O_RDONLY : _O_WRONLY);
  if (opened < 0) {
    CloseHandle(device);
    return false;
  }
  if (opened != fd) {
    const bool moved = _dup2(opened, fd) == 0;
    _close(opened);
    if (!moved) return false;
  }
  return true;
}

// The C runtime's stream over a standard descriptor that had no handle at start is marked as
// having no descriptor at all (-2), and neither freopen nor the stream's writes will take it
// back. Once the descriptor holds the null device, the stream is pointed at it again, as the
// runtime would have set it up had the handle been there. This is the msvcrt stream layout that
// MinGW's <stdio.h> declares.
void reattach(std::FILE* stream, int fd) {
  if (_fileno(stream) == fd) return;
  stream->_ptr = nullptr;
  stream->_base = nullptr;
  stream->_cnt = 0;
  stream->_bufsiz = 0;
  stream->_flag = fd == 0 ? _IOREAD : _IOWRT;
  stream->_file = fd;
}

}  // namespace

bool guardStandardDescriptors() {
  const struct {
    std::FILE* stream;
    DWORD which;
  } standard[] = {
      {stdin, STD_INPUT_HANDLE},
      {stdout, STD_OUTPUT_HANDLE},
      {stderr, STD_ERROR_HANDLE},
  };
  for (int fd = 0; fd <= 2; ++fd) {
    if (attached(fd)) continue;
    if (!fillWithNullDevice(fd)) return false;
    reattach(standard[fd].stream, fd);
    SetStdHandle(standard[fd].which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  }
  return true;
}

}  // namespace legacy
