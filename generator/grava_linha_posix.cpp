// How GravaLinha prepares a path for the POSIX file calls (the calls are the file layer's,
// legacy/file_io_posix.cpp).

#include <cerrno>
#include <climits>

#include "generator/grava_linha_platform.h"

namespace generator::grava_platform {

namespace {

legacy::FileStatus refused(legacy::FileError error, int code) {
  return legacy::FileStatus{error, code, legacy::describeErrno(code)};
}

}  // namespace

legacy::FileStatus prepareTarget(std::string_view path, std::string& name, bool& portName) {
  if (path.empty()) return refused(legacy::FileError::NotFound, ENOENT);
  // A NUL inside would name another file than the one asked for.
  if (path.find('\0') != std::string_view::npos) return refused(legacy::FileError::Other, EINVAL);
  // The path is never cut: one the system cannot name fails to open.
  if (path.size() >= PATH_MAX) return refused(legacy::FileError::Other, ENAMETOOLONG);
  name.assign(path);
  // No port names on POSIX: a stream is told by its seek (FileError::NotSeekable).
  portName = false;
  return legacy::FileStatus{};
}

}  // namespace generator::grava_platform
