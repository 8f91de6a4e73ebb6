// End-to-end tests of the ctbgen contract: the binary run over small legacy trees, its stdout,
// stderr, exit code and CTB.TXT as other tools see them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "legacy/tables.h"
#include "tests/support/fixtures.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;
using fixtures::Row;
using fixtures::TempDir;

constexpr std::string_view kNotFound = "Atenção!!! Diretório não encontrado!!!";
constexpr std::string_view kCompletion = "Geração do arquivo texto concluída com sucesso!!!\n";

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Starts ctbgen with stdout and stderr going to these files and waits for it; its exit code, or -1.
int spawnCtbgen(std::vector<std::string> argvText, const std::string& outPath, const std::string& errPath) {
#ifdef _WIN32
  // The child inherits our descriptors 1 and 2: point them at the files for the time of the call.
  for (std::string& a : argvText) {
    if (a.empty() || a.find(' ') != std::string::npos) a = "\"" + a + "\"";
  }
  std::vector<const char*> argv;
  for (const std::string& a : argvText) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = _dup(1), savedErr = _dup(2);
  const int out = _open(outPath.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
  const int err = _open(errPath.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
  _dup2(out, 1);
  _dup2(err, 2);
  const intptr_t rc = _spawnv(_P_WAIT, CTBGEN_EXE, argv.data());
  _dup2(savedOut, 1);
  _dup2(savedErr, 2);
  for (int fd : {out, err, savedOut, savedErr}) _close(fd);
  return static_cast<int>(rc);
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, CTBGEN_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

// Runs ctbgen with these arguments, stdout and stderr caught in files (so neither is a terminal).
Outcome ctbgen(const std::vector<std::string>& args) {
  TempDir capture;
  const std::string outPath = (capture.path() / "stdout").string();
  const std::string errPath = (capture.path() / "stderr").string();
  std::vector<std::string> argvText{CTBGEN_EXE};
  argvText.insert(argvText.end(), args.begin(), args.end());
  Outcome result;
  result.exitCode = spawnCtbgen(argvText, outPath, errPath);
  if (result.exitCode < 0) {
    ADD_FAILURE() << "cannot run " << CTBGEN_EXE;
    return result;
  }
  result.out = fixtures::readFile(outPath);
  result.err = fixtures::readFile(errPath);
  return result;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The record types of CTB.TXT in order; fails the test when a line is not 1200 characters + CR LF.
std::vector<std::string> recordTypes(const fs::path& file) {
  const std::string bytes = fixtures::readFile(file);
  EXPECT_EQ(bytes.size() % 1202, 0u) << "file size " << bytes.size();
  std::vector<std::string> types;
  for (std::size_t at = 0; at + 1202 <= bytes.size(); at += 1202) {
    EXPECT_EQ(bytes.substr(at + 1200, 2), "\r\n") << "line " << types.size() + 1;
    types.push_back(bytes.substr(at, 3));
  }
  return types;
}

TEST(Ctbgen, ADirectoryThatDoesNotExistIsRefusedWithExit2) {
  TempDir dir;
  const Outcome r = ctbgen({(dir.path() / "NAOEXISTE").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(kNotFound), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir.path() / "NAOEXISTE"));
}

TEST(Ctbgen, AFileInPlaceOfTheDirectoryIsRefusedWithExit2) {
  TempDir dir;
  fixtures::writeFile(dir.path() / "arquivo", "x");
  const Outcome r = ctbgen({(dir.path() / "arquivo").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(kNotFound), std::string::npos) << r.err;
}

// The directory may hold 299 characters with its trailing separator; a longer one is refused
// and nothing is written, neither in it nor in the directory a cut path would name.
TEST(Ctbgen, ADirectoryLongerThan299CharactersIsRefusedNotCut) {
  TempDir dir;
  const std::string base = dir.root();
  ASSERT_LT(base.size(), 200u);
  // base + "A...A/" + "B...B" with the separator after it: exactly 299, then 300 characters.
  const std::string first(180 - base.size() % 10, 'A');
  const fs::path parent = dir.path() / first;
  const std::size_t rest = 299 - (base.size() + first.size() + 1) - 1;
  const fs::path fits = parent / std::string(rest, 'B');
  const fs::path tooLong = parent / std::string(rest + 1, 'B');
  fs::create_directories(fits);
  fs::create_directories(tooLong);
  ASSERT_EQ(fits.string().size() + 1, 299u);

  const Outcome refused = ctbgen({tooLong.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("passa de 299 caracteres"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(tooLong.string()), std::string::npos) << refused.err;
  EXPECT_TRUE(fs::is_empty(tooLong));
  EXPECT_TRUE(fs::is_empty(fits)) << "the path cut to 299 characters names this one";

  const Outcome accepted = ctbgen({fits.string() + "/"});
  EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
  EXPECT_TRUE(fs::exists(fits / "CTB.TXT"));
}

TEST(Ctbgen, BadUsageGivesExit2) {
  TempDir dir;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"--opcao-que-nao-existe", dir.root()},
           {dir.root(), dir.root()},
           {"--codepage", "cp1252", dir.root()},
           {dir.root(), "--codepage"},
       }) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Outcome r = ctbgen(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing is written on bad usage";
}

TEST(Ctbgen, BadUsageNamesTheMistake) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{}, "falta o diretório DIR"},
      {{"--opcao"}, "opção desconhecida: --opcao"},
      {{"-x", dir.root()}, "opção desconhecida: -x"},
      {{dir.root(), "--opcao"}, "opção desconhecida: --opcao"},
      {{dir.root(), dir.root()}, "argumento não esperado: " + dir.root()},
      {{"--validar", "--opcao"}, "ctbgen --validar: opção desconhecida: --opcao"},
  };
  for (const auto& c : cases) {
    const Outcome r = ctbgen(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

TEST(Ctbgen, AnUnknownCodepageIsNamedInTheMessage) {
  TempDir dir;
  const Outcome r = ctbgen({"--codepage", "cp1252", dir.root()});
  EXPECT_EQ(r.exitCode, 2);
  for (const char* page : {"cp850", "cp860", "cp437", "auto"}) EXPECT_NE(r.err.find(page), std::string::npos) << r.err;
}

TEST(Ctbgen, HelpIsInPortuguese) {
  const Outcome r = ctbgen({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Uso:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Gera o arquivo de integração CTB.TXT"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--codepage"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Mostra esta ajuda"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Códigos de saída"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ajuda.html"), std::string::npos) << "where the windows' help is: " << r.out;
  EXPECT_EQ(r.out.find("Print this help"), std::string::npos) << r.out;
}

// The version and the commit built from (a checkout with edits, or no checkout at all, says so).
TEST(Ctbgen, VersionNamesTheCommit) {
  const Outcome r = ctbgen({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  const std::regex line(
      "ctbgen 1\\.0\\.0 \\((commit [0-9a-f]{40}(, com alterações locais)?|"
      "commit desconhecido: compilado fora de um repositório git)\\)\n");
  EXPECT_TRUE(std::regex_match(r.out, line)) << r.out;
}

TEST(Ctbgen, AnEmptyDirectoryGivesTheChartStructureLineOnly) {
  TempDir dir;
  const Outcome r = ctbgen({dir.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no progress when stderr is not a terminal";
  EXPECT_TRUE(endsWith(r.out, kCompletion)) << r.out;
  const std::vector<std::string> log = linesOf(r.out);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "Gerando registro do tipo 080.");
  EXPECT_NE(r.out.find("Registro do tipo 080 gerado com sucesso.0 de 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Armazenando cadastro de empresas em mem\xC3\xB3ria.\n"), std::string::npos)
      << "the log is UTF-8";
  EXPECT_EQ(recordTypes(dir.path() / "CTB.TXT"), std::vector<std::string>{"070"});
}

TEST(Ctbgen, TheTrailingSeparatorIsOptional) {
  TempDir a, b;
  const Outcome ra = ctbgen({a.path().string()});
  const Outcome rb = ctbgen({b.root()});
  EXPECT_EQ(ra.exitCode, 0);
  EXPECT_EQ(rb.exitCode, 0);
  EXPECT_EQ(ra.out, rb.out);
  EXPECT_EQ(fixtures::readFile(a.path() / "CTB.TXT"), fixtures::readFile(b.path() / "CTB.TXT"));
}

TEST(Ctbgen, TheLogGoesToStdoutInOrderWithTheNoticeLast) {
  TempDir dir;
  fixtures::writeTable(dir.path() / "HISTOR.DBF", legacy::HISDOS::kDecl,
                       {{{"CODHIS", "1"}, {"DESCR", "PAGAMENTO"}}, {{"CODHIS", "2"}, {"DESCR", "RECEBIMENTO"}}});
  fixtures::writeTable(dir.path() / "PLCONTAS.DBF", legacy::PLCDOS::kDecl,
                       {{{"CODCTA", "1"}, {"DESCR", "ATIVO"}}});
  const Outcome r = ctbgen({dir.root()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> log = linesOf(r.out);
  ASSERT_GE(log.size(), 7u) << r.out;
  EXPECT_EQ(log[0], "Gerando registro do tipo 080.");
  EXPECT_EQ(log[1], "Registro do tipo 080 gerado com sucesso.2 de 2");
  EXPECT_EQ(log[2], "Gerando registro do tipo 090.");
  EXPECT_EQ(log[3], "Registro do tipo 090 gerado com sucesso. 1 de 1");
  EXPECT_EQ(log[4], "Gerando registro do tipo 100.");
  EXPECT_EQ(log[5], "Registro do tipo 100 gerado com sucesso.0 de 0");
  EXPECT_EQ(log.back(), "Geração do arquivo texto concluída com sucesso!!!");
  EXPECT_EQ(recordTypes(dir.path() / "CTB.TXT"), (std::vector<std::string>{"070", "080", "080", "090"}));
}

// Warnings give exit 3, losses among them too; the losses are counted at the end of the log, before
// the count of warnings and the notice.
TEST(Ctbgen, WarningsAndLossesGiveExit3AndTheLossesAreCountedAtTheEndOfTheLog) {
  const struct {
    const char* name;
    fixtures::Row company;
    fixtures::Row history;
    int exitCode;
    std::vector<std::string> summary;  // the lines between the warnings and their count
  } cases[] = {
      // Letters in a postal code: only its digits are read, nothing is lost.
      {"odd text", {{"CODEMP", "1"}, {"CEP", "8OOOO-1"}}, {{"CODHIS", "1"}, {"DESCR", "X"}}, 3, {}},
      // A code the legacy program overflowed: asterisks in a number column, read as 0.
      {"number read as 0",
       {},
       {{"CODHIS", "*****"}, {"DESCR", "X"}},
       3,
       {"1 perda(s): dados das tabelas que não chegaram ao arquivo como estão nelas.",
        "  Números inválidos, gravados como 0: 1",
        "Cada perda está numa linha \"Aviso: \" acima; a conferência (botão \"Conferência\" ou ctbgen --conferir) "
        "lista todas, com tabela, registro, campo e valor."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fixtures::writeTable(dir.path() / "HISTOR.DBF", legacy::HISDOS::kDecl, {c.history});
    if (!c.company.empty()) fixtures::writeTable(dir.path() / "EMPRESAS.DBF", legacy::EMPDOS::kDecl, {c.company});
    const Outcome r = ctbgen({dir.root()});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_NE(r.out.find("\nAviso: "), std::string::npos) << r.out;
    EXPECT_TRUE(endsWith(r.out, kCompletion)) << r.out;
    const std::vector<std::string> log = linesOf(r.out);
    ASSERT_GE(log.size(), 3 + c.summary.size());
    EXPECT_EQ(log[log.size() - 2], "Aviso: 1 aviso(s) durante a geração.") << "the count of warnings comes just before the notice";
    const auto summaryEnd = log.end() - 2;
    EXPECT_EQ(std::vector<std::string>(summaryEnd - static_cast<std::ptrdiff_t>(c.summary.size()), summaryEnd), c.summary);
  }
}

TEST(Ctbgen, AFatalTableErrorGivesExit1WithoutTheNotice) {
  TempDir dir;
  // A directory where a table should be: the table cannot be opened.
  fs::create_directory(dir.path() / "HISTOR.DBF");
  const Outcome r = ctbgen({dir.root()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Erro de Acesso de arquivo: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  Press OK to end this application"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find(kCompletion), std::string::npos) << r.out;
}

TEST(Ctbgen, AnOldOutputThatCannotBeDeletedStopsTheRunWithExit1) {
  TempDir dir;
  fixtures::writeFile(dir.path() / "CTB.TXT" / "dentro", "x");  // a non-empty directory: not deletable
  const Outcome r = ctbgen({dir.root()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("CTB.TXT"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find(kCompletion), std::string::npos) << r.out;
  EXPECT_EQ(fixtures::readFile(dir.path() / "CTB.TXT" / "dentro"), "x");
}

TEST(Ctbgen, CodepageConvertsTheTextsOfTheTables) {
  // "CRÉDITO" as a DOS program stored it: É is 0x90 in cp850, 0xC9 in Windows-1252.
  const Row row{{"CODHIS", "1"}, {"DESCR", "CR\x90" "DITO"}};
  TempDir plain, converted;
  fixtures::writeTable(plain.path() / "HISTOR.DBF", legacy::HISDOS::kDecl, {row});
  fixtures::writeTable(converted.path() / "HISTOR.DBF", legacy::HISDOS::kDecl, {row});

  EXPECT_EQ(ctbgen({plain.root()}).exitCode, 0);
  EXPECT_NE(fixtures::readFile(plain.path() / "CTB.TXT").find("CR\x90" "DITO"), std::string::npos)
      << "without the option the bytes are written as they stand";

  EXPECT_EQ(ctbgen({"--codepage", "cp850", converted.root()}).exitCode, 0);
  EXPECT_NE(fixtures::readFile(converted.path() / "CTB.TXT").find("CR\xC9" "DITO"), std::string::npos);
  EXPECT_EQ(ctbgen({"--codepage", "CP850", converted.root()}).exitCode, 0) << "the name is case-insensitive";
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Without the option, texts that look DOS-encoded get a line on stderr before the run and at its
// end, and the file keeps the bytes as stored; with auto, the file is the one the right page gives
// (for Windows-1252 texts, the one without the option).
TEST(Ctbgen, CodepageSuggestionAndAuto) {
  const struct {
    legacy::Codepage stored;
    const char* suggested;  // what the line names; cp437's texts read alike in cp850
  } cases[] = {{legacy::Codepage::Cp850, "cp850"},
               {legacy::Codepage::Cp860, "cp860"},
               {legacy::Codepage::Cp437, "cp850"},
               {legacy::Codepage::None, nullptr}};
  for (const auto& c : cases) {
    const std::string name(legacy::codepageName(c.stored));
    SCOPED_TRACE(name);
    TempDir plain, automatic, named;
    for (const TempDir* d : {&plain, &automatic, &named}) fixtures::writePortugueseTree(d->path(), c.stored);

    const Outcome p = ctbgen({plain.root()});
    EXPECT_EQ(p.exitCode, 0) << p.err;
    const std::string plainFile = fixtures::readFile(plain.path() / "CTB.TXT");
    const std::string stored = fixtures::encodeIn(c.stored, fixtures::kCommonPortuguese[0]);
    EXPECT_NE(plainFile.find(stored), std::string::npos) << "the bytes as stored";
    if (c.suggested != nullptr) {
      const std::string line = " e foram gravados sem conversão: use --codepage " + std::string(c.suggested) +
                               " (ou --codepage auto) para convertê-los\n";
      EXPECT_EQ(occurrences(p.err, line), 2u) << p.err;
      EXPECT_EQ(p.err.find("Aviso: os textos das tabelas parecem estar em " + std::string(c.suggested) +
                           " (certeza alta, pelos textos: "),
                0u)
          << "the first line of stderr, with the certainty and its evidence";
    } else {
      EXPECT_EQ(p.err, "");
    }

    const Outcome a = ctbgen({"--codepage", "AUTO", automatic.root()});
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(occurrences(a.err, "Página de código (--codepage auto): "), 1u) << a.err;
    EXPECT_EQ(a.err.find("use --codepage"), std::string::npos) << a.err;
    const std::string autoFile = fixtures::readFile(automatic.path() / "CTB.TXT");
    if (c.stored == legacy::Codepage::None) {
      EXPECT_EQ(autoFile, plainFile);
    } else {
      EXPECT_EQ(ctbgen({"--codepage", name, named.root()}).exitCode, 0);
      EXPECT_EQ(autoFile, fixtures::readFile(named.path() / "CTB.TXT"));
      EXPECT_NE(autoFile, plainFile);
    }
    // Whatever the page, the texts arrive in Windows-1252.
    const std::string windows = fixtures::encodeIn(legacy::Codepage::None, fixtures::kCommonPortuguese[0]);
    EXPECT_NE(autoFile.find(windows), std::string::npos);
    if (c.stored != legacy::Codepage::Cp437) {
      EXPECT_NE(autoFile.find(fixtures::encodeIn(legacy::Codepage::None, fixtures::kTildePortuguese[0])), std::string::npos);
    }
  }
}

// A company whose journal came from another machine, in another page: auto reads each table in
// its own page, which gives the file of the same tree written in one page and named; the message
// names both. Explicit pages are left as they were: every table in the page named.
TEST(Ctbgen, AutoReadsEachTableInItsOwnPage) {
  const auto journalOf = [](legacy::Codepage cp) {
    std::vector<fixtures::Row> rows;
    for (std::string_view t : fixtures::kTildePortuguese) {
      rows.push_back({{"DTALAN", "20090101"}, {"CTADEB", "1"}, {"CTACRE", "2"}, {"COMPLE", fixtures::encodeIn(cp, t)}});
    }
    return rows;
  };
  TempDir mixed, single, named;
  for (const TempDir* d : {&mixed, &single, &named}) fixtures::writePortugueseTree(d->path(), legacy::Codepage::Cp850);
  fixtures::writeTable(mixed.path() / "EMP00002" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       journalOf(legacy::Codepage::Cp860));
  fixtures::writeTable(named.path() / "EMP00002" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       journalOf(legacy::Codepage::Cp860));
  fixtures::writeTable(single.path() / "EMP00002" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       journalOf(legacy::Codepage::Cp850));

  const Outcome a = ctbgen({"--codepage", "auto", mixed.root()});
  EXPECT_EQ(a.exitCode, 0) << a.err;
  EXPECT_NE(a.err.find("a raiz e 1 empresa parecem cp850 (certeza alta, pelos textos: "), std::string::npos) << a.err;
  EXPECT_NE(a.err.find("; EMP00002 parece cp860 (pelos textos: "), std::string::npos) << a.err;
  EXPECT_EQ(ctbgen({"--codepage", "cp850", single.root()}).exitCode, 0);
  EXPECT_EQ(fixtures::readFile(mixed.path() / "CTB.TXT"), fixtures::readFile(single.path() / "CTB.TXT"));

  // Without the option the bytes stay as stored, and the suggestion is auto.
  const Outcome p = ctbgen({named.root()});
  EXPECT_NE(p.err.find("Aviso: as tabelas parecem estar em mais de uma página de código ("), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("use --codepage auto para converter cada uma pela sua página"), std::string::npos) << p.err;
  const std::string asStored = fixtures::readFile(named.path() / "CTB.TXT");
  EXPECT_NE(asStored.find(fixtures::encodeIn(legacy::Codepage::Cp860, fixtures::kTildePortuguese[1])), std::string::npos);
  fs::remove(named.path() / "CTB.TXT");
  // Read in cp860, some cp850 letters of the other tables have no Windows-1252 letter: warnings.
  EXPECT_EQ(ctbgen({"--codepage", "cp860", named.root()}).exitCode, 3);
  const std::string all860 = fixtures::readFile(named.path() / "CTB.TXT");
  EXPECT_NE(all860, fixtures::readFile(mixed.path() / "CTB.TXT")) << "a named page is every table's";
}

// A run that writes no file (here the old CTB.TXT is a directory and cannot be removed) does not
// end by saying that the texts were written without conversion.
TEST(Ctbgen, CodepageSuggestionIsNotRepeatedAfterAFailedRun) {
  TempDir dir;
  fixtures::writePortugueseTree(dir.path(), legacy::Codepage::Cp850);
  fs::create_directory(dir.path() / "CTB.TXT");
  const Outcome r = ctbgen({dir.root()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(occurrences(r.err, "parecem estar em cp850"), 1u) << r.err;
  EXPECT_EQ(r.err.find("Aviso: os textos das tabelas parecem estar em cp850"), 0u) << r.err;
}

}  // namespace
