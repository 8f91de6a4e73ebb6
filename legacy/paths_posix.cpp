#include "legacy/paths.h"

namespace legacy {

const char kPathSeparator = '/';

}  // namespace legacy
