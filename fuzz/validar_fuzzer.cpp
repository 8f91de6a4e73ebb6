// Fuzz target: ctbgen --validar on any file. A file read in two halves at once must give, byte for
// byte and with the same exit code, the report of one reading; no report holds a control byte
// (a text of the file is shown escaped), and every invalid line counted is listed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/validation.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/fake_io.h"

namespace {

struct Report {
  int code = -1;
  std::string text;
};

Report validated(legacy::FileIo& io, cli::Halves halves) {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  FUZZ_CHECK(out != nullptr);
  Report r;
  r.code = cli::validateFile("/d/CTB.TXT", io, out, halves);
  std::fclose(out);
  r.text.assign(bytes, size);
  std::free(bytes);
  return r;
}

// The number in "N inválida(s)" of the report's last line.
long invalidCounted(const std::string& report) {
  const std::size_t at = report.rfind(" linha(s), ");
  FUZZ_CHECK(at != std::string::npos);
  return std::strtol(report.c_str() + at + 11, nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testkit::MemoryFileIo io;
  io.logReads = false;  // the halves read from two threads
  io.files["/d/CTB.TXT"] = std::string(reinterpret_cast<const char*>(data), size);
  const Report halves = validated(io, cli::Halves::WhenLarge);
  const Report one = validated(io, cli::Halves::Never);
  FUZZ_CHECK(halves.code == one.code);
  FUZZ_CHECK(halves.text == one.text);
  FUZZ_CHECK(one.code == 0 || one.code == 1 || one.code == 3);
  for (char c : one.text) {
    const auto u = static_cast<unsigned char>(c);
    FUZZ_CHECK(!(u < 0x20 && c != '\n' && c != '\t') && u != 0x7F);
  }
  // Every invalid line is in the list: as many distinct line numbers as the count says.
  const long counted = invalidCounted(one.text);
  long listed = 0;
  unsigned long last = 0;
  const std::size_t list = one.text.find("Linhas inválidas:\n");
  FUZZ_CHECK((list == std::string::npos) == (counted == 0));
  if (list != std::string::npos) {
    for (std::size_t at = one.text.find('\n', list) + 1; one.text.compare(at, 6, "Linha ") == 0;
         at = one.text.find('\n', at) + 1) {
      const unsigned long n = std::strtoul(one.text.c_str() + at + 6, nullptr, 10);
      FUZZ_CHECK(n >= last);
      if (n != last) ++listed;
      last = n;
    }
  }
  FUZZ_CHECK(listed == counted);
  return 0;
}
