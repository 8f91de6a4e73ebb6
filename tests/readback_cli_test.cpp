// End-to-end tests of the read-back commands of ctbgen: --conferir, --mostrar, --comparar and
// --validar, run as the operator runs them, over the reference tree and altered copies of its CTB.TXT.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

constexpr std::size_t kLine = 1202;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

// ctbgen with these arguments, stdout and stderr to files (so neither is a terminal).
Outcome ctbgen(const TempDir& work, const std::vector<std::string>& args) {
  std::string command = quoted(CTBGEN_EXE);
  for (const std::string& a : args) {
    command += ' ';
    command += quoted(a);
  }
  const fs::path out = work.path() / "stdout.txt", err = work.path() / "stderr.txt";
  command += " </dev/null >" + quoted(out.string()) + " 2>" + quoted(err.string());
  const int status = std::system(command.c_str());
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = fixtures::readFile(out);
  o.err = fixtures::readFile(err);
  return o;
}

// The reference tree with its expected CTB.TXT, under work/tree.
std::string referenceTree(const TempDir& work) {
  const fs::path tree = work.path() / "tree";
  fs::copy("tests/data/reference/legacy", tree, fs::copy_options::recursive);
  fs::copy_file("tests/data/reference/expected/CTB.TXT", tree / "CTB.TXT");
  return tree.string();
}

// The number (from 1) and offset of the first line of a record type.
std::size_t firstLineOf(const std::string& file, std::string_view type) {
  for (std::size_t at = 0; at < file.size(); at += kLine)
    if (file.compare(at, 3, type) == 0) return at;
  return std::string::npos;
}

TEST(ReadbackCli, ConferirSaysWhetherEverythingMatches) {
  TempDir work;
  const std::string tree = referenceTree(work);
  Outcome o = ctbgen(work, {"--conferir", tree});
  EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("Resultado: tudo confere\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(fs::path(tree) / "CONFERENCIA.html"));
  EXPECT_TRUE(fs::exists(fs::path(tree) / "CONFERENCIA.csv"));

  // One cent more in the first 550 line: named, with both amounts, and exit 1.
  std::string file = fixtures::readFile(fs::path(tree) / "CTB.TXT");
  const std::size_t at = firstLineOf(file, "550");
  ASSERT_NE(at, std::string::npos);
  const std::string company = file.substr(file.rfind("\r\n500", at) + 5, 5);
  const std::string year = file.substr(at + 9, 4);
  ++file[at + 123];
  ++file[at + 134];
  fixtures::writeFile(fs::path(tree) / "CTB.TXT", file);
  o = ctbgen(work, {"--conferir", tree});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.out.find("Diferença: Empresa " + company + ", " + year + ", soma dos valores: "), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("Resultado: há diferenças\n"), std::string::npos);

  // After a run of its own: the tree as it comes, without CTB.TXT.
  fs::remove(fs::path(tree) / "CTB.TXT");
  o = ctbgen(work, {"--conferir", "--gerar", tree});
  EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("Geração do arquivo texto concluída com sucesso!!!"), std::string::npos);
}

TEST(ReadbackCli, CommandWordsNeverTakeADirectoryAway) {
  TempDir work;
  // A directory whose name is a command word is reached the way any name with a leading "--" is.
  const fs::path odd = work.path() / "--conferir";
  fs::copy("tests/data/reference/legacy", odd, fs::copy_options::recursive);
  const Outcome run = ctbgen(work, {(odd.parent_path() / "." / odd.filename()).string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::exists(odd / "CTB.TXT"));
  // The usage errors of the commands are usage errors (exit 2), in Portuguese.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--conferir"}, {"--mostrar"}, {"--comparar", "a"}, {"--conferir", (work.path() / "nada").string()}}) {
    const Outcome o = ctbgen(work, args);
    EXPECT_EQ(o.exitCode, 2) << args[0];
  }
}

