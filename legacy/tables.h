#pragma once
// The five legacy tables: their declared columns, the record a read fills, and the table manager
// (bind, counted open/close with create-when-missing and the read-only fallback, scan in physical order).

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/codepage.h"
#include "legacy/dbf.h"
#include "legacy/file_io.h"
#include "legacy/reporter.h"
#include "legacy/values.h"

namespace legacy {

enum class ColumnKind { Text, Number, Date };

// A declared column. Columns that the system never uses (SIGNAT) are matched but not decoded.
struct ColumnDecl {
  std::string_view name;
  ColumnKind kind;
  int width;
  int decimals;
  bool decoded = true;
};

// Label, field prefix, file name and columns of one table, in the order of its DBF file.
struct TableDecl {
  std::string_view label;
  std::string_view prefix;
  std::string_view fileName;
  const ColumnDecl* columns;
  std::size_t columnCount;
  std::vector<DbfColumn> dbfColumns() const;  // the layout a created file gets
};

// Record buffers. Members carry the column names; fields() visits them in column order.
struct EMPDOS {
  Decimal CODEMP;
  Text<40> RAZAO;
  Text<11> CPF;
  Text<14> CGC;
  Text<18> INSEST;
  Text<40> ENDER;
  Text<20> BAIRR;
  Text<20> CIDAD;
  Text<2> ESTAD;
  Text<8> CEP;
  Text<4> DDD;
  Text<8> FONE1;
  Text<8> FONE2;
  Text<8> FAX;
  Text<1> PLANO;
  Text<30> REPRES;
  Text<30> CARGO;
  Text<30> DOCUM;
  Text<30> DOCU1;
  Decimal CTRSOC;
  Date DINIAT;
  Text<40> REGNA;
  Text<40> SOBNU;
  Date DTAREG;
  Decimal SIGNAT;

  static const TableDecl kDecl;
  template <class F>
  void fields(F&& f) {
    f(CODEMP); f(RAZAO); f(CPF); f(CGC); f(INSEST); f(ENDER); f(BAIRR); f(CIDAD); f(ESTAD); f(CEP);
    f(DDD); f(FONE1); f(FONE2); f(FAX); f(PLANO); f(REPRES); f(CARGO); f(DOCUM); f(DOCU1); f(CTRSOC);
    f(DINIAT); f(REGNA); f(SOBNU); f(DTAREG); f(SIGNAT);
  }
};

struct HISDOS {
  Decimal CODHIS;
  Text<30> DESCR;
  Decimal SIGNAT;

  static const TableDecl kDecl;
  template <class F>
  void fields(F&& f) { f(CODHIS); f(DESCR); f(SIGNAT); }
};

struct PLCDOS {
  Text<8> CODCTA;
  Text<5> CODRED;
  Text<40> DESCR;
  Text<1> TIPO;
  Decimal SIGNAT;

  static const TableDecl kDecl;
  template <class F>
  void fields(F&& f) { f(CODCTA); f(CODRED); f(DESCR); f(TIPO); f(SIGNAT); }
};

struct LANDOS {
  Text<5> CODLP;
  Text<8> CTADEB;
  Text<8> CTACRE;
  Decimal CODHIS;
  Decimal SIGNAT;

  static const TableDecl kDecl;
  template <class F>
  void fields(F&& f) { f(CODLP); f(CTADEB); f(CTACRE); f(CODHIS); f(SIGNAT); }
};

struct DIADOS {
  Date DTALAN;
  Text<8> CTADEB;
  Text<8> CTACRE;
  Decimal CODHIS;
  Text<15> DOCUM;
  Text<180> COMPLE;
  Decimal VALOR;
  Decimal LOTE;
  Decimal SIGNAT;

