/*
 * Writes dBase tables from table declarations and fills a whole directory tree with made-up
 * accounting data drawn from a seeded generator. A table goes through one DbfWriter: begin opens a
 * blank record in the buffer, the setters fill columns, end accepts it, and finish writes the end
 * mark and puts the true record count into the header. The tree is built from the general tables
 * to the company register and then the journals, because later tables use the accounts, history
 * codes and companies chosen earlier. One generator and one lot counter run through all of it,
 * while a summary collects file sizes and the number of lines expected from the tree.
 */
#include "bench/legacy_tree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <system_error>

namespace bench {

namespace {

// The header's date of last update. Fixed, so that a seed gives the same bytes on any day.
constexpr unsigned char kUpdateYear = 110;  // 2010, counted from 1900
constexpr unsigned char kUpdateMonth = 12;
constexpr unsigned char kUpdateDay = 31;

// 8 MiB, the fill level at which begin empties the buffer, so the file is written in few large
// calls.
constexpr std::size_t kBlock = std::size_t{8} << 20;

// Low byte first, as the dBase header stores its numbers whatever the machine: 321 (0x0141)
// becomes 41 01. Bits above the sixteenth are dropped.
void put16(char* p, unsigned v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Starts at 1 for the deletion flag that precedes the columns in each dBase record. The offsets in
// the DbfWriter constructor start at 1 for the same reason and must stay in step.
int recordLengthOf(const std::vector<legacy::DbfColumn>& columns) {
  int n = 1;
  for (const auto& c : columns) n += c.width;
  return n;
}

}  // namespace

std::string dbfHeader(const std::vector<legacy::DbfColumn>& columns, std::uint32_t records) {
  // A 32-byte preamble, 32 bytes per column and one terminator: three columns give 129. The first
  // record begins at exactly this offset.
  const std::size_t headerLength = 32 + 32 * columns.size() + 1;
  // The zero fill matters: it pads the column names and leaves the bytes not set below at zero.
  std::string h(headerLength, '\0');
  h[0] = 0x03;
  h[1] = static_cast<char>(kUpdateYear);
  h[2] = static_cast<char>(kUpdateMonth);
  h[3] = static_cast<char>(kUpdateDay);
  put32(&h[4], records);
  put16(&h[8], static_cast<unsigned>(headerLength));
  put16(&h[10], static_cast<unsigned>(recordLengthOf(columns)));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    char* d = &h[32 + 32 * i];
    const auto& c = columns[i];
    // At most 10 characters of the 11-byte name field are copied, so at least one zero always ends
    // the name.
    std::memcpy(d, c.name.data(), std::min<std::size_t>(c.name.size(), 10));
    d[11] = c.type;
    d[16] = static_cast<char>(c.width);
    d[17] = static_cast<char>(c.decimals);
  }
  h[headerLength - 1] = 0x0D;
  return h;
}

// Opening truncates a file already there, and the directory must exist. The header goes into the
// buffer, not yet to disk, with a count of 0 because the number of records is known only at
// finish.
DbfWriter::DbfWriter(const std::filesystem::path& file, const legacy::TableDecl& decl)
    : path_(file), columns_(decl.dbfColumns()) {
  recordLength_ = recordLengthOf(columns_);
  int offset = 1;
  for (const auto& c : columns_) {
    offsets_.push_back(offset);
    offset += c.width;
  }
  file_ = std::fopen(file.string().c_str(), "wb");
  if (file_ == nullptr) throw std::system_error(errno, std::generic_category(), "cannot create " + file.string());
  std::setvbuf(file_, nullptr, _IONBF, 0);  // we hand it whole blocks
  // Room for a block and one more record, plus slack. Since begin flushes before a record would
  // pass kBlock, the slack takes what comes after: with exactly kBlock bytes used, finish still
  // has a place for its end mark.
  buffer_.resize(kBlock + static_cast<std::size_t>(recordLength_) + 64 * 32 + 64);
  const std::string header = dbfHeader(columns_, 0);
  std::memcpy(buffer_.data(), header.data(), header.size());
  used_ = header.size();
}

// For a writer abandoned before finish, as when an exception passes: the file is closed, but
// buffered records are lost and no end mark or count is written. Call finish to get a complete
// table.
DbfWriter::~DbfWriter() {
  if (!finished_ && file_ != nullptr) std::fclose(file_);
}

void DbfWriter::flush() {
  if (used_ == 0) return;
  // A short write counts as failure. bytes_ grows and the buffer is emptied only after the whole
  // content went out.
  if (std::fwrite(buffer_.data(), 1, used_, file_) != used_)
    throw std::system_error(errno, std::generic_category(), "cannot write " + path_.string());
  bytes_ += used_;
  used_ = 0;
}

// The space for the record is not claimed until end, so a second begin without end starts the same
// record over. record_ points into the buffer and is good only until the next begin or finish.
void DbfWriter::begin() {
  if (used_ + static_cast<std::size_t>(recordLength_) > kBlock) flush();
  record_ = buffer_.data() + used_;
  // Blanks give every column its empty value and also set the deletion flag to a space, which
  // marks the record as live. Columns the caller skips need no further work.
  std::memset(record_, ' ', static_cast<std::size_t>(recordLength_));
}

// Left-aligned and cut at the column width. A shorter text relies on the blanks from begin, so
// setting a column twice can leave the tail of the first text behind.
void DbfWriter::setText(int column, std::string_view text) {
  const auto width = static_cast<std::size_t>(columns_[column].width);
  std::memcpy(record_ + offsets_[column], text.data(), std::min(width, text.size()));
}

// The value comes multiplied by ten to the number of decimals. With two decimals, 123456 is stored
// as 1234.56 and 5 as 0.05, right-aligned with blanks before it.
void DbfWriter::setNumber(int column, std::int64_t scaled) {
  const auto& c = columns_[column];
  char digits[32];
  int n = 0;
  const bool negative = scaled < 0;
  // The sign is removed in unsigned arithmetic because the most negative 64-bit value has no
  // positive counterpart; negating it as signed would overflow.
  std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  // Digits from the right, the point after `decimals` of them, at least one digit before it.
  for (int i = 0; i < c.decimals; ++i) {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  if (c.decimals > 0) digits[n++] = '.';
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) digits[n++] = '-';
  if (n > c.width) {
    // Too wide for the column: dBase writes asterisks.
    std::memset(record_ + offsets_[column], '*', static_cast<std::size_t>(c.width));
    return;
  }
  // The digits were collected last one first, so filling the column from its right edge backwards
  // restores their order.
  char* out = record_ + offsets_[column] + c.width;
  for (int i = 0; i < n; ++i) *--out = digits[i];
}

// Eight digits, year, month, day, with leading zeros: 2009, 3, 7 becomes 20090307. The parts are
// not checked against the calendar; an empty date is made by not calling this.
void DbfWriter::setDate(int column, int year, int month, int day) {
  char* out = record_ + offsets_[column];
  const int parts[3][2] = {{year, 4}, {month, 2}, {day, 2}};
  for (const auto& [value, width] : parts) {
    int v = value;
    for (int i = width - 1; i >= 0; --i) {
      out[i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    out += width;
  }
}

void DbfWriter::end() {
  used_ += static_cast<std::size_t>(recordLength_);
  ++count_;
}

// The end mark must be buffered and flushed before the seek, or buffered records would land over
// the header. The returned size covers header, records and end mark; the four count bytes only
// replace ones already counted. An empty table gives header length plus 1.
std::uint64_t DbfWriter::finish() {
  buffer_[used_++] = 0x1A;
  flush();
  char count[4];
  put32(count, count_);
  // Offset 4 is where dbfHeader put the record count.
  if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(count, 1, 4, file_) != 4)
    throw std::system_error(errno, std::generic_category(), "cannot write " + path_.string());
  if (std::fclose(file_) != 0) throw std::system_error(errno, std::generic_category(), "cannot close " + path_.string());
  file_ = nullptr;
  finished_ = true;
  return bytes_;
}

// ---------------------------------------------------------------------------------------------
// Content. Words and names of the kind a small Brazilian accounting office keeps; the texts carry
// a few DOS code page 850 bytes (c cedilla, a tilde) as the legacy program stored them.

namespace {

// The 28 texts times 5 give the 140 history codes used in the tree. sampleJournalRow has 140
// written out, so a change in the length of this list must be carried there.
constexpr std::array kHistoryTexts{
    "PAGTO DUPLICATA", "RECEBIMENTO DE CLIENTE", "DEPOSITO BANCARIO", "SAQUE EM DINHEIRO",
    "COMPRA DE MERCADORIAS", "VENDA A VISTA", "VENDA A PRAZO", "PAGTO DE SALARIOS",
    "RECOLHIMENTO INSS", "RECOLHIMENTO FGTS", "PAGTO ICMS", "PAGTO ISS", "TARIFA BANCARIA",
    "JUROS PAGOS", "JUROS RECEBIDOS", "ALUGUEL DO M\xD2S", "ENERGIA ELETRICA", "TELEFONE",
    "AGUA E ESGOTO", "HONORARIOS CONTABEIS", "PRO-LABORE", "TRANSFER\xD2NCIA ENTRE CONTAS",
    "APLICA\x80\xC7O FINANCEIRA", "RESGATE DE APLICA\x80\xC7O", "DEVOLU\x80\xC7O DE VENDAS",
    "FRETE SOBRE COMPRAS", "MATERIAL DE ESCRIT\xE0RIO", "DEPRECIA\x80\xC7O DO PER\xD6ODO",
};

// Some literals are split after a byte escape because a hex escape takes in every hex digit that
// follows: the E of the next letters would otherwise become part of the number.
constexpr std::array kAccountWords{
    "ATIVO", "CIRCULANTE", "DISPONIVEL", "CAIXA", "BANCOS", "CONTA MOVIMENTO", "CLIENTES",
    "ESTOQUES", "MERCADORIAS", "IMPOSTOS A RECUPERAR", "IMOBILIZADO", "VEICULOS", "MOVEIS",
    "PASSIVO", "FORNECEDORES", "OBRIGA\x80\xE5" "ES TRABALHISTAS", "SALARIOS A PAGAR", "EMPRESTIMOS",
    "PATRIMONIO LIQUIDO", "CAPITAL SOCIAL", "LUCROS ACUMULADOS", "RECEITAS", "VENDAS",
    "DESPESAS", "ADMINISTRATIVAS", "FINANCEIRAS", "TRIBUTARIAS", "CUSTOS",
};

constexpr std::array kCompanyWords{
    "COMERCIO", "INDUSTRIA", "DISTRIBUIDORA", "TRANSPORTES", "CONSTRUTORA", "PADARIA",
    "AUTO PE\x80" "AS", "FARMACIA", "MERCEARIA", "CONFEC\x80\xE5" "ES", "SERVI\x80OS", "PAPELARIA",
    "SANTA RITA", "SAO JORGE", "BOA VISTA", "NOVA ERA", "PRIMAVERA", "DOIS IRMAOS", "CENTRAL",
};

constexpr std::array kPeople{
    "JOSE DA SILVA", "MARIA APARECIDA SOUZA", "ANTONIO CARLOS PEREIRA", "ANA PAULA LIMA",
    "JOAO BATISTA COSTA", "FRANCISCO DE ASSIS ROCHA", "LUIZ FERNANDO ALVES", "SANDRA REGINA DIAS",
};

constexpr std::array kPositions{"SOCIO GERENTE", "DIRETOR", "PROPRIETARIO", "ADMINISTRADOR", "TITULAR"};

constexpr std::array kCities{
    "SAO PAULO", "CAMPINAS", "BELO HORIZONTE", "CURITIBA", "LONDRINA", "GOIANIA", "RIBEIRAO PRETO",
    "UBERLANDIA", "JOINVILLE", "SOROCABA",
};
// Runs parallel to kCities: the same index gives the state of a city, so both lists must keep
// their length and order. One entry is in lower case.
constexpr std::array kStates{"SP", "SP", "MG", "PR", "PR", "GO", "sp", "MG", "SC", "SP"};

constexpr std::array kDistricts{"CENTRO", "VILA NOVA", "JARDIM AMERICA", "BOM RETIRO", "SANTA CRUZ", "INDUSTRIAL"};

constexpr std::array kComplementWords{
    "REF.", "NF", "DUPL.", "PARC.", "CONF.", "EXTRATO", "CHEQUE", "NR", "FORNECEDOR", "CLIENTE",
    "MES", "COMPETENCIA", "CONTRATO", "PEDIDO", "SERVI\x80OS", "PRESTADOS", "ENTREGUE", "LOJA", "FILIAL",
    "MATRIZ", "JUROS", "MULTA", "DESCONTO", "OBTIDO", "CONCEDIDO", "ACORDO", "BOLETO", "VENCTO",
};

template <std::size_t N>
const char* pick(Rng& rng, const std::array<const char*, N>& words) {
  return words[rng.below(N)];
}

// Kept as text so that leading zeros survive. It uses one draw per digit.
std::string digitsText(Rng& rng, int n) {
  std::string s(static_cast<std::size_t>(n), '0');
  for (char& c : s) c = static_cast<char>('0' + rng.below(10));
  return s;
}

// Pads but never cuts: 7 becomes 00007, while 123456 keeps its six digits. It serves for codes in
// the tables and for the company directory names.
std::string fiveDigits(long v) {
  char b[16];
  std::snprintf(b, sizeof b, "%05ld", v);
  return b;
}

// A free text of up to `width` characters: words and numbers, as the operators typed them.
std::string complement(Rng& rng, std::size_t width) {
  std::string s;
  // A length from 12 to width. The width must be at least 12, since the subtraction is unsigned
  // and would wrap below that.
  const std::size_t target = 12 + rng.below(width - 12 + 1);
  while (s.size() < target) {
    if (!s.empty()) s += ' ';
    if (rng.chance(25)) {
      s += std::to_string(rng.below(100000));
    } else {
      s += pick(rng, kComplementWords);
    }
  }
  // The last word may run past the target, and with a target near the width also past the column.
  if (s.size() > width) s.resize(width);
  return s;
}

// One chart of accounts: codes of the five levels (1, 2, 3, 5 and 8 characters), synthetic
// accounts without reduced code, analytic ones with it.
struct Account {
  // Each code begins with its parent's code: 1, 11, 111, 11101, 11101001.
  std::string code;
  bool analytic;
};

// Parents come before their children and codes ascend. groups limits the fourth level and must be
// at least 1, and at most 99 to keep its two digits. Even the smallest chart has 4 x 1 x 1 x 1 x 2
// = 8 analytic accounts, so callers can draw one without testing for an empty list.
std::vector<Account> makeChart(Rng& rng, int groups) {
  std::vector<Account> chart;
  for (int g1 = 1; g1 <= 4; ++g1) {
    chart.push_back({std::to_string(g1), false});
    const int n2 = 1 + static_cast<int>(rng.below(3));
    for (int g2 = 1; g2 <= n2; ++g2) {
      const std::string c2 = std::to_string(g1) + std::to_string(g2);
      chart.push_back({c2, false});
      const int n3 = 1 + static_cast<int>(rng.below(3));
      for (int g3 = 1; g3 <= n3; ++g3) {
        const std::string c3 = c2 + std::to_string(g3);
        chart.push_back({c3, false});
        const int n4 = 1 + static_cast<int>(rng.below(static_cast<std::uint64_t>(groups)));
        for (int g4 = 1; g4 <= n4; ++g4) {
          char c4[8];
          std::snprintf(c4, sizeof c4, "%02d", g4);
          chart.push_back({c3 + c4, false});
          const int n5 = 2 + static_cast<int>(rng.below(6));
          for (int g5 = 1; g5 <= n5; ++g5) {
            char c5[8];
            std::snprintf(c5, sizeof c5, "%03d", g5);
            chart.push_back({c3 + c4 + c5, true});
          }
        }
      }
    }
  }
  return chart;
}

// reduced is the last number handed out and is advanced for the caller, so a chart that starts
// from 0 numbers its analytic accounts 00001, 00002 and so on. Synthetic ones leave the column
// blank.
std::uint64_t writeChart(const std::filesystem::path& file, Rng& rng, const std::vector<Account>& chart,
                         int& reduced) {
  DbfWriter w(file, legacy::PLCDOS::kDecl);
  for (const Account& a : chart) {
    w.begin();
    w.setText(0, a.code);                                           // CODCTA
    if (a.analytic) w.setText(1, fiveDigits(++reduced));            // CODRED
    std::string descr = pick(rng, kAccountWords);
    if (a.analytic && rng.chance(50)) descr += std::string(" ") + pick(rng, kAccountWords);
    w.setText(2, descr);                                            // DESCR
    w.setText(3, a.analytic ? "A" : "S");                           // TIPO
    w.setNumber(4, 0);                                              // SIGNAT
    w.end();
  }
  // Must come before the size is read: until then records may still be in the buffer.
  w.finish();
  return std::filesystem::file_size(file);
}

// The pointers refer into the chart passed in, which must outlive the result and must not grow or
// be reordered meanwhile.
std::vector<const Account*> analyticOf(const std::vector<Account>& chart) {
  std::vector<const Account*> out;
  for (const Account& a : chart)
    if (a.analytic) out.push_back(&a);
  return out;
}

// analytic must not be empty, and histories is the highest history code that exists. Debit and
// credit are drawn separately, so both may name the same account.
std::uint64_t writeStandardEntries(const std::filesystem::path& file, Rng& rng,
                                   const std::vector<const Account*>& analytic, int count, int histories) {
  DbfWriter w(file, legacy::LANDOS::kDecl);
  for (int i = 1; i <= count; ++i) {
    w.begin();
    // Some codes go in without padding, 7 instead of 00007, so readers of the table meet both
    // spellings.
    w.setText(0, rng.chance(80) ? fiveDigits(i) : std::to_string(i));  // CODLP, as typed
    w.setText(1, analytic[rng.below(analytic.size())]->code);            // CTADEB
    w.setText(2, analytic[rng.below(analytic.size())]->code);            // CTACRE
    w.setNumber(3, rng.between(1, histories));                           // CODHIS
    w.setNumber(4, 0);
    w.end();
  }
  w.finish();
  return std::filesystem::file_size(file);
}

// Amounts in hundredths, most of them small, a few large: spread over six orders of magnitude.
std::int64_t amount(Rng& rng) {
  static constexpr std::int64_t kScale[] = {100, 1000, 10000, 100000, 1000000, 10000000};
  // The ceiling is drawn first and then a value from 1 up to it, so small amounts are as frequent
  // as large ones: order 0 gives 0.01 to 1.00, order 5 up to 100000.00. Adding 1 keeps zero out.
  const int order = static_cast<int>(rng.below(6));
  return 1 + static_cast<std::int64_t>(rng.below(static_cast<std::uint64_t>(kScale[order])));
}

constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2010;
// February has 28 days in every year, which fits the 365 days over which writeJournal spreads its
// rows.
constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Journal of one year: `rows` entries in date order, lots numbered in runs with zeros between.
std::uint64_t writeJournal(const std::filesystem::path& file, Rng& rng, int year, std::uint64_t rows,
                           const std::vector<const Account*>& analytic, int histories, int& lot) {
  DbfWriter w(file, legacy::DIADOS::kDecl);
  for (std::uint64_t i = 0; i < rows; ++i) {
    // Spreads the rows evenly over days 0 to 364. Of 1000 rows, row 500 falls on day 182, and
    // taking off the months through June leaves day 1 of month index 6, the 2nd of July. With no
    // rows the loop is not entered, so nothing is divided by zero.
    const int dayOfYear = static_cast<int>(i * 365 / rows);
    int month = 0, day = dayOfYear;
    while (day >= kDaysInMonth[month]) day -= kDaysInMonth[month++];
    w.begin();
    if (i % 5000 != 4999) w.setDate(0, year, month + 1, day + 1);  // DTALAN, rarely empty
    w.setText(1, analytic[rng.below(analytic.size())]->code);                       // CTADEB
    w.setText(2, analytic[rng.below(analytic.size())]->code);                       // CTACRE
    w.setNumber(3, rng.between(1, histories));                                       // CODHIS
    if (rng.chance(70)) {                                                            // DOCUM
      w.setText(4, std::string(rng.chance(50) ? "NF " : "DOC ") + std::to_string(rng.below(1000000)));
    }
    w.setText(5, complement(rng, 180));                                              // COMPLE
    w.setNumber(6, amount(rng));                                                     // VALOR
    // lot advances even on rows that then store 0, and goes back to the caller so that the next
    // journal continues from it. The remainder keeps the stored number within five digits.
    if (rng.chance(20)) lot += 1;
    w.setNumber(7, rng.chance(60) ? lot % 100000 : 0);                               // LOTE
    w.setNumber(8, 0);
    w.end();
  }
  w.finish();
  return std::filesystem::file_size(file);
}

}  // namespace

int defaultCompanies(std::uint64_t journalLines) {
  // One company per 8000 lines, within limits: a million lines give 125, fewer than 40000 give 5,
  // and from 3.2 million on it stays at 400.
  const std::uint64_t n = journalLines / 8000;
  return static_cast<int>(std::clamp<std::uint64_t>(n, 5, 400));
}

TreeSummary makeLegacyTree(const std::filesystem::path& root, const TreeOptions& options) {
  namespace fs = std::filesystem;
  fs::create_directories(root);
  // All content comes from this one sequence, so adding, removing or moving a draw changes
  // everything after it for the same seed.
  Rng rng(options.seed);
  TreeSummary s;
  s.companies = options.companies > 0 ? options.companies : defaultCompanies(options.journalLines);
  auto account = [&s](std::uint64_t bytes) {
    ++s.dbfFiles;
    s.dbfBytes += bytes;
  };

  // General tables.
  constexpr int kHistories = static_cast<int>(kHistoryTexts.size()) * 5;
  {
    DbfWriter w(root / "HISTOR.DBF", legacy::HISDOS::kDecl);
    for (int i = 1; i <= kHistories; ++i) {
      w.begin();
      w.setNumber(0, i);
      // The list is gone through five times; from the second pass on the code is appended to keep
      // texts distinct, so code 29 is the first text followed by 29.
      std::string text = kHistoryTexts[static_cast<std::size_t>(i - 1) % kHistoryTexts.size()];
      if (i > static_cast<int>(kHistoryTexts.size())) {
        text += ' ';
        text += std::to_string(i);
      }
      w.setText(1, text);
      w.setNumber(2, 0);
      w.end();
    }
    w.finish();
    account(fs::file_size(root / "HISTOR.DBF"));
  }
  int reduced = 0;
  const std::vector<Account> general = makeChart(rng, 6);
  account(writeChart(root / "PLCONTAS.DBF", rng, general, reduced));
  const auto generalAnalytic = analyticOf(general);
  constexpr int kGeneralStandard = 60;
  account(writeStandardEntries(root / "LANPAD.DBF", rng, generalAnalytic, kGeneralStandard, kHistories));
  {
    DbfWriter w(root / "DIARIO.DBF", legacy::DIADOS::kDecl);  // bound there between companies, never read
    w.finish();
    account(fs::file_size(root / "DIARIO.DBF"));
  }
  // One for each history, general account and general standard entry, and a constant 1. The
  // company loop below adds the rest.
  s.expectedLines = 1 + kHistories + general.size() + kGeneralStandard;

  // The register: codes with gaps, stored out of order as years of inserts left them.
  struct Company {
    int code;
    char plano;
    bool representative;
    double weight;
    int firstYear;
    // Bit 0 stands for kFirstYear, so 2003 is bit 3. A set bit means that no journal is made for
    // that year.
    std::uint32_t yearsMissing;  // bit per year
  };
  std::vector<Company> companies;
  int code = 0;
  for (int i = 0; i < s.companies; ++i) {
    // Steps of 1 to 3 keep codes unique and ascending with gaps; 400 companies reach 1200 at most.
    code += 1 + static_cast<int>(rng.below(3));
    Company c{};
    c.code = code;
    const auto r = rng.below(10);
    c.plano = r < 5 ? 'G' : (r < 8 ? 'I' : ' ');
    c.representative = rng.chance(80);
    // From 0.25 to about 2.25, never 0, so the exact test for 0 further down finds just the
    // companies set to 0 on purpose.
    c.weight = 0.25 + static_cast<double>(rng.below(1000)) / 500.0;
    c.firstYear = kFirstYear + static_cast<int>(rng.below(7));
    for (int y = c.firstYear; y <= kLastYear; ++y)
      if (rng.chance(8)) c.yearsMissing |= 1u << (y - kFirstYear);
    if (rng.chance(5)) c.weight = 0;  // a company without any journal
    companies.push_back(c);
  }
  std::vector<int> order(companies.size());
  std::iota(order.begin(), order.end(), 0);
  // A Fisher-Yates shuffle of indexes rather than of the companies: the register is stored in this
  // order while companies itself stays sorted by code.
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.below(i)]);
  {
    DbfWriter w(root / "EMPRESAS.DBF", legacy::EMPDOS::kDecl);
    for (int index : order) {
      const Company& c = companies[static_cast<std::size_t>(index)];
      const std::size_t city = rng.below(kCities.size());
      w.begin();
      w.setNumber(0, c.code);                                                               // CODEMP
      w.setText(1, std::string(pick(rng, kCompanyWords)) + " " + pick(rng, kCompanyWords) +
                       (rng.chance(50) ? " LTDA" : " ME"));                                  // RAZAO
      // A row gets either the 11-digit or the 14-digit number, and the other column stays blank.
      const bool person = rng.chance(15);
      if (person) w.setText(2, digitsText(rng, 11));                                         // CPF
      else w.setText(3, digitsText(rng, 14));                                                // CGC
      w.setText(4, rng.chance(80) ? digitsText(rng, 3) + "." + digitsText(rng, 3) + "." + digitsText(rng, 3)
                                  : std::string("ISENTO"));                                  // INSEST
      w.setText(5, std::string("RUA ") + std::string(pick(rng, kPeople)) + ", " + std::to_string(rng.between(1, 3000)));
      w.setText(6, pick(rng, kDistricts));
      w.setText(7, kCities[city]);
      w.setText(8, kStates[city]);
      w.setText(9, rng.chance(70) ? digitsText(rng, 8) : digitsText(rng, 5) + "-" + digitsText(rng, 3));  // CEP
      w.setText(10, std::string("0") + digitsText(rng, 2));                                                // DDD
      w.setText(11, digitsText(rng, 3) + "-" + digitsText(rng, 4));                           // FONE1
      if (rng.chance(40)) w.setText(12, digitsText(rng, 7));                                  // FONE2
      if (rng.chance(30)) w.setText(13, digitsText(rng, 7));                                  // FAX
      w.setText(14, std::string(1, c.plano));                                                 // PLANO
      if (c.representative) {
        w.setText(15, pick(rng, kPeople));                                                    // REPRES
        w.setText(16, pick(rng, kPositions));                                                 // CARGO
      }
      w.setText(17, std::string("RG ") + digitsText(rng, 9));                                              // DOCUM
      // Column 18 is passed over and stays blank.
      w.setNumber(19, static_cast<std::int64_t>(rng.below(100000000)));                       // CTRSOC
      // Days stop at 28 so that any month drawn makes a valid date.
      w.setDate(20, c.firstYear - static_cast<int>(rng.below(20)), rng.between(1, 12), rng.between(1, 28));
      w.setText(21, std::string("JUCESP ") + digitsText(rng, 8));                                          // REGNA
      w.setText(22, digitsText(rng, 11));                                                     // SOBNU
      if (rng.chance(70)) w.setDate(23, c.firstYear, rng.between(1, 12), rng.between(1, 28));  // DTAREG
      w.setNumber(24, 0);
      w.end();
    }
    w.finish();
    account(fs::file_size(root / "EMPRESAS.DBF"));
  }

