// make_sample: writes the bundled sample legacy directory (samples/legacy/) as the DOS accounting
// system would have left it: dBase III tables with their texts in code page 850. The tree is
// committed; run this only to change it:  make_sample samples/legacy
//
// Everything is fixed (no clock, no random numbers), so the same program always writes the same bytes.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/dbf.h"
#include "legacy/tables.h"

namespace {

namespace fs = std::filesystem;

// The Portuguese letters of the sample, UTF-8 in this source, as code page 850 stores them.
constexpr std::pair<std::string_view, char> kCp850[] = {
    {"Á", '\xB5'}, {"À", '\xB7'}, {"Â", '\xB6'}, {"Ã", '\xC7'}, {"É", '\x90'}, {"Ê", '\xD2'}, {"Í", '\xD6'},
    {"Ó", '\xE0'}, {"Ô", '\xE2'}, {"Õ", '\xE5'}, {"Ú", '\xE9'}, {"Ç", '\x80'}, {"á", '\xA0'}, {"à", '\x85'},
    {"â", '\x83'}, {"ã", '\xC6'}, {"é", '\x82'}, {"ê", '\x88'}, {"í", '\xA1'}, {"ó", '\xA2'}, {"ô", '\x93'},
    {"õ", '\xE4'}, {"ú", '\xA3'}, {"ç", '\x87'}, {"º", '\xA7'}, {"ª", '\xA6'},
};

// Copies ASCII bytes as they are and looks up anything else in kCp850 by its whole UTF-8 sequence.
// "SÃO" goes in as four bytes and comes out as three: S, 0xC7, O. A letter the table lacks ends
// the program, so a new one in the sample's texts needs its pair in kCp850 first.
std::string cp850(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool found = false;
    for (const auto& [letter, byte] : kCp850) {
      // substr stops at the end of the text, so a letter near the end is compared without reading
      // past it.
      if (utf8.substr(i, letter.size()) == letter) {
        out += byte;
        i += letter.size();
        found = true;
        break;
      }
    }
    if (!found) {
      // The message shows the whole text, not the letter alone, so that the row can be found in
      // this source.
      std::fprintf(stderr, "make_sample: no code page 850 byte for the text \"%.*s\"\n", static_cast<int>(utf8.size()),
                   utf8.data());
      std::exit(1);
    }
  }
  return out;
}

// One row: column name -> value as typed here (UTF-8). Texts are stored left-aligned in cp850,
// numbers and dates right-aligned, columns not named blank.
using Row = std::map<std::string_view, std::string_view>;

// Walks the declared columns in order, so the order in which a row names its values does not
// matter. Values are found by column name: the names in a row must be spelled as the declaration
// has them, or the column stays blank.
std::string record(const legacy::TableDecl& decl, const Row& row) {
  std::string out;
  for (std::size_t i = 0; i < decl.columnCount; ++i) {
    const legacy::ColumnDecl& c = decl.columns[i];
    const auto it = row.find(c.name);
    // Converted before it is measured: the width counts stored bytes, one for each accented
    // letter, where UTF-8 takes two.
    std::string value = it == row.end() ? std::string() : cp850(it->second);
    const std::size_t width = static_cast<std::size_t>(c.width);
    // This test must stay ahead of the fill: the subtraction there is unsigned and would wrap to a
    // huge count for a value longer than its column.
    if (value.size() > width) {
      std::fprintf(stderr, "make_sample: %.*s too long for %.*s\n", static_cast<int>(value.size()), value.data(),
                   static_cast<int>(c.name.size()), c.name.data());
      std::exit(1);
    }
    const std::string fill(width - value.size(), ' ');
    // With a width of 5, the text "AB" is followed by three blanks, while the number "12" has its
    // three blanks in front. A value that fills its column gets none.
    out += c.kind == legacy::ColumnKind::Text ? value + fill : fill + value;
  }
  return out;
}