  static const TableDecl kDecl;
  template <class F>
  void fields(F&& f) { f(DTALAN); f(CTADEB); f(CTACRE); f(CODHIS); f(DOCUM); f(COMPLE); f(VALOR); f(LOTE); f(SIGNAT); }
};

// Decodes the declared columns of one raw record into typed fields: the file's column for each
// declared one (by name), the code page of the texts, and the warnings for bad values.
class RowDecoder {
 public:
  RowDecoder(const TableDecl& decl, const DbfFile& file, Codepage codepage);
  // Columns of the declaration that the file lacks; empty when the file has them all.
  const std::string& missingColumn() const { return missing_; }
  // Text and date columns wider in the file than declared, for the log.
  const std::vector<Finding>& cutColumns() const { return cut_; }
  void setCodepage(Codepage cp) { codepage_ = cp; }

  template <class Rec>
  void decode(Rec& rec, const char* record, std::uint64_t rowNumber, WarningReporter* reporter) {
    begin(record, rowNumber, reporter);
    rec.fields([this](auto& field) { this->field(field); });
  }

 private:
  // width: what is read of the column; fileWidth: the column's width in the file, larger for a
  // column wider than declared.
  struct Slot { int offset = 0; int width = 0; bool decoded = true; int fileWidth = 0; };
  void begin(const char* record, std::uint64_t row, WarningReporter* reporter);
  template <std::size_t N>
  void field(Text<N>& t) {
    // The usual text: as wide in the file as declared, byte for byte, in a record without NUL.
    const Slot& s = slots_[index_];
    if (codepage_ == Codepage::None && !nulInRecord_ && s.decoded && s.fileWidth == static_cast<int>(N)) {
      ++index_;
      std::memcpy(t.bytes.data(), record_ + s.offset, N);
      return;
    }
    text(t.bytes.data(), N);
  }
  void field(Decimal& d);
  void field(Date& d);
  void text(char* out, std::size_t width);
  void warn(Finding::Kind kind, std::string value, std::string detail = {}, std::vector<std::uint64_t> counts = {});
  // Out of the way of the number and date decoding, which then need no frame for a warning.
  [[gnu::cold, gnu::noinline]] void warnBadValue(Finding::Kind kind, std::string_view raw);

  const TableDecl& decl_;
  std::string path_;
  Codepage codepage_;
  std::vector<Slot> slots_;
  std::string missing_;
  std::vector<Finding> cut_;
  std::size_t recordLength_ = 0;
  const char* record_ = nullptr;
  bool nulInRecord_ = false;  // whether the record holds a NUL anywhere, found once per record
  std::uint64_t row_ = 0;
  WarningReporter* reporter_ = nullptr;
  std::size_t index_ = 0;
};

// One table instance with its file manager: path variable, open count, open mode, and the file.
class TableBase {
 public:
  TableBase(const TableDecl& decl, FileIo& io);
  virtual ~TableBase();
  TableBase(const TableBase&) = delete;
  TableBase& operator=(const TableBase&) = delete;

  const TableDecl& decl() const { return decl_; }
  // Stores the path into the path variable; takes effect at the next real open.
  void bind(std::string path) { path_ = std::move(path); }
  const std::string& boundPath() const { return path_; }

  // Counted open. The first open of a closed table opens the file: a missing file is created
  // empty, access denied falls back to read-only with a notice. False after a fatal error, which
  // has been reported through `errors`; the table is then closed.
  bool open(ErrorReporter& errors);
  // Counted close; the file is closed when the count returns to 0. Closing a closed table does nothing.
  void close();
  bool isOpen() const { return file_ != nullptr; }
  int openCount() const { return openCount_; }
  // The path of the file really open (after case-insensitive resolution), or empty.
  const std::string& openPath() const;