  // Spread the journal lines over the company-years that have journals, by weight.
  struct Slot {
    std::size_t company;
    int year;
    double weight;
  };
  std::vector<Slot> slots;
  double total = 0;
  for (std::size_t i = 0; i < companies.size(); ++i) {
    const Company& c = companies[i];
    if (c.weight == 0) continue;
    for (int y = c.firstYear; y <= kLastYear; ++y) {
      if (c.yearsMissing & (1u << (y - kFirstYear))) continue;
      // Five per cent of the base weight more for each year after the first, so the fifth year
      // after it weighs 1.25 times as much.
      const double w = c.weight * (1.0 + 0.05 * (y - c.firstYear));  // businesses grow
      slots.push_back({i, y, w});
      total += w;
    }
  }
  std::vector<std::uint64_t> rows(slots.size(), 0);
  std::uint64_t assigned = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // The fraction is dropped, so the shares can add up to fewer lines than asked for. Ten lines
    // over three equal slots give 3, 3 and 3.
    rows[i] = static_cast<std::uint64_t>(static_cast<double>(options.journalLines) * slots[i].weight / total);
    assigned += rows[i];
  }
  // Deals out the lines lost to rounding, one per slot from the front; in that example the first
  // slot gets the tenth. Without slots there is nowhere to put them, and the test also avoids a
  // remainder by zero.
  for (std::size_t i = 0; assigned < options.journalLines && !slots.empty(); i = (i + 1) % slots.size()) {
    ++rows[i];
    ++assigned;
  }

  int lot = 0;
  for (std::size_t i = 0; i < companies.size(); ++i) {
    const Company& c = companies[i];
    // Only a path so far. The directory is made when a chart or a journal needs it, so a company
    // with neither has a register row but no directory.
    const fs::path dir = root / (std::string("EMP") + fiveDigits(c.code));
    s.expectedLines += 1 + (c.representative ? 1 : 0);
    std::vector<Account> own;
    // own is declared outside the branch because the account pointers taken from the chart are
    // used until the end of this pass.
    const std::vector<Account>* chart = &general;
    if (c.plano == 'I') {
      fs::create_directories(dir);
      int ownReduced = 0;
      own = makeChart(rng, 4);
      chart = &own;
      const int standard = 20 + static_cast<int>(rng.below(40));
      account(writeChart(dir / "PLCONTAS.DBF", rng, own, ownReduced));
      account(writeStandardEntries(dir / "LANPAD.DBF", rng, analyticOf(own), standard, kHistories));
      ++s.ownCharts;
      // The general histories are counted again for each company with its own chart, along with
      // its accounts and standard entries.
      s.expectedLines += kHistories + own.size() + static_cast<std::uint64_t>(standard);
    }
    if (c.representative) ++s.representatives;
    const auto analytic = analyticOf(*chart);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (slots[k].company != i) continue;
      const fs::path yearDir = dir / std::to_string(slots[k].year);
      fs::create_directories(yearDir);
      // A slot whose share is 0 still gets a table without records, and it counts among the
      // journal tables.
      account(writeJournal(yearDir / "DIARIO.DBF", rng, slots[k].year, rows[k], analytic, kHistories, lot));
      ++s.journalTables;
      s.journalLines += rows[k];
      s.expectedLines += rows[k];
    }
  }
  return s;
}