// Builds all the records before it opens the file, so a value that does not fit or cannot be
// converted ends the program with this table's old file still untouched. The image is made in
// memory, its date patched there, and then written in one piece.
void writeTable(const fs::path& file, const legacy::TableDecl& decl, std::initializer_list<Row> rows) {
  std::vector<std::string> records;
  for (const Row& row : rows) records.push_back(record(decl, row));
  std::string bytes = legacy::DbfFile::image(decl.dbfColumns(), records);
  // The header's date of last update: a fixed day, not today, so the files never change by themselves.
  bytes[1] = static_cast<char>(2011 - 1900);
  // Month and day follow the year, which counts from 1900: the three bytes 111, 1 and 15 stand for
  // 15 January 2011.
  bytes[2] = 1;
  bytes[3] = 15;
  // Makes whatever is missing of the path, company and year directories included, so the callers
  // only name the file. Directories that exist already are left as they are.
  fs::create_directories(file.parent_path());
  // Binary mode matters on Windows, where text mode would put a carriage return before each byte
  // of value 10 and shift everything after it. An older table of the same name is replaced whole.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Covers a file that did not open too: the write on such a stream fails and leaves the same
  // state.
  if (!out) {
    std::fprintf(stderr, "make_sample: cannot write %s\n", file.string().c_str());
    std::exit(1);
  }
}

using legacy::DIADOS;
using legacy::EMPDOS;
using legacy::HISDOS;
using legacy::LANDOS;
using legacy::PLCDOS;