  void rewind();
  std::int64_t count() const;
  void streamOn();
  void streamOff();
  // What the header check found odd, for the log once per file and run.
  std::vector<Finding> headerWarnings() const;
  // Physical number (from 1) of the record the last successful next() delivered.
  std::uint64_t recordNumber() const;
  // True when the last scan ended on a failed read (or a file that shrank since its open) rather
  // than at the end of the table: the rows after it were not read.
  bool readFailed() const { return file_ && file_->readFailed(); }
  // After a scan that reached the end: the records of the file that it did not deliver and that
  // are a loss (DbfFile::lostRecords), for the log once per file and run.
  std::vector<Finding> lostRecords() const { return file_ ? file_->lostRecords() : std::vector<Finding>{}; }
  // Deleted records the scan passed over.
  std::uint64_t deletedRecords() const { return file_ ? file_->deletedRecords() : 0; }

  // Takes effect at once, also on an open table: the desktop lets the operator change it between
  // runs. Each file opened afterwards is read in the plan's page for its path.
  void setCodepage(const CodepagePlan& plan) {
    plan_ = plan;
    if (decoder_) decoder_->setCodepage(plan_.pageOf(file_->path()));
  }
  void setWarningReporter(WarningReporter* r) { reporter_ = r; }

 protected:
  // Reads the next live record; record() then holds its bytes.
  bool nextRecord();
  const char* record() const;
  RowDecoder* decoder() { return decoder_.get(); }
  WarningReporter* reporter() const { return reporter_; }

 private:
  bool openFile(ErrorReporter& errors);

  const TableDecl& decl_;
  FileIo& io_;
  std::string path_;
  int openCount_ = 0;
  bool writable_ = true;  // shared read/write until access is denied
  std::unique_ptr<DbfFile> file_;
  std::unique_ptr<RowDecoder> decoder_;
  CodepagePlan plan_;
  WarningReporter* reporter_ = nullptr;
};

template <class Rec>
class Table : public TableBase {
 public:
  explicit Table(FileIo& io) : TableBase(Rec::kDecl, io) {}

  // Blanks every text, zeroes every number, empties every date.
  void clear() { buffer_ = Rec{}; }
  // Reads the next row into the record buffer; false at the end of the table and on any read error.
  bool next() {
    if (!nextRecord()) return false;
    decoder()->decode(buffer_, record(), recordNumber(), reporter());
    return true;
  }
  const Rec& row() const { return buffer_; }
  Rec& row() { return buffer_; }

 private:
  Rec buffer_{};
};

// The five tables of one thread (one generation window), with their labels as member names.
struct LegacyTables {
  explicit LegacyTables(FileIo& io)
      : DIARIO_DOS(io), EMPRESAS_DOS(io), HISTORICO_DOS(io), LANCAMENTO_PADRAO_DOS(io), PLANO_CONTAS(io) {}
  Table<DIADOS> DIARIO_DOS;
  Table<EMPDOS> EMPRESAS_DOS;
  Table<HISDOS> HISTORICO_DOS;
  Table<LANDOS> LANCAMENTO_PADRAO_DOS;
  Table<PLCDOS> PLANO_CONTAS;
};

// Texts of the table errors the operator can see, by the error manager's numbers.
namespace table_errors {
inline constexpr int kAccessDenied = 2;   // notice: access denied, the table opens read-only
inline constexpr int kCreateFailed = 12;  // fatal: a missing table could not be created
inline constexpr int kOpenFailed = 26;    // fatal: the table could not be opened
inline constexpr int kRecordLimit = 32;   // notice: no more records may be added, opens read-only

inline constexpr std::string_view kFatalSuffix = "  Press OK to end this application";
std::string accessTitle();                                           // kOpenFailed
std::string accessText(std::string_view file, std::string_view err); // kOpenFailed, suffix included
std::string createTitle();                                           // kCreateFailed
std::string createText(std::string_view file, std::string_view err); // kCreateFailed, suffix included
std::string deniedTitle();                                           // kAccessDenied
std::string deniedText(std::string_view file);                       // kAccessDenied
std::string limitTitle();                                            // kRecordLimit
std::string limitText(std::string_view file);                        // kRecordLimit
}  // namespace table_errors

}  // namespace legacy
