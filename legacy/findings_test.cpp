#include "legacy/findings.h"

#include <gtest/gtest.h>

namespace legacy {
namespace {

// The one place the sentences are asserted: every other test looks at the findings.
TEST(Findings, EachKindReadsAsTheOperatorsSentence) {
  using K = Finding::Kind;
  const std::string f = "/dados/HISTOR.DBF";
  const struct {
    Finding finding;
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
      {{K::DuplicateCode, f, 4, {}, "12", {}, {2}},
       "/dados/HISTOR.DBF, registro 4: código de empresa 12 repetido (também no registro 2); as duas empresas são "
       "geradas."},
      {{K::CodeTooLarge, f, 1, {}, "123456", {}, {}},
       "/dados/HISTOR.DBF, registro 1: código de empresa 123456 não cabe em cinco dígitos; o diretório da empresa "
       "não é lido."},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.finding), c.sentence);
}

}  // namespace
}  // namespace legacy
