// The admission of a run's directory: what is refused and with which sentence, before a run or a
// report touches anything.

#include "generator/directory_admission.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace generator {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(DirectoryAdmission, WindowsNamesThatNameAnotherFolderOrADevice) {
  struct Case {
    const char* directory;
    const char* named;  // the folder the refusal names, or nullptr when admitted
    const char* reason;
  };
  const Case cases[] = {
      {"C:\\Tervik\\Ctb\\", nullptr, nullptr},
      {"C:\\dados \\", "\"dados \"", "termina com espaço ou ponto"},
      {"C:\\dados\\2009.\\", "\"2009.\"", "termina com espaço ou ponto"},
      {"C:\\dados \\ctb", "\"dados \"", "termina com espaço ou ponto"},
      {"C:/dados/ctb ", "\"ctb \"", "termina com espaço ou ponto"},
      {"C:\\CON\\", "\"CON\"", "reserva para um dispositivo"},
      {"C:\\dados\\nul", "\"nul\"", "reserva para um dispositivo"},
      {"D:\\Aux.txt\\", "\"Aux.txt\"", "reserva para um dispositivo"},
      {"\\\\servidor\\ctb\\COM1 \\", "\"COM1 \"", "termina com espaço ou ponto"},
      {"C:\\lpt9.dbf\\", "\"lpt9.dbf\"", "reserva para um dispositivo"},
      {"PRN", "\"PRN\"", "reserva para um dispositivo"},
      // Ordinary names that only look like the reserved ones.
      {"C:\\CONTAS\\COM10\\LPT0\\NULO\\", nullptr, nullptr},
      {"C:\\dados\\..\\ctb\\.\\", nullptr, nullptr},
      {"\\\\?\\C:\\dados\\a.b\\", nullptr, nullptr},
      {"\\\\servidor\\ctb\\", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    const auto refusal = windowsNameRefusal(c.directory);
    if (c.named == nullptr) {
      EXPECT_FALSE(refusal) << refusal->text;
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title, kAdmissionTitle);
    EXPECT_TRUE(contains(refusal->text, c.named)) << refusal->text;
    EXPECT_TRUE(contains(refusal->text, c.reason)) << refusal->text;
  }
}

TEST(DirectoryAdmission, RefusesWithTheReasonAndAdmitsWithTheSeparator) {
  const std::string root = "/ctb/";
  testkit::MemoryFileIo memory;
  memory.files[root + "EMPRESAS.DBF"] = "x";
  memory.files[root + "arquivo"] = "x";

  DirectoryAdmission a = admitDirectory(root, memory);
  ASSERT_TRUE(a.admitted()) << a.refusal->text;
  EXPECT_EQ(a.directory, root);

  for (const std::string& missing : {std::string(), std::string("/outro"), root + "arquivo"}) {
    a = admitDirectory(missing, memory);
    ASSERT_FALSE(a.admitted()) << missing;
    EXPECT_EQ(a.refusal->title, "Atenção!!!");
    EXPECT_EQ(a.refusal->text, "Atenção!!! Diretório não encontrado!!!") << missing;
    EXPECT_EQ(a.directory, "");
  }

  // Too long is told before anything is looked at: the text alone decides.
  a = admitDirectory("/" + std::string(kDirectoryMaxLength - 1, 'd'), memory);
  ASSERT_FALSE(a.admitted());
  EXPECT_EQ(a.refusal->text, kDirectoryTooLongText);
  EXPECT_TRUE(admitDirectory("/" + std::string(kDirectoryMaxLength - 2, 'd'), memory).refusal)
      << "299 characters that fit but do not exist";
  EXPECT_EQ(admitDirectory("/" + std::string(kDirectoryMaxLength - 2, 'd'), memory).refusal->text,
            kDirectoryNotFoundText);

  // A path of the run that cannot be checked refuses the directory up front, naming the path and
  // the system's reason, for the output as for the deepest journal.
  for (const char* name : {"CTB.TXT", "DIARIO.DBF"}) {
    testkit::FaultyFileIo faulty(memory);
    faulty.failProbeOf = name;
    a = admitDirectory(root, faulty);
    ASSERT_FALSE(a.admitted()) << name;
    EXPECT_TRUE(contains(a.refusal->text, "não podem ser alcançados")) << a.refusal->text;
    EXPECT_TRUE(contains(a.refusal->text, name)) << a.refusal->text;
    EXPECT_TRUE(contains(a.refusal->text, legacy::describeErrno(EACCES))) << a.refusal->text;
  }
}

#ifndef _WIN32
TEST(DirectoryAdmission, ADirectoryThatCannotBeCheckedIsNotCalledMissing) {
  fixtures::TempDir dir;
  fs::create_directory_symlink("laco", dir.path() / "laco");
  const DirectoryAdmission a = admitDirectory((dir.path() / "laco").string());
  ASSERT_FALSE(a.admitted());
  EXPECT_TRUE(contains(a.refusal->text, "Não foi possível verificar o diretório " + dir.root() + "laco/"))
      << a.refusal->text;
  EXPECT_TRUE(contains(a.refusal->text, legacy::describeErrno(ELOOP))) << a.refusal->text;

  // Names Windows refuses are ordinary names here; the separator is added.
  fs::create_directory(dir.path() / "dados ");
  EXPECT_EQ(admitDirectory(dir.root() + "dados ").directory, dir.root() + "dados /");
}
#endif

}  // namespace
}  // namespace generator
