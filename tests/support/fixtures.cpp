/*
 * Gives tests throwaway directories, legacy table files made from rows, Portuguese sample texts in
 * a chosen code page, and extreme survey answers. Table data runs from writeTable through
 * tableImage, which pads each row into a fixed-width record, to writeFile. writePortugueseTree
 * sits on top and converts its texts with encodeIn before cutting them to column widths. TempDir
 * owns its directory, so a tree written below it lasts only as long as the object.
 */
#include "tests/support/fixtures.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "legacy/paths.h"

namespace fixtures {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("ctbgen-test-" + std::to_string(rd()));
    // False means the name is already taken, so another number is tried; other failures throw at
    // once. An existing directory is never adopted, which matters because the destructor deletes
    // everything below path_.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only files and directories behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // This comes before increment, which is what opens a directory: one without read permission
    // gets it just before the walk goes down into it. Errors go to ec, as a destructor must not
    // throw.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::root() const {
  std::string s = path_.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string tableImage(const legacy::TableDecl& decl, const std::vector<Row>& rows) {
  std::vector<std::string> records;
  for (const Row& row : rows) {
    std::string record;
    for (std::size_t i = 0; i < decl.columnCount; ++i) {
      const legacy::ColumnDecl& c = decl.columns[i];
      std::string value;
      if (auto it = row.find(std::string(c.name)); it != row.end()) value = it->second;
      const std::size_t width = static_cast<std::size_t>(c.width);
      // Too long a value keeps its left end, numbers included: "1234567" in a width of 5 becomes
      // "12345". The cut also keeps the unsigned width - value.size() below from wrapping round.
      if (value.size() > width) value.resize(width);
      if (c.kind == legacy::ColumnKind::Text) {
        record += value + std::string(width - value.size(), ' ');
      } else {
        record += std::string(width - value.size(), ' ') + value;
      }
    }
    records.push_back(std::move(record));
  }
  return legacy::DbfFile::image(decl.dbfColumns(), records);
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one test covers opening as well.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeTable(const std::filesystem::path& file, const legacy::TableDecl& decl, const std::vector<Row>& rows) {
  writeFile(file, tableImage(decl, rows));
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> treeContents(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    // The path is made relative by its text alone, and the map sorts by it, so two snapshots
    // compare equal whatever order the directory is read in.
    files[e.path().lexically_relative(root).generic_string()] = e.is_regular_file() ? readFile(e.path()) : "<dir>";
  }
  return files;
}

std::string encodeIn(legacy::Codepage cp, std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t u = b;
    std::size_t n = 1;
    if (b >= 0xE0) {
      u = b & 0x0F, n = 3;
    } else if (b >= 0xC0) {
      u = b & 0x1F, n = 2;
    }
    // Each following byte adds six bits: for ç, stored as C3 A7, u starts at 3 and becomes 3 << 6
    // | 0x27 = 0xE7.
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) u = u << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    if (u < 0x80) {
      out += static_cast<char>(u);
      continue;
    }
    int found = -1;
    // The page is searched backwards, from byte to character, and the lowest match wins; in cp850
    // ç is found at 0x87.
    for (int c = 0x80; c < 0x100 && found < 0; ++c) {
      if (legacy::toUnicode(cp, static_cast<unsigned char>(c)) == u) found = c;
    }
    if (found < 0) throw std::runtime_error("a character of '" + std::string(utf8) + "' is not in " + std::string(legacy::codepageName(cp)));
    out += static_cast<char>(found);
  }
  return out;
}

const std::vector<std::string_view> kCommonPortuguese = {
    "PAGAMENTO DE SERVIÇOS", "Depósito bancário", "Transferência entre contas", "Juros sobre capital próprio",
    "Máquinas e equipamentos", "Receita de serviços prestados", "Previdência social", "Crédito de ICMS",
    "Férias a pagar", "AÇOUGUE CENTRAL", "Comércio de peças", "Título descontado", "Tarifa bancária",
};
// Order counts: these follow the 13 common texts, so writePortugueseTree reaches them from index
// 13 on, where its register takes a company name, an address and towns.
const std::vector<std::string_view> kTildePortuguese = {
    "PADARIA PÃO DE AÇÚCAR LTDA", "SÃO PAULO", "CONSTRUÇÕES JOÃO", "Devolução de mercadorias", "Ações em tesouraria",
    "GOIÂNIA", "Obrigações trabalhistas", "IMÓVEIS", "Depreciação acumulada", "Licitações", "EDIFÍCIO ÔMEGA",
    "ÚNICA", "ÊXITO", "À VISTA", "Sebastião", "Conceição", "Ônibus",
};

