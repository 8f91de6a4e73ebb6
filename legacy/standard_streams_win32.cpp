#include "legacy/standard_streams.h"

#include "legacy/windows_api.h"

#include <io.h>

#include <cstdint>
#include <cstdio>

namespace legacy {

namespace {

// A desktop program started without a console has no standard handles: the C runtime reports
// its descriptors 0-2 as unattached (-2) and the next _open may take one of them.
bool attached(int fd) {
  const std::intptr_t handle = _get_osfhandle(fd);
  return handle != -1 && handle != -2;
}

}  // namespace

bool guardStandardDescriptors() {
  const struct {
    std::FILE* stream;
    const char* mode;
    DWORD which;
  } standard[] = {
      {stdin, "r", STD_INPUT_HANDLE},
      {stdout, "w", STD_OUTPUT_HANDLE},
      {stderr, "w", STD_ERROR_HANDLE},
  };
  for (int fd = 0; fd <= 2; ++fd) {
    if (attached(fd)) continue;
    // The stream goes to the null device; the lower descriptors are taken by now, so the open
    // under it normally takes `fd` itself. If not, `fd` is filled with a copy, so that no later
    // open can take it.
    if (std::freopen("NUL", standard[fd].mode, standard[fd].stream) == nullptr) return false;
    const int opened = _fileno(standard[fd].stream);
    if (opened != fd && _dup2(opened, fd) != 0) return false;
    SetStdHandle(standard[fd].which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  }
  return true;
}

}  // namespace legacy
