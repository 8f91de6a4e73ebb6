// The read-back commands run in this process over the test kit's file layer, as main hands them
// the system's: files that cannot be read to their end, texts that would command a terminal or end
// a sentence, and files that differ only where a reader does not look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cli/comparison.h"
#include "cli/readback.h"
#include "cli/validation.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace cli {
namespace {

constexpr std::size_t kLine = 1202;

const std::string& reference() {
  static const std::string bytes = fixtures::readFile("tests/data/reference/expected/CTB.TXT");
  return bytes;
}

std::size_t lineCount(const std::string& file) { return file.size() / kLine; }
std::string lineText(const std::string& file, std::size_t number) { return file.substr((number - 1) * kLine, 1200); }
void putAt(std::string& file, std::size_t number, int column, std::string_view text) {
  file.replace((number - 1) * kLine + static_cast<std::size_t>(column - 1), text.size(), text);
}
// The n-th line (from 1) of a record type at or after line `from`.
std::size_t nth(const std::string& file, std::string_view type, int n = 1, std::size_t from = 1) {
  for (std::size_t at = (from - 1) * kLine; at < file.size(); at += kLine)
    if (file.compare(at, 3, type) == 0 && --n == 0) return at / kLine + 1;
  return 0;
}

struct Ran {
  int code = -1;
  std::string out, err;
};

// `ctbgen args...` through `io`, its stdout and stderr caught.
Ran ctbgen(legacy::FileIo& io, std::vector<std::string> args) {
  args.insert(args.begin(), "ctbgen");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Ran r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.code = runReadbackCommand(static_cast<int>(args.size()), argv.data(), io);
  std::fflush(stdout);
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// What a stream written by `write` holds.
std::string written(const std::function<void(std::FILE*)>& write) {
  std::FILE* f = std::tmpfile();
  write(f);
  std::fflush(f);
  std::rewind(f);
  std::string bytes;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// The --validar report of the file at `path`, read in halves or in one reading, and its exit code.
std::pair<int, std::string> validated(legacy::FileIo& io, const std::string& path, Halves halves) {
  int code = -1;
  std::string report = written([&](std::FILE* out) { code = validateFile(path, io, out, halves); });
  return {code, report};
}

// The lines the invalid lines' section names, in order.
std::vector<std::size_t> invalidListed(const std::string& out) {
  std::vector<std::size_t> lines;
  std::size_t at = out.find("Linhas inválidas:\n");
  if (at == std::string::npos) return lines;
  for (at = out.find('\n', at) + 1; at < out.size() && out.compare(at, 6, "Linha ") == 0; at = out.find('\n', at) + 1)
    lines.push_back(std::stoul(out.substr(at + 6, 20)));
  return lines;
}

// True when the text holds a control byte other than the line feed and the tab of a table.
bool holdsControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\n' && c != '\t') || u == 0x7F;
  });
}