// A single journal without a tree: the chart exists only in memory to supply account codes, and
// the history codes span the same 1 to 140. The result is the file size in bytes.
std::uint64_t writeJournalTable(const std::filesystem::path& file, std::uint64_t seed, std::uint64_t rows) {
  Rng rng(seed);
  const std::vector<Account> chart = makeChart(rng, 6);
  int lot = 0;
  return writeJournal(file, rng, 2010, rows, analyticOf(chart), static_cast<int>(kHistoryTexts.size()) * 5, lot);
}

legacy::DIADOS sampleJournalRow(Rng& rng) {
  legacy::DIADOS row;
  row.DTALAN = legacy::Date{2000 + static_cast<int>(rng.below(11)), rng.between(1, 12), rng.between(1, 28)};
  // Eight digits like a fifth-level code, but made directly from a number, so the account need not
  // exist in any chart.
  row.CTADEB = legacy::Text<8>(std::to_string(11101000 + rng.below(999)));
  row.CTACRE = legacy::Text<8>(std::to_string(21101000 + rng.below(999)));
  row.CODHIS = legacy::Decimal::fromInteger(rng.between(1, 140));
  row.DOCUM = legacy::Text<15>("NF " + std::to_string(rng.below(1000000)));
  row.COMPLE = legacy::Text<180>(complement(rng, 180));
  // The amount is in hundredths, so the digits go in as they are and the scale says where the
  // point stands: 12345 with scale 2 is 123.45.
  row.VALOR.digits = static_cast<std::uint64_t>(amount(rng));
  row.VALOR.scale = 2;
  row.LOTE = legacy::Decimal::fromInteger(rng.chance(60) ? rng.between(1, 9999) : 0);
  return row;
}

}  // namespace bench
