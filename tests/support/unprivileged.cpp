/*
 * Copies a program into a temporary folder and opens both to group and others, once per program
 * path in a process. The mutex covers lookup and copying, so threads asking together share one
 * copy.
 */
#include "tests/support/unprivileged.h"
#ifndef _WIN32

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "tests/support/fixtures.h"

namespace fixtures {

namespace {

namespace fs = std::filesystem;

// The folder of the copies, kept for the whole test process.
TempDir& copies() {
  static TempDir dir;
  return dir;
}

}  // namespace

const std::string& reachableCopy(const std::string& program) {
  static std::mutex lock;
  static std::map<std::string, std::string> made;
  const std::lock_guard<std::mutex> hold(lock);
  auto it = made.find(program);
  if (it != made.end()) return it->second;
  std::error_code ec;
  const fs::path folder = copies().path();
  const fs::path copy = folder / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    // Others need execute permission on the folder too, or they cannot reach the copy inside.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec, ec);
  }
  if (!ec) {
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);
  }
  // After a failed step the original path is recorded instead. Map nodes do not move, so the
  // returned reference stays valid.
  return made.emplace(program, ec ? program : copy.string()).first->second;
}

}  // namespace fixtures

#endif