// A file that cannot be read to its end fails the command: a report that stopped short never
// passes for the file's.
TEST(ReadbackCommands, AReadErrorFailsTheCommand) {
  testkit::MemoryFileIo memory;
  memory.logReads = false;  // --validar reads from two threads
  memory.files["d/CTB.TXT"] = reference();
  memory.files["d/B.TXT"] = reference();
  // So many losses that they are not held but found again by a second reading.
  std::string lossy = reference();
  std::string lost = lineText(reference(), lineCount(reference()) - 1);
  ASSERT_EQ(lost.compare(0, 3, "550"), 0);
  putAt(lost, 1, 114, std::string(22, '#'));
  lost += "\r\n";
  for (int k = 0; k < 45000; ++k) lossy += lost;
  memory.files["d/PERDAS.TXT"] = std::move(lossy);
  using Call = testkit::FaultyFileIo::Call;
  const struct {
    std::string name;
    std::vector<std::string> args;
    std::string failReadsOf;  // the file whose reads fail after goodReads
    int goodReads;
    Call call;  // or the k-th call of a kind that fails
    int k;
    int exitCode;
    std::string said;  // on stdout for --validar, on stderr otherwise
  } cases[] = {
      {"--validar, from the first read", {"--validar", "d/CTB.TXT"}, "CTB.TXT", 0, Call::None, 0, 1,
       "\nErro de leitura em d/CTB.TXT: as linhas seguintes não foram conferidas.\n"},
      {"--validar, at the end of the second half", {"--validar", "d/CTB.TXT"}, "CTB.TXT", 1, Call::None, 0, 1,
       "\nErro de leitura em d/CTB.TXT: as linhas seguintes não foram conferidas.\n"},
      {"--validar, the second reading of the losses", {"--validar", "d/PERDAS.TXT"}, "", 0, Call::Open, 3, 1,
       "\nErro de leitura em d/PERDAS.TXT: as linhas seguintes não foram conferidas.\n"},
      {"--mostrar", {"--mostrar", "d/CTB.TXT"}, "CTB.TXT", 0, Call::None, 0, 2,
       "Erro de leitura em d/CTB.TXT: as linhas seguintes não foram mostradas.\n"},
      {"--comparar, at the end of B", {"--comparar", "d/CTB.TXT", "d/B.TXT"}, "B.TXT", 1, Call::None, 0, 2,
       "Erro de leitura em d/B.TXT: a comparação não foi concluída.\n"},
      {"--comparar, at the end of A", {"--comparar", "d/CTB.TXT", "d/B.TXT"}, "CTB.TXT", 1, Call::None, 0, 2,
       "Erro de leitura em d/CTB.TXT: a comparação não foi concluída.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::FaultyFileIo io(memory, c.call, c.k);
    io.failReadsOf = c.failReadsOf;
    io.goodReads = c.goodReads;
    const Ran r = ctbgen(io, c.args);
    EXPECT_EQ(r.code, c.exitCode) << r.err;
    const std::string& where = c.args[0] == "--validar" ? r.out : r.err;
    EXPECT_NE(where.find(c.said), std::string::npos) << where.substr(0, 3000);
    EXPECT_EQ(r.out.find("o arquivo é válido"), std::string::npos);
    EXPECT_EQ(r.err.find("Os arquivos são"), std::string::npos);
  }
}

// A text of the file reaches the operator escaped as the log escapes it: a NUL never ends the
// sentence that names it, an ESC or a BEL never reaches the terminal.
TEST(ReadbackCommands, TextsOfTheFileAreShownEscaped) {
  const std::string& original = reference();
  const std::size_t history = nth(original, "080"), journal = nth(original, "550");
  std::string file = original;
  putAt(file, history, 16, "\x1b]0;T\x07");  // a terminal's title, in the history text
  putAt(file, history + 1, 1, std::string("\x1b[2", 3));  // a record type that clears the screen
  putAt(file, journal, 96, std::string("\0", 1));  // a NUL in a digit column
  const std::string code = lineText(original, journal).substr(93, 5);  // CODHIS, columns 94-98
  const std::string codeShown = code.substr(0, 2) + "\\x00" + code.substr(3);
  testkit::MemoryFileIo memory;
  memory.logReads = false;
  memory.files["d/CTB.TXT"] = file;
  memory.files["d/A.TXT"] = original;
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> shown;  // each on stdout, escaped
  } cases[] = {
      {{"--validar", "d/CTB.TXT"},
       {": tipo de registro \"\\x1B[2\" desconhecido.\n",
        "(CODHIS): \"" + codeShown + "\" contém caractere que não é dígito na coluna 96.\n"}},
      {{"--mostrar", "d/CTB.TXT", "--linha", "1-" + std::to_string(history + 1)}, {"\\x1B]0;T\\x07", "(\\x1B[2)"}},
      {{"--comparar", "d/A.TXT", "d/CTB.TXT"}, {"\\x1B]0;T\\x07", "\\x1B[2", "\t" + codeShown + "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Ran r = ctbgen(memory, c.args);
    EXPECT_FALSE(holdsControl(r.out)) << r.out.substr(0, 3000);
    EXPECT_FALSE(holdsControl(r.err)) << r.err;
    for (const std::string& s : c.shown) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out.substr(0, 3000);
  }
}

// A large file is read in two halves at once; its report is the one reading's byte for byte,
// whatever stands after the seam: NUL bytes and other controls in the invalid lines, a line with
// no line end, every line invalid.
TEST(ReadbackCommands, ValidarInHalvesReportsAsOneReading) {
  const std::string& original = reference();
  const std::size_t lines = lineCount(original);
  const std::size_t seam = nth(original, "500", 1, lines / 2 + 2);
  ASSERT_NE(seam, 0u);
  const std::size_t late1 = nth(original, "550", 1, seam + 1), late2 = nth(original, "550", 3, seam + 1);
  ASSERT_NE(late2, 0u);
  const struct {
    std::string name;
    std::function<void(std::string&)> alter;
    std::vector<std::size_t> listed;
  } cases[] = {
      {"two NULs after the seam",
       [&](std::string& f) {
         putAt(f, late1, 96, std::string("\0", 1));
         putAt(f, late2, 96, std::string("\0", 1));
       },
       {late1, late2}},
      {"a bell, a NUL and a CR in the lines after the seam",
       [&](std::string& f) {
         putAt(f, late1, 1, std::string("\a\0\r", 3));
         putAt(f, late2, 4, "31/02/2009");
       },
       {late1, late1, late2}},
      {"the last line without its line end", [&](std::string& f) { f.resize(f.size() - 2); }, {lines}},
      {"every line after the seam invalid",
       [&](std::string& f) {
         for (std::size_t n = seam + 1; n <= lines; ++n) putAt(f, n, 1, "999");
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::MemoryFileIo memory;
    memory.logReads = false;
    std::string file = original;
    c.alter(file);
    memory.files["d/CTB.TXT"] = file;
    const auto [halvesCode, halves] = validated(memory, "d/CTB.TXT", Halves::WhenLarge);
    const auto [oneCode, one] = validated(memory, "d/CTB.TXT", Halves::Never);
    EXPECT_EQ(halvesCode, 1);
    EXPECT_EQ(oneCode, 1);
    EXPECT_EQ(halves, one);
    std::vector<std::size_t> listed = c.listed;
    if (listed.empty())
      for (std::size_t n = seam + 1; n <= lines; ++n) listed.push_back(n);
    EXPECT_EQ(invalidListed(halves), listed) << halves.substr(0, 3000);
    const std::set<std::size_t> distinct(listed.begin(), listed.end());
    EXPECT_NE(halves.find(", " + std::to_string(distinct.size()) + " inválida(s), "), std::string::npos);
    EXPECT_FALSE(holdsControl(halves));
  }
}

// Two files are equal exactly when their bytes are: a difference past the reader's buffer in a
// long line, or in the way the last line ends, is a difference, named where it is.
TEST(ReadbackCommands, ComparerCallsFilesEqualOnlyWhenTheirBytesAre) {
  const std::string& original = reference();
  const std::size_t last = lineCount(original);
  const std::string body = original.substr(0, original.size() - 2);  // the last line without its CR LF
  std::string longLine(std::size_t{3} << 20, 'x');  // three times the reader's buffer
  std::string longFar = longLine;
  longFar[(std::size_t{3} << 20) / 2] = 'y';
  const std::string head = original.substr(0, 5 * kLine);
  const struct {
    std::string name;
    std::string a, b;
    int exitCode;
    std::string row;  // on stdout
  } cases[] = {
      {"the same bytes", original, original, 0, ""},
      {"a long line alike", head + longLine + "\r\n", head + longLine + "\r\n", 0, ""},
      {"a long line that differs past the reader's buffer", head + longLine + "\r\n", head + longFar + "\r\n", 1,
       "6\t(xxx)\t(linha inteira)\t"},
      {"the last line in LF", original, body + "\n", 1,
       std::to_string(last) + "\t550\t(fim de linha)\t\tCR LF\tLF\n"},
      {"the last line in CR", original, body + "\r", 1,
       std::to_string(last) + "\t550\t(fim de linha)\t\tCR LF\tCR\n"},
      {"the last line in nothing", original, body, 1,
       std::to_string(last) + "\t550\t(fim de linha)\t\tCR LF\tnenhum\n"},
      {"LF against CR", body + "\n", body + "\r", 1, std::to_string(last) + "\t550\t(fim de linha)\t\tLF\tCR\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::MemoryFileIo memory;
    memory.files["d/A.TXT"] = c.a;
    memory.files["d/B.TXT"] = c.b;
    std::string err;
    int code = -1;
    const std::string out = written([&](std::FILE* o) {
      err = written([&](std::FILE* e) { code = compareFiles("d/A.TXT", "d/B.TXT", memory, o, e); });
    });
    EXPECT_EQ(code, c.exitCode) << out << err;
    EXPECT_NE(err.find(c.exitCode == 0 ? "Os arquivos são iguais." : "Os arquivos são diferentes."), std::string::npos);
    if (!c.row.empty()) EXPECT_NE(out.find(c.row), std::string::npos) << out;
  }
}

// A path that begins with "/" is a path on every system, never an option: on Windows "/DADOS"
// is the current drive's DADOS directory.
TEST(ReadbackCommands, APathFromTheRootIsNoOption) {
  testkit::MemoryFileIo memory;
  memory.files["/d/A.TXT"] = reference();
  memory.files["/d/B.TXT"] = reference();
  const Ran r = ctbgen(memory, {"--comparar", "/d/A.TXT", "/d/B.TXT"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("Os arquivos são iguais."), std::string::npos) << r.err;
}

}  // namespace
}  // namespace cli