void writePortugueseTree(const std::filesystem::path& root, legacy::Codepage cp) {
  std::vector<std::string> texts;
  for (std::string_view t : kCommonPortuguese) texts.push_back(encodeIn(cp, t));
  if (cp != legacy::Codepage::Cp437) {
    for (std::string_view t : kTildePortuguese) texts.push_back(encodeIn(cp, t));
  }
  // The index wraps round, so any i is valid: text(13, 40) is the PADARIA name among all 30 texts,
  // but the first text again among cp437's 13. Each character is one byte by now, so the cut
  // splits none.
  const auto text = [&](std::size_t i, std::size_t width) { return texts[i % texts.size()].substr(0, width); };
  writeTable(root / "EMPRESAS.DBF", legacy::EMPDOS::kDecl,
             {{{"CODEMP", "1"}, {"RAZAO", text(13, 40)}, {"CIDAD", text(14, 20)}, {"ENDER", text(15, 40)}, {"PLANO", "I"}},
              {{"CODEMP", "2"}, {"RAZAO", text(9, 40)}, {"CIDAD", text(18, 20)}, {"PLANO", "G"}}});
  std::vector<Row> histories, accounts, journal;
  // Every text gets a row in each of the three tables, shifted by 3 in the chart and by 5 in the
  // journal. The journal's accounts 11101 and 11102 are the chart rows for i = 1 and 2, and its
  // history 1 is the row for i = 0.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    histories.push_back({{"CODHIS", std::to_string(i + 1)}, {"DESCR", text(i, 30)}});
    accounts.push_back({{"CODCTA", std::to_string(11100 + i)}, {"CODRED", std::to_string(i + 1)}, {"DESCR", text(i + 3, 40)}});
    journal.push_back({{"DTALAN", "20090315"}, {"CTADEB", "11101"}, {"CTACRE", "11102"}, {"CODHIS", "1"},
                       {"COMPLE", text(i + 5, 180)}, {"VALOR", "10.00"}, {"LOTE", "1"}});
  }
  writeTable(root / "HISTOR.DBF", legacy::HISDOS::kDecl, histories);
  writeTable(root / "PLCONTAS.DBF", legacy::PLCDOS::kDecl, accounts);
  writeTable(root / "EMP00001" / "PLCONTAS.DBF", legacy::PLCDOS::kDecl, accounts);
  writeTable(root / "EMP00001" / "2009" / "DIARIO.DBF", legacy::DIADOS::kDecl, journal);
}

std::vector<legacy::CodepageGuess> widestCodepageGuesses() {
  using legacy::Certainty;
  using legacy::Codepage;
  constexpr std::size_t kWords = 999999;  // distinct words: a whole tree of texts has fewer
  std::vector<legacy::CodepageGuess> out;
  legacy::CodepageGuess base;
  base.upperBytes = 1;
  base.evidence = kWords;
  base.against = kWords;
  legacy::CodepageGuess plain;  // no byte above 127
  plain.upperBytes = 0;
  out.push_back(plain);
  legacy::CodepageGuess foreign = base;
  foreign.latin = false;
  out.push_back(foreign);
  legacy::CodepageGuess split = base;  // unsure, words on both sides
  out.push_back(split);
  legacy::CodepageGuess few = base;
  few.evidence = legacy::kEvidenceFloor - 1;
  out.push_back(few);
  for (Codepage page : legacy::kCandidates) {
    for (Certainty c : {Certainty::Low, Certainty::Medium, Certainty::High}) {
      legacy::CodepageGuess g = base;
      g.page = page;
      g.certainty = c;
      out.push_back(g);
    }
  }
  // Tables apart: the tables of the root and, in each other page, the journals of a thousand
  // companies.
  const std::string sep(1, legacy::kPathSeparator);
  const std::string root = "CONTABILIDADE" + sep;
  constexpr int kCompanies = 999;
  constexpr std::size_t kTableWords = 99;  // some 100,000 for all the tables of a page
  const std::vector<std::vector<Codepage>> mixes = {
      {Codepage::None}, {Codepage::Cp860}, {Codepage::None, Codepage::Cp860}, {Codepage::Cp437, Codepage::None},
      {Codepage::None, Codepage::Cp860, Codepage::Cp437}};
  // The answer's own page is 850 and no mix contains it, so every table listed differs from it.
  // With three pages the list holds 3 + 3 * 999 = 3000 tables.
  for (const std::vector<Codepage>& pages : mixes) {
    legacy::CodepageGuess g = base;
    g.page = Codepage::Cp850;
    g.certainty = Certainty::Medium;
    for (const legacy::TableDecl* decl : {&legacy::EMPDOS::kDecl, &legacy::HISDOS::kDecl, &legacy::PLCDOS::kDecl}) {
      g.tables.push_back({root + std::string(decl->fileName), "", pages.front(), Certainty::High, kTableWords});
    }
    int company = 0;
    for (Codepage page : pages) {
      for (int i = 0; i < kCompanies; ++i, ++company) {
        // Adding 100000 and dropping the first digit pads with zeros: company 7 gives "100007",
        // then "EMP00007". The counter runs on across pages, so no company is listed twice.
        const std::string place = "EMP" + std::to_string(100000 + company).substr(1);
        g.tables.push_back({root + place + sep + "2009" + sep + "DIARIO.DBF", place, page, Certainty::High, kTableWords});
      }
    }
    out.push_back(g);
  }
  return out;
}

// The ends differ from the default fill, so a line cut or shifted at either end shows it.
std::string sampleLine(char fill) {
  std::string s(1200, fill);
  s.front() = '0';
  s.back() = '9';
  return s;
}

}  // namespace fixtures
