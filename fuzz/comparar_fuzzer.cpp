// Fuzz target: ctbgen --comparar on any two files (the input cut in two at the first "\n#B#\n";
// without one, the input against itself). The files are called equal exactly when their bytes
// are, a file is always equal to itself, and nothing shown holds a control byte.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/comparison.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/fake_io.h"

namespace {

constexpr std::string_view kSeparator = "\n#B#\n";

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string taken(std::FILE* f, char*& bytes, std::size_t& size) {
  std::fclose(f);
  std::string text(bytes, size);
  std::free(bytes);
  return text;
}

Outcome compared(legacy::FileIo& io, const std::string& a, const std::string& b) {
  char *outBytes = nullptr, *errBytes = nullptr;
  std::size_t outSize = 0, errSize = 0;
  std::FILE* out = open_memstream(&outBytes, &outSize);
  std::FILE* err = open_memstream(&errBytes, &errSize);
  FUZZ_CHECK(out != nullptr && err != nullptr);
  Outcome o;
  o.code = cli::compareFiles(a, b, io, out, err);
  o.out = taken(out, outBytes, outSize);
  o.err = taken(err, errBytes, errSize);
  return o;
}

void checkShown(const std::string& text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    FUZZ_CHECK(!(u < 0x20 && c != '\n' && c != '\t') && u != 0x7F);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find(kSeparator);
  testkit::MemoryFileIo io;
  io.files["/d/A.TXT"] = std::string(input.substr(0, cut));
  io.files["/d/B.TXT"] = cut == std::string_view::npos ? std::string(input) : std::string(input.substr(cut + kSeparator.size()));
  const bool same = io.files["/d/A.TXT"] == io.files["/d/B.TXT"];

  const Outcome ab = compared(io, "/d/A.TXT", "/d/B.TXT");
  FUZZ_CHECK(ab.code == (same ? 0 : 1));
  FUZZ_CHECK(ab.err.find(same ? "Os arquivos são iguais." : "Os arquivos são diferentes.") != std::string::npos);
  FUZZ_CHECK(same || !ab.out.empty());
  checkShown(ab.out);
  checkShown(ab.err);
  // Either way round, the same answer; a file against itself, equal.
  FUZZ_CHECK(compared(io, "/d/B.TXT", "/d/A.TXT").code == ab.code);
  FUZZ_CHECK(compared(io, "/d/A.TXT", "/d/A.TXT").code == 0);
  return 0;
}
