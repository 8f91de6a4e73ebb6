#pragma once
// The end of a create or a rewrite, written once above each system's calls: the file is closed
// whether or not its content went in, and a file the call created is deleted again when either
// step failed, since a half-written table would be read as a broken one at the next open. A
// close that fails is a failure like a write that does: the system may report only then that the
// content never reached the disk.

namespace legacy {

// `written` is the system's error code of writing the content (0: none); close() and remove()
// make those calls of the system, close() giving its error code. The first error, or 0.
template <class Code, class Close, class Remove>
Code closeWritten(Code written, bool created, Close close, Remove remove) {
  const Code closed = close();
  const Code code = written != 0 ? written : closed;
  if (code != 0 && created) remove();
  return code;
}

}  // namespace legacy