// Writes the five tables of the root directory. They refer to each other by code: CTADEB and
// CTACRE in LANPAD are CODCTA values of PLCONTAS, and CODHIS is a row of HISTOR. The journals use
// the same codes, so a code changed in one table has to be followed through the others.
void writeRoot(const fs::path& root) {
  // Codes out of physical order: the run writes them 1, 2, 3, 7, 12.
  writeTable(root / "EMPRESAS.DBF", EMPDOS::kDecl,
             {
                 {{"CODEMP", "3"}, {"RAZAO", "COMÉRCIO DE AÇÚCAR SÃO JOÃO LTDA"}, {"CGC", "12345678000195"},
                  {"INSEST", "110.042.490.114"}, {"ENDER", "RUA DA ESTAÇÃO, 120"}, {"BAIRR", "CENTRO"},
                  {"CIDAD", "SÃO PAULO"}, {"ESTAD", "SP"}, {"CEP", "01001000"}, {"DDD", "011"},
                  {"FONE1", "332-1100"}, {"FONE2", "332 1101"}, {"FAX", "3321102"}, {"PLANO", "I"},
                  {"REPRES", "JOSÉ CARLOS DA CONCEIÇÃO"}, {"CARGO", "SÓCIO-GERENTE"},
                  {"DOCUM", "RG 12.345.678-9 SSP/SP"}, {"DOCU1", "CPF 111.444.777-35"}, {"CTRSOC", "150000.00"},
                  {"DINIAT", "19950301"}, {"REGNA", "JUCESP 35.2.1234567-8"}, {"SOBNU", "35212345678"},
                  {"DTAREG", "19950315"}},
                 {{"CODEMP", "1"}, {"RAZAO", "PADARIA PÃO DOURADO ME"}, {"CPF", "12345678909"},
                  {"INSEST", "ISENTO"}, {"ENDER", "AV. MARECHAL FLORIANO, 45"}, {"BAIRR", "REBOUÇAS"},
                  {"CIDAD", "CURITIBA"}, {"ESTAD", "PR"}, {"CEP", "80230110"}, {"DDD", "(41)"},
                  {"FONE1", "234-5678"}, {"PLANO", "G"}, {"CTRSOC", "5000.00"}, {"DINIAT", "20000110"},
                  {"DTAREG", "20000201"}},
                 {{"CODEMP", "12"}, {"RAZAO", "INDÚSTRIA DE CALÇADOS CORAÇÃO S/A"}, {"CGC", "98765432000110"},
                  {"INSEST", "310.123.456.789"}, {"ENDER", "RODOVIA CÂNDIDO PORTINARI, KM 4"},
                  {"BAIRR", "DISTRITO INDUSTRIAL"}, {"CIDAD", "FRANCA"}, {"ESTAD", "SP"}, {"CEP", "14406000"},
                  {"DDD", "016"}, {"FONE1", "701-2000"}, {"FAX", "701 2001"},
                  {"REPRES", "MARIA APARECIDA GONÇALVES"}, {"CARGO", "DIRETORA-PRESIDENTE"},
                  {"DOCUM", "RG 20.111.222-3"}, {"CTRSOC", "2500000.00"}, {"DINIAT", "19880704"},
                  {"DTAREG", "19880720"}},
                 {{"CODEMP", "2"}, {"RAZAO", "AUTO PEÇAS IRMÃOS ARAÚJO LTDA"}, {"CGC", "45678912000133"},
                  {"INSEST", "0623456789"}, {"ENDER", "RUA GONÇALVES DIAS, 1500"}, {"BAIRR", "FUNCIONÁRIOS"},
                  {"CIDAD", "BELO HORIZONTE"}, {"ESTAD", "MG"}, {"CEP", "30140091"}, {"DDD", "31"},
                  {"FONE1", "274 5500"}, {"FONE2", "274-5501"}, {"PLANO", "G"},
                  {"REPRES", "ANTÔNIO ARAÚJO NETO"}, {"CARGO", "SÓCIO"}, {"CTRSOC", "80000.00"},
                  {"DINIAT", "20020415"}, {"DTAREG", "20020502"}},
                 // No company directory at all: the run writes its 500 line only.
                 {{"CODEMP", "7"}, {"RAZAO", "CONFECÇÕES MARÍLIA LTDA EPP"}, {"CGC", "11222333000181"},
                  {"ENDER", "RUA SÃO LUÍS, 77"}, {"CIDAD", "MARÍLIA"}, {"ESTAD", "SP"}, {"CEP", "17500000"},
                  {"DDD", "014"}, {"FONE1", "433-0707"}, {"PLANO", "G"}, {"DTAREG", "20050810"}},
             });

  // The histories exist only here: both LANPAD tables and the journals of all the companies,
  // company 3 included, take their CODHIS from these rows.
  writeTable(root / "HISTOR.DBF", HISDOS::kDecl,
             {
                 {{"CODHIS", "1"}, {"DESCR", "PAGAMENTO DE FORNECEDORES"}},
                 {{"CODHIS", "2"}, {"DESCR", "RECEBIMENTO DE CLIENTES"}},
                 {{"CODHIS", "3"}, {"DESCR", "DEPÓSITO BANCÁRIO"}},
                 {{"CODHIS", "4"}, {"DESCR", "SAQUE PARA O CAIXA"}},
                 {{"CODHIS", "5"}, {"DESCR", "PAGAMENTO DE SALÁRIOS"}},
                 {{"CODHIS", "6"}, {"DESCR", "TARIFA BANCÁRIA"}},
                 {{"CODHIS", "7"}, {"DESCR", "COMPRA DE MERCADORIAS"}},
                 {{"CODHIS", "8"}, {"DESCR", "VENDA DE MERCADORIAS À VISTA"}},
                 {{"CODHIS", "9"}, {"DESCR", "PAGAMENTO DE ALUGUEL"}},
                 {{"CODHIS", "10"}, {"DESCR", "TRANSFERÊNCIA ENTRE CONTAS"}},
             });

  // Five levels, 1.1.1.01.001, stored without the dots.
  writeTable(root / "PLCONTAS.DBF", PLCDOS::kDecl,
             {
                 {{"CODCTA", "1"}, {"DESCR", "ATIVO"}, {"TIPO", "S"}},
                 {{"CODCTA", "11"}, {"DESCR", "ATIVO CIRCULANTE"}, {"TIPO", "S"}},
                 {{"CODCTA", "111"}, {"DESCR", "DISPONÍVEL"}, {"TIPO", "S"}},
                 {{"CODCTA", "11101"}, {"DESCR", "CAIXA"}, {"TIPO", "S"}},
                 {{"CODCTA", "11101001"}, {"CODRED", "1"}, {"DESCR", "CAIXA GERAL"}, {"TIPO", "A"}},
                 {{"CODCTA", "11102"}, {"DESCR", "BANCOS CONTA MOVIMENTO"}, {"TIPO", "S"}},
                 {{"CODCTA", "11102001"}, {"CODRED", "2"}, {"DESCR", "BANCO DO BRASIL S/A"}, {"TIPO", "A"}},
                 {{"CODCTA", "11102002"}, {"CODRED", "3"}, {"DESCR", "CAIXA ECONÔMICA FEDERAL"}, {"TIPO", "A"}},
                 {{"CODCTA", "112"}, {"DESCR", "CRÉDITOS"}, {"TIPO", "S"}},
                 {{"CODCTA", "11201"}, {"DESCR", "DUPLICATAS A RECEBER"}, {"TIPO", "S"}},
                 {{"CODCTA", "11201001"}, {"CODRED", "10"}, {"DESCR", "CLIENTES DIVERSOS"}, {"TIPO", "A"}},
                 {{"CODCTA", "2"}, {"DESCR", "PASSIVO"}, {"TIPO", "S"}},
                 {{"CODCTA", "21"}, {"DESCR", "PASSIVO CIRCULANTE"}, {"TIPO", "S"}},
                 {{"CODCTA", "21101"}, {"DESCR", "FORNECEDORES"}, {"TIPO", "S"}},
                 {{"CODCTA", "21101001"}, {"CODRED", "20"}, {"DESCR", "FORNECEDORES NACIONAIS"}, {"TIPO", "A"}},
                 {{"CODCTA", "31101001"}, {"CODRED", "30"}, {"DESCR", "VENDAS DE MERCADORIAS"}, {"TIPO", "A"}},
                 {{"CODCTA", "41101001"}, {"CODRED", "40"}, {"DESCR", "SALÁRIOS E ORDENADOS"}, {"TIPO", "A"}},
                 {{"CODCTA", "41101002"}, {"CODRED", "41"}, {"DESCR", "ALUGUÉIS"}, {"TIPO", "A"}},
             });

  // The accounts named on both sides are rows of the chart above with TIPO "A", the ones that also
  // have a CODRED; none of the "S" rows is used in an entry.
  writeTable(root / "LANPAD.DBF", LANDOS::kDecl,
             {
                 {{"CODLP", "1"}, {"CTADEB", "21101001"}, {"CTACRE", "11102001"}, {"CODHIS", "1"}},
                 {{"CODLP", "2"}, {"CTADEB", "11102001"}, {"CTACRE", "11201001"}, {"CODHIS", "2"}},
                 {{"CODLP", "3"}, {"CTADEB", "41101001"}, {"CTACRE", "11101001"}, {"CODHIS", "5"}},
                 {{"CODLP", "4"}, {"CTADEB", "41101002"}, {"CTACRE", "11102002"}, {"CODHIS", "9"}},
             });

  // Present but empty, as the DOS system keeps it in the root.
  writeTable(root / "DIARIO.DBF", DIADOS::kDecl, {});
}

