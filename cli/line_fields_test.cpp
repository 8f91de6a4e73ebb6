#include "cli/line_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "legacy/paths.h"
#include "tests/support/fake_io.h"

namespace cli {
namespace {

// The file a reading command opens: CTB.TXT inside a directory, any other path as given, a path
// whose test fails included, so that the open names what is wrong with it.
TEST(IntegrationFilePath, ADirectoryMeansItsCtbTxtAnythingElseStandsAsGiven) {
  testkit::MemoryFileIo memory;
  memory.files["/arvore/CTB.TXT"] = "";
  memory.files["/arvore/fechada/CTB.TXT"] = "";
  memory.files["/arvore/copia.txt"] = "";
  testkit::FaultyFileIo io(memory);
  io.failProbeOf = "fechada";
  const std::string inside = std::string("/arvore") + legacy::kPathSeparator + "CTB.TXT";
  const struct {
    std::string given;
    std::string opened;
  } cases[] = {
      {"/arvore", inside},
      {"/arvore/", "/arvore/CTB.TXT"},
      {"/arvore/copia.txt", "/arvore/copia.txt"},
      {"/arvore/nada", "/arvore/nada"},
      {"/arvore/fechada", "/arvore/fechada"},
  };
  for (const auto& c : cases) EXPECT_EQ(integrationFilePath(c.given, io), c.opened) << c.given;
}

}  // namespace
}  // namespace cli
