// End-to-end tests of the read-back commands of ctbgen: --conferir, --mostrar, --comparar and
// --validar, run as the operator runs them, over the reference tree and altered copies of its CTB.TXT.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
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

// ctbgen with these arguments, stdout and stderr to files (so neither is a terminal), or stdout to
// a device that takes nothing.
Outcome ctbgen(const TempDir& work, const std::vector<std::string>& args, bool fullOutput = false) {
  std::string command = quoted(CTBGEN_EXE);
  for (const std::string& a : args) {
    command += ' ';
    command += quoted(a);
  }
  const fs::path out = work.path() / "stdout.txt", err = work.path() / "stderr.txt";
  command += " </dev/null >" + (fullOutput ? std::string("/dev/full") : quoted(out.string())) + " 2>" +
             quoted(err.string());
  const int status = std::system(command.c_str());
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = fullOutput ? std::string() : fixtures::readFile(out);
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
  // The report names the program as --version does, commit included.
  std::string version = ctbgen(work, {"--version"}).out;
  ASSERT_FALSE(version.empty());
  version.pop_back();
  EXPECT_NE(fixtures::readFile(fs::path(tree) / "CONFERENCIA.csv").find("cabeçalho;Programa;" + version + ";"),
            std::string::npos)
      << version;
  EXPECT_NE(fixtures::readFile(fs::path(tree) / "CONFERENCIA.html").find(">" + version + "<"), std::string::npos);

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
  EXPECT_NE(o.out.find("registros não lidos: 0\n"), std::string::npos) << o.out;

  // A journal of a year the run does not read: the inventory names it, and its entries are losses.
  const fs::path company20 = fs::path(tree) / "EMP00020";
  fs::create_directories(company20 / "2011");
  fs::copy_file(company20 / "2009" / "DIARIO.DBF", company20 / "2011" / "DIARIO.DBF");
  const std::string journal = fixtures::readFile(company20 / "2011" / "DIARIO.DBF");
  const auto records = static_cast<unsigned char>(journal[4]) | static_cast<unsigned char>(journal[5]) << 8;
  ASSERT_GT(records, 1);
  o = ctbgen(work, {"--conferir", "--gerar", tree});
  EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
  const std::string name = (fs::path("EMP00020") / "2011" / "DIARIO.DBF").string();
  EXPECT_NE(o.out.find("Não lidos: " + name + ": " + std::to_string(records) + " registro(s) (cabeçalho: " +
                       std::to_string(records) + "): o diretório 2011 não é um dos anos lidos (2010 a 2000)\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("Resultado: confere, com " + std::to_string(records) + " perdas\n"), std::string::npos) << o.out;
}

// The reconciliation admits its directory exactly as the run does: a directory the run refuses
// (too long for the run, missing, a file) is refused with the same sentence and exit 2, and
// nothing is generated or reported in it.
TEST(ReadbackCli, ConferirAdmitsTheDirectoryAsTheRunDoes) {
  TempDir work;
  const fs::path tooLong = work.path() / std::string(150, 'A') / std::string(170, 'B');
  fs::create_directories(tooLong.parent_path());
  fs::copy("tests/data/reference/legacy", tooLong, fs::copy_options::recursive);
  fixtures::writeFile(work.path() / "arquivo", "x");
  for (const fs::path& refused : {tooLong, work.path() / "nada", work.path() / "arquivo"}) {
    const Outcome run = ctbgen(work, {refused.string()});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--conferir", "--gerar", refused.string()},
                                                 std::vector<std::string>{"--conferir", refused.string()}}) {
      const Outcome o = ctbgen(work, args);
      EXPECT_EQ(o.exitCode, 2) << args[1] << ": " << o.out << o.err;
      EXPECT_EQ(o.err, run.err) << args[1];
      EXPECT_EQ(o.out, "");
    }
  }
  EXPECT_FALSE(fs::exists(tooLong / "CTB.TXT"));
  EXPECT_FALSE(fs::exists(tooLong / "CONFERENCIA.html"));
  EXPECT_FALSE(fs::exists(tooLong / "CONFERENCIA.csv"));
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

// A log or a report that does not get out on stdout is a failure for the script that reads it:
// every command ends with exit 1 and says so on stderr, whatever it would have said otherwise.
TEST(ReadbackCli, EveryCommandFailsWhenItsOutputIsLost) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const std::string ctb = (fs::path(tree) / "CTB.TXT").string();
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{tree}, "ctbgen: não foi possível escrever o log na saída padrão\n"},
      {{"--conferir", tree}, "ctbgen --conferir: não foi possível escrever o resultado na saída padrão\n"},
      {{"--validar", ctb}, "ctbgen --validar: não foi possível escrever o resultado na saída padrão\n"},
      {{"--mostrar", ctb, "--linha", "1-3"}, "ctbgen --mostrar: não foi possível escrever o resultado na saída padrão\n"},
      {{"--comparar", ctb, tree}, "ctbgen --comparar: não foi possível escrever o resultado na saída padrão\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome o = ctbgen(work, c.args, true);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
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

// --empresa takes a code as the operator types it; a negative code is found as the file writes it
// ("-0020"), and a text that is no code is a usage error rather than an empty selection.
TEST(ReadbackCli, MostrarSelectsACompanyByTheCodeTyped) {
  TempDir work;
  const std::string tree = referenceTree(work);
  std::string file = fixtures::readFile(fs::path(tree) / "CTB.TXT");
  const std::size_t at = firstLineOf(file, "500");
  file.replace(at + 3, 5, "-0020");
  fixtures::writeFile(fs::path(tree) / "CTB.TXT", file);
  const struct {
    std::string code;
    int exitCode;
    std::string shown;  // a row that must be there
  } cases[] = {
      {"-20", 0, "\t500\t-0020\t4-8\tCODEMP (perda)\t-0020"},
      {"027", 0, "\t500\t00027\t4-8\tCODEMP\t00027"},
      {"abc", 2, ""},
      {"123456", 2, ""},
  };
  for (const auto& c : cases) {
    const Outcome o = ctbgen(work, {"--mostrar", tree, "--tipo", "500", "--empresa=" + c.code});
    EXPECT_EQ(o.exitCode, c.exitCode) << c.code << ": " << o.err;
    if (c.exitCode == 0) {
      EXPECT_NE(o.out.find(c.shown), std::string::npos) << c.code << ": " << o.out;
    } else {
      EXPECT_NE(o.err.find("código de empresa inválido: " + c.code), std::string::npos) << o.err;
    }
  }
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

// The line number of each "Linha N" sentence of a section of a --validar report ("Linhas
// inválidas:", "Perdas ..."), in order, up to the blank line that ends it.
std::vector<std::size_t> sentencesIn(const std::string& out, const std::string& section) {
  std::vector<std::size_t> lines;
  std::size_t at = out.find(section);
  if (at == std::string::npos) return lines;
  for (at = out.find('\n', at) + 1; at < out.size() && out[at] != '\n'; at = out.find('\n', at) + 1)
    if (out.compare(at, 6, "Linha ") == 0) lines.push_back(std::stoul(out.substr(at + 6, 20)));
  return lines;
}
// The lines a section names.
std::set<std::size_t> listedIn(const std::string& out, const std::string& section) {
  const std::vector<std::size_t> lines = sentencesIn(out, section);
  return {lines.begin(), lines.end()};
}
const std::string kInvalid = "Linhas inválidas:";
const std::string kLosses = "Perdas (";

// The n-th line (from 1) of a record type in a file, as a line number from 1.
std::size_t nth(const std::string& file, std::string_view type, int n = 1) {
  for (std::size_t at = 0; at < file.size(); at += kLine)
    if (file.compare(at, 3, type) == 0 && --n == 0) return at / kLine + 1;
  return 0;
}
std::string lineText(const std::string& file, std::size_t number) { return file.substr((number - 1) * kLine, 1200); }
void putAt(std::string& file, std::size_t number, int column, const std::string& text) {
  file.replace((number - 1) * kLine + static_cast<std::size_t>(column - 1), text.size(), text);
}

TEST(ReadbackCli, ValidarFlagsEachKindOfInvalidLine) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const fs::path ctb = fs::path(tree) / "CTB.TXT";
  Outcome o = ctbgen(work, {"--validar", ctb.string()});
  EXPECT_EQ(o.exitCode, 0) << o.out;
  EXPECT_NE(o.out.find("\n550\t363\t0\t0\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("o arquivo é válido.\n"), std::string::npos) << o.out;

  const std::string original = fixtures::readFile(ctb);
  const std::size_t at = firstLineOf(original, "550");
  const std::string company = original.substr(original.rfind("\r\n500", at) + 5, 5);
  const std::size_t number = at / kLine + 1;
  struct Case {
    std::string name;
    std::size_t column;     // first column to replace (from 1); 0: the line end
    std::string text;
    std::string sentence;   // what the report says of the line
    std::string typeRow;    // the summary row of the line's type
  };
  const std::vector<Case> cases = {
      {"width", 1200, "", "1199 caracteres antes do fim de linha", "550\t363\t1\t0"},
      {"line end", 0, "\n", "não termina com CR LF", "550\t363\t1\t0"},
      {"unknown type", 1, "999", "tipo de registro \"999\" desconhecido", "(999)\t1\t1\t0"},
      {"digit", 96, "X", "colunas 94-98 (CODHIS)", "550\t363\t1\t0"},
      {"date", 4, "31/02/2009", "não é uma data válida", "550\t363\t1\t0"},
      {"amounts differ", 135, original[at + 134] == '9' ? "8" : "9", "difere do valor das colunas 114-124",
       "550\t363\t1\t0"},
      {"fixed text", 658, "1", "onde o leiaute tem", "550\t363\t1\t0"},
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
    EXPECT_EQ(listedIn(o.out, kInvalid), std::set<std::size_t>{number}) << o.out;
    const std::size_t said = o.out.find("Linha " + std::to_string(number));
    ASSERT_NE(said, std::string::npos) << o.out;
    EXPECT_NE(o.out.substr(said, o.out.find('\n', said) - said).find(c.sentence), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n" + c.typeRow + "\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n" + company + "\t"), std::string::npos);
    EXPECT_NE(o.out.find("1 inválida(s)"), std::string::npos) << o.out;
  }
}

// What the generator never writes, in a field or in the file's order, is flagged at its line and
// nowhere else.
TEST(ReadbackCli, ValidarAcceptsOnlyWhatTheGeneratorWrites) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const fs::path ctb = fs::path(tree) / "CTB.TXT";
  const std::string original = fixtures::readFile(ctb);
  const std::size_t h = nth(original, "080"), a = nth(original, "090"), last100 = nth(original, "500") - 1;
  const std::size_t c500 = nth(original, "500"), r506 = nth(original, "506"), j550 = nth(original, "550");
  const std::size_t second500 = nth(original, "500", 2), third500 = nth(original, "500", 3);
  ASSERT_EQ(original.substr((c500 - 1) * kLine + 585, 1), "1");  // the first company has the general plan
  ASSERT_EQ(r506, c500 + 1);
  // An 8-character account code, whose kind is 2.
  std::size_t analytic = a;
  while (original.compare((analytic - 1) * kLine + 108, 1, "2") != 0) ++analytic;
  // The 520, 530 and 540 lines of the third company.
  std::set<std::size_t> tablesOfThird;
  for (std::size_t n = third500 + 1; original.compare((n - 1) * kLine, 3, "550") != 0; ++n) tablesOfThird.insert(n);
  ASSERT_FALSE(tablesOfThird.empty());

  using Edit = std::function<void(std::string&)>;
  const auto put = [](std::size_t line, int column, std::string text) -> Edit {
    return [=](std::string& f) { putAt(f, line, column, text); };
  };
  const auto copyLine = [&](std::size_t from, std::size_t to) -> Edit {
    return [=, &original](std::string& f) { putAt(f, to, 1, lineText(original, from)); };
  };
  // A company's code in its 500 line and in its 506, when it has one.
  const auto codeOf = [](std::size_t line500, std::string code) -> Edit {
    return [=](std::string& f) {
      putAt(f, line500, 4, code);
      if (lineText(f, line500 + 1).compare(0, 3, "506") == 0) putAt(f, line500 + 1, 4, code);
    };
  };
  const auto both = [](Edit first, Edit second) -> Edit {
    return [=](std::string& f) {
      first(f);
      second(f);
    };
  };
  struct Case {
    std::string name;
    Edit edit;
    std::set<std::size_t> flagged;  // none: a file the generator writes, with the losses of its marks
    std::string sentence;  // in the sentence of the first line flagged
  };
  const std::vector<Case> cases = {
      {"history text fill", put(h, 45, "X"), {h}, "na coluna 45, depois dos 30 caracteres"},
      {"account code fill", put(a, 20, "X"), {a}, "na coluna 20, depois dos 8 caracteres"},
      {"representative fill", put(r506, 50, "X"), {r506}, "na coluna 50, depois dos 30 caracteres"},
      {"complement fill", put(j550, 400, "X"), {j550}, "na coluna 400, depois dos 180 caracteres"},
      {"account kind 7", put(a, 109, "7"), {a}, "(tipo de conta): \"7\" não é um valor do campo (1 ou 2)"},
      {"account kind 1 of an 8-character code", put(analytic, 109, "1"), {analytic}, "não condiz com o código da conta"},
      {"document kind 0", put(c500, 267, "0"), {c500}, "(tipo de documento): \"0\" não é um valor do campo"},
      {"plan 9", put(c500, 586, "9"), {c500}, "(PLANO): \"9\" não é um valor do campo"},
      {"state in lower case", put(c500, 144, "sp"), {c500}, "(ESTAD): \"sp\" tem letra minúscula"},
      {"lot of letters", put(j550, 99, "ABC"), {j550}, "(LOTE): \"ABC" + std::string(12, ' ') + "\" não é um lote"},
      {"lot after a blank", put(j550, 99, " 7"), {j550}, "(LOTE): \" 7" + std::string(13, ' ') + "\" não é um lote"},
      {"negative zero", [&](std::string& f) { putAt(f, j550, 114, "-0000000000-0000000000"); }, {j550},
       "(VALOR): \"-0000000000\" é zero com sinal"},
      {"506 of another company", put(r506, 4, "00099"), {r506},
       "\"00099\" difere do código \"00020\" do registro 500 da linha " + std::to_string(c500)},
      {"a line before any 500", copyLine(j550, last100), {last100}, "registro 550 antes de qualquer registro 500"},
      {"090 after 100", copyLine(a, last100), {last100}, "registro 090 depois de um registro 100"},
      {"a second 506", copyLine(r506, j550), {j550}, "registro 506 depois de um registro 506"},
      {"companies out of order", put(third500, 4, "00019"), {third500},
       "empresa \"00019\" depois da empresa \"00021\" (linha " + std::to_string(second500) + ")"},
      {"a company's code twice in a row", codeOf(second500, "00020"), {second500},
       "empresa \"00020\" repetida (a da linha " + std::to_string(c500) + "); a geração grava cada código"},
      {"a code after a code too large", codeOf(second500, "#####"), {third500},
       "empresa \"00027\" depois da empresa \"#####\" (linha " + std::to_string(second500) + ")"},
      {"codes too large or too small first", both(codeOf(c500, "#####"), codeOf(second500, "#####")), {}, ""},
      {"tables of a company of general plan", put(third500, 586, "1"), tablesOfThird,
       "de uma empresa de plano geral (coluna 586 do registro 500 da linha " + std::to_string(third500) + " é 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = original;
    c.edit(file);
    fixtures::writeFile(ctb, file);
    const Outcome o = ctbgen(work, {"--validar", tree});
    EXPECT_EQ(listedIn(o.out, kInvalid), c.flagged) << o.out;
    if (c.flagged.empty()) {
      EXPECT_EQ(o.exitCode, 3) << o.out;
      continue;
    }
    EXPECT_EQ(o.exitCode, 1);
    const std::size_t said = o.out.find("Linha " + std::to_string(*c.flagged.begin()));
    ASSERT_NE(said, std::string::npos) << o.out;
    EXPECT_NE(o.out.substr(said, o.out.find('\n', said) - said).find(c.sentence), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(std::to_string(c.flagged.size()) + " inválida(s)"), std::string::npos) << o.out;
  }

  // The whole file reversed, with a second 070 at the end: the first line is no 070, and the last
  // is a 070 too many.
  std::string reversed;
  for (std::size_t n = original.size() / kLine; n >= 1; --n) reversed += original.substr((n - 1) * kLine, kLine);
  reversed += original.substr(0, kLine);
  fixtures::writeFile(ctb, reversed);
  const Outcome o = ctbgen(work, {"--validar", tree});
  EXPECT_EQ(o.exitCode, 1);
  const std::set<std::size_t> flagged = listedIn(o.out, kInvalid);
  EXPECT_TRUE(flagged.count(1) && flagged.count(reversed.size() / kLine)) << o.out;
  EXPECT_NE(o.out.find("Linha 1: a primeira linha do arquivo deveria ser o registro 070."), std::string::npos);
  EXPECT_NE(o.out.find(": registro 070 repetido"), std::string::npos);

  // Nothing at all: not even the 070 line.
  fixtures::writeFile(ctb, "");
  const Outcome empty = ctbgen(work, {"--validar", tree});
  EXPECT_EQ(empty.exitCode, 1) << empty.out;
  EXPECT_NE(empty.out.find("O arquivo está vazio: falta a linha 070"), std::string::npos) << empty.out;
}

// A large file is read in two halves at once, the second from the first 500 line with a code past
// the middle. What stands at that seam, and a first half whose lines are not whole, is reported
// as in one reading: at its own line, with the file's own line numbers.
TEST(ReadbackCli, ValidarReadsBothHalvesAsOneFile) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const fs::path ctb = fs::path(tree) / "CTB.TXT";
  const std::string original = fixtures::readFile(ctb);
  const std::size_t lines = original.size() / kLine;
  // The second half's first line is passed over; the 500 line it starts from is after it.
  std::size_t seam = 0;
  for (std::size_t n = lines / 2 + 2; n <= lines && seam == 0; ++n)
    if (lineText(original, n).compare(0, 3, "500") == 0) seam = n;
  ASSERT_NE(seam, 0u);
  ASSERT_LT(seam + 2, lines);
  std::string garbage550 = "550";
  garbage550.resize(1200, 'x');
  garbage550 += "\r\n";
  constexpr std::size_t kGarbage = 4000;  // far more invalid lines' text than the second half holds
  struct Case {
    std::string name;
    std::function<void(std::string&)> alter;
    std::set<std::size_t> listed;
    std::size_t lines;
  };
  const std::vector<Case> cases = {
      {"the seam's 500 out of the codes' order",
       [&](std::string& f) {
         putAt(f, seam, 4, "00001");
         if (lineText(f, seam + 1).compare(0, 3, "506") == 0) putAt(f, seam + 1, 4, "00001");  // its own 506
       },
       {seam}, lines},
      {"a second 070 right after the seam", [&](std::string& f) { putAt(f, seam + 1, 1, "070"); }, {seam + 1}, lines},
      {"a line of the first half cut in two: every later number one more",
       [&](std::string& f) {
         f[9 * kLine + 599] = '\n';  // line 10: 599 columns and a bare LF, then the rest as line 11
         putAt(f, seam + 1, 1, "999");
       },
       {10, 11, seam + 2}, lines + 1},
      {"no line feed past the middle: one line to the end of the file",
       [&](std::string& f) {
         for (std::size_t at = (lines / 2 + 2) * kLine - 1; at < f.size(); at += kLine) f[at] = ' ';
       },
       {lines / 2 + 2}, lines / 2 + 2},
      {"more invalid lines after the seam than are held",
       [&](std::string& f) {
         for (std::size_t k = 0; k < kGarbage; ++k) f += garbage550;
       },
       {}, lines + kGarbage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = original;
    c.alter(file);
    fixtures::writeFile(ctb, file);
    const Outcome o = ctbgen(work, {"--validar", tree});
    EXPECT_EQ(o.exitCode, 1);
    std::set<std::size_t> expected = c.listed;
    if (expected.empty())
      for (std::size_t k = 1; k <= kGarbage; ++k) expected.insert(lines + k);
    EXPECT_EQ(listedIn(o.out, kInvalid), expected);
    EXPECT_NE(o.out.find("\n" + std::to_string(c.lines) + " linha(s), " + std::to_string(expected.size()) +
                         " inválida(s)"),
              std::string::npos)
        << o.out.substr(o.out.rfind("\n\n"));
  }
}

// The losses are listed after the invalid lines, each once, in the file's order, from either half
// of a file read in two, whether they were held in memory or, too many for that, found again by a
// second reading.
TEST(ReadbackCli, ValidarListsEveryLossOnceInTheFilesOrder) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const fs::path ctb = fs::path(tree) / "CTB.TXT";
  const std::string original = fixtures::readFile(ctb);
  const std::size_t lines = original.size() / kLine;
  const std::size_t early = nth(original, "550"), late = lines - 1;
  ASSERT_EQ(lineText(original, late).compare(0, 3, "550"), 0);
  const std::string overflow(11, '#');
  const auto lost = [&](std::string& f, std::size_t n) {
    putAt(f, n, 114, overflow);
    putAt(f, n, 125, overflow);
  };
  for (const std::size_t appended : {std::size_t{0}, std::size_t{22000}}) {
    SCOPED_TRACE(std::to_string(appended) + " lines of two losses each appended");
    std::string file = original;
    lost(file, early);
    lost(file, late);
    std::vector<std::size_t> expected = {early, late};
    std::string twoLosses = lineText(original, late);
    putAt(twoLosses, 1, 94, "-0003");  // CODHIS with the sign the writer marks
    putAt(twoLosses, 1, 114, overflow);
    putAt(twoLosses, 1, 125, overflow);
    for (std::size_t k = 1; k <= appended; ++k) {
      file += twoLosses + "\r\n";
      expected.insert(expected.end(), {lines + k, lines + k});
    }
    fixtures::writeFile(ctb, file);
    const Outcome o = ctbgen(work, {"--validar", tree});
    EXPECT_EQ(o.exitCode, 3) << o.out.substr(0, 2000);
    EXPECT_NE(o.out.find(" 0 inválida(s), "), std::string::npos);
    EXPECT_EQ(sentencesIn(o.out, kLosses), expected);
  }
}

// The summary by company counts each line under the 500 line before it, also when that 500 line's
// code does not read: its lines are not the previous company's.
TEST(ReadbackCli, ValidarSummaryKeepsTheLinesOfAnInvalidCompanyApart) {
  TempDir work;
  const std::string tree = referenceTree(work);
  const fs::path ctb = fs::path(tree) / "CTB.TXT";
  std::string file = fixtures::readFile(ctb);
  const std::size_t second = nth(file, "500", 2), third = nth(file, "500", 3), fourth = nth(file, "500", 4);
  putAt(file, third, 4, "0A027");
  fixtures::writeFile(ctb, file);
  const Outcome o = ctbgen(work, {"--validar", tree});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(listedIn(o.out, kInvalid), std::set<std::size_t>{third}) << o.out;
  const auto row = [](const std::string& company, std::size_t line, std::size_t lines, int invalid) {
    return "\n" + company + "\t" + std::to_string(line) + "\t" + std::to_string(lines) + "\t" + std::to_string(invalid) +
           "\t0\n";
  };
  EXPECT_NE(o.out.find(row("00021", second, third - second, 0)), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(row("0A027 (código inválido)", third, fourth - third, 1)), std::string::npos) << o.out;
}

// Every file the generator writes validates: the sample and the reference tree, and a tree whose
// values do not all fit (negative and overflowing codes and amounts, odd texts, century dates),
// with and without a code page. The writer's marks are losses, listed apart, never invalid lines.
TEST(ReadbackCli, EveryFileTheGeneratorWritesValidates) {
  TempDir work;
  const fs::path reference = work.path() / "reference", sample = work.path() / "sample", odd = work.path() / "odd";
  fs::copy("tests/data/reference/legacy", reference, fs::copy_options::recursive);
  fs::copy("samples/legacy", sample, fs::copy_options::recursive);
  using fixtures::Row;
  fixtures::writeTable(odd / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
                       {{{"CODEMP", "3"}, {"RAZAO", "TR\xc9S"}, {"ESTAD", "sp"}, {"PLANO", "I"}, {"REPRES", "ANA"},
                         {"CEP", "123456789"}, {"FONE1", "(11) 5555-1234"}, {"DTAREG", "20000229"}},
                        {{"CODEMP", "-7"}, {"RAZAO", "NEGATIVA"}, {"PLANO", "G"}, {"DINIAT", "19000229"}},
                        {{"CODEMP", "123456"}, {"RAZAO", "GRANDE"}, {"REPRES", " COM BRANCO"}},
                        {{"CODEMP", "3"}, {"RAZAO", "REPETIDA"}}});
  fixtures::writeTable(odd / "HISTOR.DBF", legacy::HISDOS::kDecl,
                       {{{"CODHIS", "-3"}, {"DESCR", "NEGATIVO"}}, {{"CODHIS", "99999"}, {"DESCR", "MAIOR"}}});
  fixtures::writeTable(odd / "PLCONTAS.DBF", legacy::PLCDOS::kDecl,
                       {{{"CODCTA", "1110100"}, {"CODRED", "AB-12"}}, {{"CODCTA", " 1110100"}, {"CODRED", "     "}}});
  fixtures::writeTable(odd / "LANPAD.DBF", legacy::LANDOS::kDecl, {{{"CODLP", "00012"}, {"CODHIS", "-1"}}});
  fixtures::writeTable(odd / "EMP00003" / "PLCONTAS.DBF", legacy::PLCDOS::kDecl, {{{"CODCTA", "11101001"}}});
  fixtures::writeTable(odd / "EMP00003" / "LANPAD.DBF", legacy::LANDOS::kDecl, {});
  fixtures::writeTable(odd / "EMP00003" / "2000" / "DIARIO.DBF", legacy::DIADOS::kDecl,
                       {{{"DTALAN", "20000229"}, {"VALOR", "-12.34"}, {"LOTE", "0"}},
                        {{"DTALAN", "21000229"}, {"VALOR", "1000000000.00"}, {"LOTE", "-4"}},
                        {{"DTALAN", "20001231"}, {"VALOR", "-0.001"}, {"LOTE", "7"}, {"CODHIS", "100000"}},
                        {{"VALOR", "0.005"}, {"LOTE", "0"}}});
  struct Case {
    fs::path tree;
    std::vector<std::string> codepage;
    bool losses;
  };
  const std::vector<Case> cases = {{reference, {}, false}, {sample, {}, false}, {sample, {"--codepage", "cp850"}, false},
                                   {odd, {}, true},        {odd, {"--codepage", "cp437"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree.filename().string() + (c.codepage.empty() ? "" : " " + c.codepage[1]));
    std::vector<std::string> args = c.codepage;
    args.push_back(c.tree.string());
    const Outcome run = ctbgen(work, args);
    // Completed, with warnings (3) or without.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 3) << run.out << run.err;
    const Outcome o = ctbgen(work, {"--validar", c.tree.string()});
    EXPECT_EQ(o.exitCode, c.losses ? 3 : 0) << o.out;
    EXPECT_NE(o.out.find(", 0 inválida(s), "), std::string::npos) << o.out;
    EXPECT_TRUE(listedIn(o.out, kInvalid).empty()) << o.out;
    EXPECT_EQ(listedIn(o.out, kLosses).empty(), !c.losses) << o.out;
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