// Company 3 keeps its own chart of accounts (plan type "I").
void writeOwnChart(const fs::path& dir) {
  // The digits split 1, 1, 1, 2 and 3, so 11101002 is 1.1.1.01.002 and sits under 11101. That
  // account is found in this chart and not in the root's, while 11101001 is in both with different
  // descriptions and CODRED. The accounts starting with 113, 2, 3 and 4 have no rows for their
  // upper levels here.
  writeTable(dir / "PLCONTAS.DBF", PLCDOS::kDecl,
             {
                 {{"CODCTA", "1"}, {"DESCR", "ATIVO"}, {"TIPO", "S"}},
                 {{"CODCTA", "11"}, {"DESCR", "CIRCULANTE"}, {"TIPO", "S"}},
                 {{"CODCTA", "111"}, {"DESCR", "DISPONIBILIDADES"}, {"TIPO", "S"}},
                 {{"CODCTA", "11101"}, {"DESCR", "CAIXA E EQUIVALENTES"}, {"TIPO", "S"}},
                 {{"CODCTA", "11101001"}, {"CODRED", "101"}, {"DESCR", "CAIXA DA LOJA"}, {"TIPO", "A"}},
                 {{"CODCTA", "11101002"}, {"CODRED", "102"}, {"DESCR", "BANCO ITAÚ S/A"}, {"TIPO", "A"}},
                 {{"CODCTA", "11301001"}, {"CODRED", "130"}, {"DESCR", "ESTOQUE DE AÇÚCAR CRISTAL"}, {"TIPO", "A"}},
                 {{"CODCTA", "21101001"}, {"CODRED", "201"}, {"DESCR", "USINA SÃO MARTINHO S/A"}, {"TIPO", "A"}},
                 {{"CODCTA", "31101001"}, {"CODRED", "301"}, {"DESCR", "VENDAS NO ATACADO"}, {"TIPO", "A"}},
                 {{"CODCTA", "41101001"}, {"CODRED", "401"}, {"DESCR", "FRETES E CARRETOS"}, {"TIPO", "A"}},
             });
  // The codes 10 to 12 do not overlap the root's 1 to 4. The accounts are those of the chart just
  // written, but CODHIS still refers to the root's HISTOR.
  writeTable(dir / "LANPAD.DBF", LANDOS::kDecl,
             {
                 {{"CODLP", "10"}, {"CTADEB", "11301001"}, {"CTACRE", "21101001"}, {"CODHIS", "7"}},
                 {{"CODLP", "11"}, {"CTADEB", "11101001"}, {"CTACRE", "31101001"}, {"CODHIS", "8"}},
                 {{"CODLP", "12"}, {"CTADEB", "41101001"}, {"CTACRE", "11101002"}, {"CODHIS", "1"}},
             });
}