TEST(ReadbackCli, MostrarPrintsTheSelectedLinesFieldByField) {
  TempDir work;
  const std::string tree = referenceTree(work);
  Outcome o = ctbgen(work, {"--mostrar", tree, "--linha", "1"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // Piped: tab-separated, a header first; the fixed fields that are as they should be are left out.
  EXPECT_EQ(o.out, "Linha\tTipo\tEmpresa\tColunas\tCampo\tValor\n1\t070\t\t1-3\ttipo\t070\n");

  o = ctbgen(work, {"--mostrar", tree, "--empresa", "27", "--tipo", "550"});
  ASSERT_EQ(o.exitCode, 0);
  std::size_t rows = 0, amounts = 0;
  for (std::size_t at = o.out.find('\n') + 1; at < o.out.size(); at = o.out.find('\n', at) + 1) {
    const std::string row = o.out.substr(at, o.out.find('\n', at) - at);
    ++rows;
    EXPECT_NE(row.find("\t550\t00027\t"), std::string::npos) << row;
    amounts += row.find("\t114-124\tVALOR\t") != std::string::npos;
  }
  EXPECT_EQ(amounts, 39u + 22 + 18 + 33);  // the company's journal rows of 2000, 2005, 2006 and 2007
  EXPECT_GT(rows, amounts);
}

TEST(ReadbackCli, ComparerNamesEachDifferingField) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const fs::path other = work.path() / "other.txt";
  std::string file = fixtures::readFile(fs::path(tree) / "CTB.TXT");
  fixtures::writeFile(other, file);
  Outcome o = ctbgen(work, {"--comparar", tree, other.string()});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_NE(o.err.find("Os arquivos são iguais."), std::string::npos);

  const std::size_t at = firstLineOf(file, "550");
  const std::size_t number = at / kLine + 1;
  file.replace(at + 13, 8, "99999999");   // CTADEB
  file.erase(file.size() - kLine);        // the last line
  fixtures::writeFile(other, file);
  o = ctbgen(work, {"--comparar", tree, other.string()});
  EXPECT_EQ(o.exitCode, 1);
  const std::string original = fixtures::readFile(fs::path(tree) / "CTB.TXT");
  const std::string debit = original.substr(at + 13, 8);
  EXPECT_NE(o.out.find(std::to_string(number) + "\t550\tCTADEB\t14-53\t" + debit + "\t99999999\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("(linha só em A)"), std::string::npos);
  EXPECT_NE(o.err.find("Os arquivos são diferentes."), std::string::npos);
}

TEST(ReadbackCli, ValidarFlagsEachKindOfInvalidLine) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const fs::path ctb = fs::path(tree) / "CTB.TXT";
  Outcome o = ctbgen(work, {"--validar", ctb.string()});
  EXPECT_EQ(o.exitCode, 0) << o.out;
  EXPECT_NE(o.out.find("\n550\t363\t0\n"), std::string::npos) << o.out;

  const std::string original = fixtures::readFile(ctb);
  const std::size_t at = firstLineOf(original, "550");
  const std::string company = original.substr(original.rfind("\r\n500", at) + 5, 5);
  const std::string number = std::to_string(at / kLine + 1);
  struct Case {
    std::string name;
    std::size_t column;     // first column to replace (from 1); 0: the line end
    std::string text;
    std::string sentence;   // what the report says of the line
    std::string typeRow;    // the summary row of the line's type
  };
  const std::vector<Case> cases = {
      {"width", 1200, "", "1199 caracteres antes do fim de linha", "550\t363\t1"},
      {"line end", 0, "\n", "não termina com CR LF", "550\t363\t1"},
      {"unknown type", 1, "999", "tipo de registro \"999\" desconhecido", "(999)\t1\t1"},
      {"digit", 96, "X", "colunas 94-98 (CODHIS)", "550\t363\t1"},
      {"date", 4, "31/02/2009", "não é uma data válida", "550\t363\t1"},
      {"amounts differ", 135, original[at + 134] == '9' ? "8" : "9", "difere do valor das colunas 114-124",
       "550\t363\t1"},
      {"fixed text", 658, "1", "onde o leiaute tem", "550\t363\t1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = original;
    if (c.column == 0) {
      file.replace(at + 1200, 2, c.text);
    } else {
      file.replace(at + c.column - 1, c.text.empty() ? 1 : c.text.size(), c.text);
    }
    fixtures::writeFile(ctb, file);
    o = ctbgen(work, {"--validar", tree});
    EXPECT_EQ(o.exitCode, 1);
    const std::size_t said = o.out.find("Linha " + number);
    ASSERT_NE(said, std::string::npos) << o.out;
    EXPECT_NE(o.out.substr(said, o.out.find('\n', said) - said).find(c.sentence), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n" + c.typeRow + "\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n" + company + "\t"), std::string::npos);
    EXPECT_NE(o.out.find("1 inválida(s)"), std::string::npos) << o.out;
  }
}

}  // namespace

// The reports never replace a file of the user's: a CONFERENCIA.csv that this program did not
// write stays as it is, nothing is written beside it, and the message names the file and the way
// out. Its own reports it replaces; a place where they cannot be written is exit 2.
TEST(ReadbackCli, ConferirNeverReplacesAFileOfTheUsers) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const fs::path users = fs::path(tree) / "CONFERENCIA.csv";
  const std::string bytes = "Minha planilha;de contas\r\n1;2\r\n";
  fixtures::writeFile(users, bytes);
  Outcome o = ctbgen(work, {"--conferir", tree});
  EXPECT_EQ(o.exitCode, 2) << o.out << o.err;
  EXPECT_NE(o.err.find(users.string()), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("--relatorio"), std::string::npos) << o.err;
  EXPECT_EQ(fixtures::readFile(users), bytes);
  EXPECT_FALSE(fs::exists(fs::path(tree) / "CONFERENCIA.html"));

  const fs::path elsewhere = work.path() / "relatorios";
  fs::create_directory(elsewhere);
  o = ctbgen(work, {"--conferir", "--relatorio", elsewhere.string(), tree});
  EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_TRUE(fs::exists(elsewhere / "CONFERENCIA.html"));
  EXPECT_EQ(fixtures::readFile(elsewhere / "CONFERENCIA.csv").rfind("\xEF\xBB\xBF" "cabeçalho;", 0), 0u);
  EXPECT_EQ(fixtures::readFile(users), bytes);
  // Its own reports are replaced by the next reconciliation's.
  fixtures::writeFile(elsewhere / "CONFERENCIA.html", fixtures::readFile(elsewhere / "CONFERENCIA.html") + "velho");
  o = ctbgen(work, {"--conferir", "--relatorio", elsewhere.string(), tree});
  EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_EQ(fixtures::readFile(elsewhere / "CONFERENCIA.html").find("velho"), std::string::npos);

  // A place where nothing can be written.
  o = ctbgen(work, {"--conferir", "--relatorio", (work.path() / "nada").string(), tree});
  EXPECT_EQ(o.exitCode, 2) << o.out << o.err;
  EXPECT_NE(o.err.find("Não foi possível gravar o relatório"), std::string::npos) << o.err;
}
