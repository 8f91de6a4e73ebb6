/*
 * Pins down what a finding turns into: the exact sentence from describe(), the loss its kind maps
 * to, and the tally lossSummary() prints. The first two tests are tables run through one loop, so
 * a further kind is covered by adding a row. The last one sends findings through LossCount::add(),
 * which relies on lossOf() and lossCount(), and then compares the total and the printed lines. No
 * file is opened: the findings are built in place and their paths are only text.
 */
#include "legacy/findings.h"

#include <gtest/gtest.h>

namespace legacy {
namespace {

// The one place the sentences are asserted: every other test looks at the findings.
TEST(Findings, EachKindReadsAsTheOperatorsSentence) {
  using K = Finding::Kind;
  const std::string f = "/dados/HISTOR.DBF";
  const struct {
    // Filled by position: kind, file, record, column, value, detail, counts. Several neighbours
    // are strings, so swapping two of them in Finding would still compile and put the values in
    // the wrong fields. In the CountMismatch rows, {4, 3, 5, 3} is a header count of 4, 3 whole
    // records, 5 bytes beyond and at most 3 read; with {10, 3, 0, 3} the part about extra bytes
    // drops out of the sentence.
    Finding finding;
    // Compared byte for byte, accents included, so these literals must be compiled as UTF-8. Raw
    // bytes in detail appear in hexadecimal ("X" gives 0x58), and one lost byte or several decide
    // between the singular and the plural wording.
    std::string sentence;
  } cases[] = {
      {{K::BadNumber, f, 3, "CODHIS", "12A", {}, {}},
       "Valor numérico inválido, lido como 0: arquivo /dados/HISTOR.DBF, registro 3, coluna CODHIS, valor \"12A\""},
      {{K::BadDate, f, 1, "DTALAN", "20231301", {}, {}},
       "Data inválida, lida como sem data: arquivo /dados/HISTOR.DBF, registro 1, coluna DTALAN, valor \"20231301\""},
      {{K::LostCharacters, f, 2, "DESCR", "a??z", "\xC4", {}},
       "Caractere sem equivalente no Windows-1252 (byte 0xC4), trocado por '?': arquivo /dados/HISTOR.DBF, "
       "registro 2, coluna DESCR, valor \"a??z\""},
      {{K::LostCharacters, f, 2, "DESCR", "??", "\xB0\xC4", {}},
       "Caracteres sem equivalente no Windows-1252 (bytes 0xB0, 0xC4), trocados por '?': arquivo "
       "/dados/HISTOR.DBF, registro 2, coluna DESCR, valor \"??\""},
      {{K::DeletionFlag, f, 2, {}, {}, "X", {}},
       "Registro 2 de /dados/HISTOR.DBF com marca de exclusão 0x58 desconhecida: lido como registro válido"},
      {{K::CountMismatch, f, 0, {}, {}, {}, {10, 3, 0, 3}},
       "O cabeçalho de /dados/HISTOR.DBF indica 10 registro(s), mas o arquivo contém 3 registro(s); serão lidos no "
       "máximo 3"},
      {{K::CountMismatch, f, 0, {}, {}, {}, {4, 3, 5, 3}},
       "O cabeçalho de /dados/HISTOR.DBF indica 4 registro(s), mas o arquivo contém 3 registro(s) e mais 5 "
       "byte(s); serão lidos no máximo 3"},
      {{K::WideColumn, f, 0, "DESCR", {}, {}, {50, 40}},
       "A coluna DESCR de /dados/HISTOR.DBF tem 50 caracteres, mais que os 40 declarados: os textos serão cortados"},
      {{K::FieldNegative, f, 7, "VALOR", "-12.5", {}, {}},
       "/dados/HISTOR.DBF, registro 7, campo VALOR: valor \"-12.5\" é negativo; gravado com o sinal \"-\"."},
      {{K::FieldOverflow, f, 7, "CODHIS", "1234567", {}, {}},
       "/dados/HISTOR.DBF, registro 7, campo CODHIS: valor \"1234567\" não cabe na coluna; gravado como \"#\"."},
      {{K::FieldOddText, f, 1, "CEP", "8OOOO-1", {}, {}},
       "/dados/HISTOR.DBF, registro 1, campo CEP: valor \"8OOOO-1\" contém caracteres que não são dígitos; lidos "
       "apenas os dígitos."},
      {{K::FieldLineBreak, f, 1, "RAZAO", "A\\x0D\\x0AB", {}, {}},
       "/dados/HISTOR.DBF, registro 1, campo RAZAO: valor \"A\\x0D\\x0AB\" contém quebra de linha (CR ou LF); "
       "gravada como espaço."},
      {{K::TextCut, f, 5, "DESCR", "UMA DESCRICAO COMPRIDA", {}, {10}},
       "Texto mais longo que os 10 caracteres declarados, cortado: arquivo /dados/HISTOR.DBF, registro 5, coluna "
       "DESCR, valor \"UMA DESCRICAO COMPRIDA\""},
      {{K::WideDateColumn, f, 0, "DTALAN", {}, {}, {10, 8}},
       "A coluna de data DTALAN de /dados/HISTOR.DBF tem 10 caracteres, mais que os 8 declarados: a data é lida dos 8 "
       "primeiros"},
      {{K::DuplicateCode, f, 4, {}, "12", {}, {2}},
       "/dados/HISTOR.DBF, registro 4: código de empresa 12 repetido (já no registro 2), com outros dados; este "
       "registro não é gerado: a empresa sai uma vez, com os dados do registro 2."},
      {{K::DuplicateCopy, f, 4, {}, "12", {}, {2}},
       "/dados/HISTOR.DBF, registro 4: código de empresa 12 repetido (cópia do registro 2); este registro não é "
       "gerado: a empresa sai uma vez."},
      {{K::CodeTooLarge, f, 1, {}, "123456", {}, {}},
       "/dados/HISTOR.DBF, registro 1: código de empresa 123456 não forma um diretório EMP de cinco dígitos; o "
       "plano, os lançamentos padrão e os diários próprios da empresa não são lidos."},
  };
  // EXPECT rather than ASSERT: a wrong sentence does not keep the later rows from being checked.
  for (const auto& c : cases) EXPECT_EQ(describe(c.finding), c.sentence);
}

Finding ofKind(Finding::Kind kind) {
  Finding f;
  // kind has no default initializer in Finding, so it is indeterminate until this assignment;
  // record stays 0 and counts stays empty.
  f.kind = kind;
  f.file = "X.DBF";
  return f;
}

// A loss is what does not reach CTB.TXT as the tables hold it; the rest is read past unchanged.
TEST(Findings, LossesAreTheKindsThatChangeWhatIsWritten) {
  using K = Finding::Kind;
  const struct {
    K kind;
    Loss loss;
  } cases[] = {
      {K::FieldOverflow, Loss::Overflow},     {K::FieldNegative, Loss::Negative},
      {K::BadNumber, Loss::NumberAsZero},     {K::BadDate, Loss::DateAsMissing},
      {K::TextCut, Loss::TextCut},            {K::LostCharacters, Loss::Character},
      {K::CodeTooLarge, Loss::CompanyTables}, {K::DuplicateCode, Loss::CompanyRow},
      {K::DuplicateCopy, Loss::None},         {K::DeletionFlag, Loss::None},
      {K::CountMismatch, Loss::None},         {K::WideColumn, Loss::None},
      {K::WideDateColumn, Loss::None},        {K::FieldOddText, Loss::None},
      {K::FieldLineBreak, Loss::None},
  };
  // The sentence is built only when the comparison fails, and tells which row it was.
  for (const auto& c : cases) EXPECT_EQ(lossOf(c.kind), c.loss) << describe(ofKind(c.kind));
}

TEST(Findings, TheLossSummaryCountsEachKindThatOccurred) {
  // With every counter at zero even the headline is left out.
  EXPECT_TRUE(lossSummary(LossCount{}).empty());
  LossCount losses;
  for (Finding::Kind k : {Finding::Kind::BadDate, Finding::Kind::FieldOverflow, Finding::Kind::BadDate,
                          Finding::Kind::DeletionFlag, Finding::Kind::CodeTooLarge}) {
    losses.add(ofKind(k));
  }
  // Five findings but four losses: two dates, one overflow and one company code. DeletionFlag maps
  // to Loss::None, which total() does not count.
  EXPECT_EQ(losses.total(), 4);
  // The lines follow the order of the Loss enumerators, not the order of arrival: a bad date was
  // added first, yet the overflow line leads. The two leading spaces are part of the expected
  // text.
  EXPECT_EQ(lossSummary(losses),
            (std::vector<std::string>{
                "4 perda(s): dados das tabelas que não chegaram ao arquivo como estão nelas.",
                "  Valores que não cabem na coluna, gravados como \"#\": 1",
                "  Datas inválidas, gravadas sem data: 2",
                "  Empresas com código sem diretório, tabelas próprias e diários não lidos: 1",
            }));
}

}  // namespace
}  // namespace legacy