// One journal entry: date, debit, credit, history, document, complement, amount, lot.
Row entry(std::string_view date, std::string_view debit, std::string_view credit, std::string_view history,
          std::string_view document, std::string_view complement, std::string_view amount, std::string_view lot) {
  // The row holds views, not copies, so the arguments must outlive it; the callers pass literals,
  // which do. An empty argument still makes an entry in the map, and record() then writes that
  // column as blanks, just as for a column not named.
  return {{"DTALAN", date}, {"CTADEB", debit},      {"CTACRE", credit}, {"CODHIS", history},
          {"DOCUM", document}, {"COMPLE", complement}, {"VALOR", amount}, {"LOTE", lot}};
}

// Writes one journal for each company and year, as EMP, the code padded to five digits, then the
// year: company 12 in 2006 goes to EMP00012/2006/DIARIO.DBF. Years without entries get no
// directory, such as 2008 for company 3. Each account must come from the chart of its company: the
// own one for company 3, the root's for 1, 2 and 12.
void writeJournals(const fs::path& root) {
  const fs::path emp3 = root / "EMP00003";
  // Amounts are typed with a point and two decimals. The last one, 0.29, has no exact binary form:
  // multiplied by 100 as a double it falls just short of 29, so a reader that cut off the fraction
  // would get 28 cents.
  writeTable(emp3 / "2010" / "DIARIO.DBF", DIADOS::kDecl,
             {
                 entry("20100104", "11301001", "21101001", "7", "NF 4512", "COMPRA DE 200 SACAS DE AÇÚCAR CRISTAL", "18500.00", "7"),
                 entry("20100104", "41101001", "11101002", "1", "CTE 881", "FRETE DA COMPRA NF 4512", "950.00", "0"),
                 entry("20100115", "11101001", "31101001", "8", "NFV 1020", "VENDA À VISTA - PADARIA SÃO JORGE", "1234.56", "0"),
                 entry("20100129", "11101002", "11101001", "3", "", "DEPÓSITO DO CAIXA", "5000.00", "9"),
                 entry("20100130", "41101001", "11101002", "6", "", "TARIFA DE MANUTENÇÃO DE CONTA", "0.29", "0"),
             });
  // The first row credits 7300.00 to 21101001 and the third debits the same amount, so that
  // account moves in the year and still ends it at zero.
  writeTable(emp3 / "2009" / "DIARIO.DBF", DIADOS::kDecl,
             {
                 entry("20091201", "11301001", "21101001", "7", "NF 3990", "COMPRA DE AÇÚCAR REFINADO", "7300.00", "3"),
                 entry("20091215", "11101001", "31101001", "8", "NFV 0988", "VENDAS DA QUINZENA", "9120.40", "0"),
                 entry("20091231", "21101001", "11101002", "1", "DUP 3990/1", "PAGAMENTO DUPLICATA USINA SÃO MARTINHO", "7300.00", "4"),
             });
  // The second row has no date, so its DTALAN is stored as blanks and only the directory ties it
  // to 2007.
  writeTable(emp3 / "2007" / "DIARIO.DBF", DIADOS::kDecl,
             {
                 entry("20070302", "11101002", "11101001", "3", "", "ABERTURA DA CONTA NO BANCO ITAÚ", "1000.00", "1"),
                 entry("", "41101001", "11101001", "4", "", "LANÇAMENTO SEM DATA NO SISTEMA ANTIGO", "12.00", "0"),
             });
  // Outside the years the run reads: ignored.
  writeTable(emp3 / "2011" / "DIARIO.DBF", DIADOS::kDecl,
             {entry("20110110", "11101001", "31101001", "8", "NFV 2001", "VENDA DE JANEIRO DE 2011", "300.00", "1")});

  const fs::path emp1 = root / "EMP00001";
  // The first two rows have the accounts and histories of the root's LANPAD codes 3 and 4, but
  // carry no CODLP: a journal row names its accounts itself.
  writeTable(emp1 / "2008" / "DIARIO.DBF", DIADOS::kDecl,
             {
                 entry("20080305", "41101001", "11101001", "5", "FOLHA 02/08", "SALÁRIOS DE FEVEREIRO", "2350.00", "2"),
                 entry("20080310", "41101002", "11102002", "9", "REC 03/08", "ALUGUEL DA LOJA - MARÇO", "800.00", "0"),
                 entry("20080331", "11101001", "31101001", "8", "", "VENDAS DO MÊS DE MARÇO", "12873.15", "0"),
             });
  writeTable(emp1 / "2005" / "DIARIO.DBF", DIADOS::kDecl,
             {
                 entry("20050701", "11101001", "31101001", "8", "", "VENDAS DE PÃES E DOCES", "4210.00", "5"),
                 entry("20050705", "21101001", "11101001", "1", "NF 778", "FARINHA DE TRIGO - MOINHO ANACONDA", "1580.75", "0"),
             });
  // The date equals this company's DINIAT in EMPRESAS, 20000110, and is the earliest in the
  // journals.
  writeTable(emp1 / "2000" / "DIARIO.DBF", DIADOS::kDecl,
             {entry("20000110", "11101001", "11102001", "4", "", "FUNDO DE TROCO INICIAL", "300.00", "1")});

  const fs::path emp12 = root / "EMP00012";
  // The first two rows cancel out on 11201001, 45000.00 debited and then credited. On 11102001
  // these rows alone leave 45000.00 less 128400.00, that is 83400.00 on the credit side.
  writeTable(emp12 / "2006" / "DIARIO.DBF", DIADOS::kDecl,
             {
                 entry("20060601", "11201001", "31101001", "8", "NF 15001", "VENDA DE 500 PARES DE CALÇADOS", "45000.00", "12"),
                 entry("20060620", "11102001", "11201001", "2", "DUP 15001", "RECEBIMENTO DA DUPLICATA 15001", "45000.00", "0"),
                 entry("20060630", "41101001", "11102001", "5", "FOLHA 06/06", "FOLHA DE PAGAMENTO DE JUNHO", "128400.00", "13"),
             });
  writeTable(emp12 / "2004" / "DIARIO.DBF", DIADOS::kDecl,
             {entry("20041130", "21101001", "11102001", "1", "NF 9002", "COURO BOVINO - CURTUME SÃO JOSÉ", "62000.00", "8")});

  const fs::path emp2 = root / "EMP00002";
  // Cash, 11101001, takes in 675.50 and pays out 2340.00, so from these rows alone it ends 1664.50
  // on the credit side.
  writeTable(emp2 / "2003" / "DIARIO.DBF", DIADOS::kDecl,
             {
                 entry("20030902", "11101001", "31101001", "8", "NF 301", "VENDA DE PEÇAS - OFICINA DO ZÉ", "675.50", "1"),
                 entry("20030915", "21101001", "11101001", "7", "NF 12", "COMPRA DE PEÇAS DE REPOSIÇÃO", "2340.00", "0"),
             });
}

}  // namespace

// Checks the argument count before anything touches the disk and returns 2 when it is wrong. Later
// failures end the program with status 1 from inside the helpers, and the tables written up to
// then stay.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Uso: make_sample DIR\nGrava em DIR o diretório de exemplo do sistema DOS.\n");
    return 2;
  }
  const fs::path root = argv[1];
  // No step reads what another wrote, so each could run alone. Nothing is deleted either: a table
  // dropped from this source stays in the directory until it is removed by hand.
  writeRoot(root);
  writeOwnChart(root / "EMP00003");
  writeJournals(root);
  return 0;
}
