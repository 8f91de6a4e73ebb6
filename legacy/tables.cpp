#include "legacy/tables.h"

#include "legacy/paths.h"

#include <cstdio>
#include <cstring>

namespace legacy {

namespace {

constexpr ColumnDecl text(std::string_view name, int width) { return {name, ColumnKind::Text, width, 0}; }
constexpr ColumnDecl number(std::string_view name, int width, int decimals) {
  return {name, ColumnKind::Number, width, decimals};
}
constexpr ColumnDecl date(std::string_view name) { return {name, ColumnKind::Date, 8, 0}; }
// SIGNAT stands in every table and is never used: matched by name, not decoded.
constexpr ColumnDecl kSignat{"SIGNAT", ColumnKind::Number, 2, 0, false};

constexpr ColumnDecl kEmpresas[] = {
    number("CODEMP", 5, 0), text("RAZAO", 40), text("CPF", 11),   text("CGC", 14),    text("INSEST", 18),
    text("ENDER", 40),      text("BAIRR", 20), text("CIDAD", 20), text("ESTAD", 2),   text("CEP", 8),
    text("DDD", 4),         text("FONE1", 8),  text("FONE2", 8),  text("FAX", 8),     text("PLANO", 1),
    text("REPRES", 30),     text("CARGO", 30), text("DOCUM", 30), text("DOCU1", 30),  number("CTRSOC", 12, 2),
    date("DINIAT"),         text("REGNA", 40), text("SOBNU", 40), date("DTAREG"),     kSignat,
};
constexpr ColumnDecl kHistorico[] = {number("CODHIS", 5, 0), text("DESCR", 30), kSignat};
constexpr ColumnDecl kPlano[] = {text("CODCTA", 8), text("CODRED", 5), text("DESCR", 40), text("TIPO", 1), kSignat};
constexpr ColumnDecl kLancamento[] = {text("CODLP", 5), text("CTADEB", 8), text("CTACRE", 8), number("CODHIS", 5, 0),
                                      kSignat};
constexpr ColumnDecl kDiario[] = {
    date("DTALAN"),      text("CTADEB", 8),        text("CTACRE", 8),    number("CODHIS", 5, 0), text("DOCUM", 15),
    text("COMPLE", 180), number("VALOR", 15, 2),   number("LOTE", 5, 0), kSignat,
};

// The record length of a declaration, the deletion flag included.
template <std::size_t N>
constexpr int recordLength(const ColumnDecl (&columns)[N]) {
  int length = 1;
  for (const ColumnDecl& c : columns) length += c.width;
  return length;
}
static_assert(recordLength(kEmpresas) == 438);
static_assert(recordLength(kHistorico) == 38);
static_assert(recordLength(kPlano) == 57);
static_assert(recordLength(kLancamento) == 29);
static_assert(recordLength(kDiario) == 247);

template <std::size_t N>
constexpr TableDecl declare(std::string_view label, std::string_view prefix, std::string_view file,
                            const ColumnDecl (&columns)[N]) {
  return TableDecl{label, prefix, file, columns, N};
}

std::string withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// A raw column value for a log line: without its padding, as UTF-8, control bytes made visible.
// Leading blanks are kept where they are what makes the value wrong (a date moved right).
std::string rawForLog(std::string_view raw, bool keepLeading = false) {
  while (!keepLeading && !raw.empty() && (raw.front() == ' ' || raw.front() == '\0')) raw.remove_prefix(1);
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
  std::string visible;
  for (char c : raw) {
    if (static_cast<unsigned char>(c) < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      visible += hex;
    } else {
      visible += c;
    }
  }
  return windows1252ToUtf8(visible);
}

// The path to open: the bound one when it exists, else the same path matched case-insensitively
// component by component (the legacy files come from a DOS drive, where case never mattered).
std::string locate(FileIo& io, const std::string& path) {
  if (io.exists(path)) return path;
  return resolvePath(io, "", path);
}

// Where a missing table is created: in the directory found for it, under the declared upper-case
// name when the bound name is that name in another case.
std::string creationPath(const std::string& resolved, std::string_view declaredName) {
  const std::size_t nameStart = fileNameStart(resolved);
  const std::string_view name = std::string_view(resolved).substr(nameStart);
  return resolved.substr(0, nameStart) + std::string(equalsIgnoringAsciiCase(name, declaredName) ? declaredName : name);
}

std::string missingColumnText(const std::string& missing) {
  const bool several = missing.find(',') != std::string::npos;
  return std::string(several ? "Colunas " : "Coluna ") + missing + (several ? " não encontradas" : " não encontrada") +
         " (" + std::to_string(kDbfErrorMissingColumn) + ")";
}

// Each text byte of every row goes through this: a table per code page, built once, instead of
// a call per byte. NUL becomes a blank (some tools pad texts with NUL, and a NUL would otherwise
// reach the integration file).
struct ByteMap {
  char to[256];
  bool kept[256];  // false: no Windows-1252 equivalent, written as '?'
};

ByteMap makeByteMap(Codepage cp) {
  ByteMap m{};
  for (int b = 0; b < 256; ++b) m.kept[b] = dosToWindows1252(cp, static_cast<unsigned char>(b), m.to[b]);
  m.to[0] = ' ';
  m.kept[0] = true;
  return m;
}

const ByteMap& byteMap(Codepage cp) {
  static const ByteMap kNone = makeByteMap(Codepage::None);
  static const ByteMap kCp850 = makeByteMap(Codepage::Cp850);
  static const ByteMap kCp860 = makeByteMap(Codepage::Cp860);
  static const ByteMap kCp437 = makeByteMap(Codepage::Cp437);
  switch (cp) {
    case Codepage::Cp850: return kCp850;
    case Codepage::Cp860: return kCp860;
    case Codepage::Cp437: return kCp437;
    case Codepage::None: break;
  }
  return kNone;
}

// Shows the table error with this number for `file` through the error manager.
void show(ErrorReporter& errors, int number, std::string_view file, std::string_view errorText = {}) {
  switch (number) {
    case table_errors::kAccessDenied:
      errors.notice(table_errors::deniedTitle(), table_errors::deniedText(file));
      break;
    case table_errors::kRecordLimit:
      errors.notice(table_errors::limitTitle(), table_errors::limitText(file));
      break;
    case table_errors::kCreateFailed:
      errors.fatal(table_errors::createTitle(), table_errors::createText(file, errorText));
      break;
    default:
      errors.fatal(table_errors::accessTitle(), table_errors::accessText(file, errorText));
      break;
  }
}

}  // namespace

const TableDecl EMPDOS::kDecl = declare("EMPRESAS_DOS", "EMPDOS", "EMPRESAS.DBF", kEmpresas);
const TableDecl HISDOS::kDecl = declare("HISTORICO_DOS", "HISDOS", "HISTOR.DBF", kHistorico);
const TableDecl PLCDOS::kDecl = declare("PLANO_CONTAS", "PLCDOS", "PLCONTAS.DBF", kPlano);
const TableDecl LANDOS::kDecl = declare("LANCAMENTO_PADRAO_DOS", "LANDOS", "LANPAD.DBF", kLancamento);
const TableDecl DIADOS::kDecl = declare("DIARIO_DOS", "DIADOS", "DIARIO.DBF", kDiario);

std::vector<DbfColumn> TableDecl::dbfColumns() const {
  std::vector<DbfColumn> out;
  out.reserve(columnCount);
  int offset = 1;
  for (std::size_t i = 0; i < columnCount; ++i) {
    const ColumnDecl& c = columns[i];
    DbfColumn d;
    d.name = std::string(c.name);
    d.type = c.kind == ColumnKind::Text ? 'C' : c.kind == ColumnKind::Number ? 'N' : 'D';
    d.width = c.width;
    d.decimals = c.decimals;
    d.offset = offset;
    offset += c.width;
    out.push_back(std::move(d));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// RowDecoder
// ---------------------------------------------------------------------------------------------

RowDecoder::RowDecoder(const TableDecl& decl, const DbfFile& file, Codepage codepage)
    : decl_(decl), path_(file.path()), codepage_(codepage), recordLength_(static_cast<std::size_t>(file.recordLength())) {
  slots_.reserve(decl.columnCount);
  for (std::size_t i = 0; i < decl.columnCount; ++i) {
    const ColumnDecl& c = decl.columns[i];
    const int found = file.findColumn(c.name);
    if (found < 0) {
      if (!missing_.empty()) missing_ += ", ";
      missing_ += c.name;
      slots_.push_back(Slot{});
      continue;
    }
    const DbfColumn& f = file.columns()[static_cast<std::size_t>(found)];
    Slot slot{f.offset, f.width, c.decoded, f.width};
    if (c.kind != ColumnKind::Number && f.width > c.width) {
      const bool isText = c.kind == ColumnKind::Text;
      cut_.push_back(Finding{isText ? Finding::Kind::WideColumn : Finding::Kind::WideDateColumn, path_, 0,
                             std::string(c.name), {}, {},
                             {static_cast<std::uint64_t>(f.width), static_cast<std::uint64_t>(c.width)}});
      if (isText) slot.width = c.width;
    }
    slots_.push_back(slot);
  }
}

void RowDecoder::begin(const char* record, std::uint64_t row, WarningReporter* reporter) {
  record_ = record;
  nulInRecord_ = std::memchr(record, '\0', recordLength_) != nullptr;
  row_ = row;
  reporter_ = reporter;
  index_ = 0;
}

void RowDecoder::field(Decimal& d) {
  const Slot& s = slots_[index_++];
  if (!s.decoded) {
    d = Decimal{};
    return;
  }
  const std::string_view raw(record_ + s.offset, static_cast<std::size_t>(s.width));
  if (!parseNumberColumn(raw, d)) warnBadValue(Finding::Kind::BadNumber, raw);
}

void RowDecoder::field(Date& d) {
  const Slot& s = slots_[index_++];
  if (!s.decoded) {
    d = Date{};
    return;
  }
  const std::string_view raw(record_ + s.offset, static_cast<std::size_t>(s.width));
  // A wider column (a tool that stored dates as text) holds the date in its first eight
  // characters; what follows is padding. Blanks throughout are no date, as in a column of 8.
  if (s.width > 8 && parseDateColumn(raw.substr(0, 8), d) && !d.empty()) return;
  if (!parseDateColumn(raw, d)) warn(Finding::Kind::BadDate, rawForLog(raw, true));
}

void RowDecoder::text(char* out, std::size_t width) {
  const Slot& s = slots_[index_++];
  const std::size_t n = s.decoded ? std::min(width, static_cast<std::size_t>(s.width)) : 0;
  const char* in = record_ + s.offset;
  bool lost = false;
  if (codepage_ == Codepage::None) {
    // Byte for byte but for NUL, which hardly any file holds: copy, then look for one if the
    // record has any.
    std::memcpy(out, in, n);
    if (nulInRecord_) {
      for (char* p = out; (p = static_cast<char*>(std::memchr(p, '\0', n - (p - out)))) != nullptr;) *p++ = ' ';
    }
  } else {
    const ByteMap& map = byteMap(codepage_);
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(in[i]);
      out[i] = map.to[b];
      lost |= !map.kept[b];
    }
  }
  for (std::size_t i = n; i < width; ++i) out[i] = ' ';
  if (s.decoded && s.fileWidth > s.width) {
    // The column is wider in the file than declared: a value that goes on past the declared width
    // loses its end.
    const std::string_view beyond(in + s.width, static_cast<std::size_t>(s.fileWidth - s.width));
    if (beyond.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos) {
      warn(Finding::Kind::TextCut, rawForLog({in, static_cast<std::size_t>(s.fileWidth)}), {},
           {static_cast<std::uint64_t>(s.width)});
    }
  }
  if (lost) {
    // The stored bytes that had no equivalent, each once, in the order they first occur: the value
    // shown has '?' in their place already.
    const ByteMap& map = byteMap(codepage_);
    std::string bytes;
    bool seen[256] = {};
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(in[i]);
      if (map.kept[b] || seen[b]) continue;
      seen[b] = true;
      bytes += static_cast<char>(b);
    }
    warn(Finding::Kind::LostCharacters, rawForLog({out, width}), std::move(bytes));
  }
}

void RowDecoder::warnBadValue(Finding::Kind kind, std::string_view raw) { warn(kind, rawForLog(raw)); }

void RowDecoder::warn(Finding::Kind kind, std::string value, std::string detail, std::vector<std::uint64_t> counts) {
  if (reporter_ == nullptr) return;
  reporter_->finding(Finding{kind, path_, row_, std::string(decl_.columns[index_ - 1].name), std::move(value),
                             std::move(detail), std::move(counts)});
}

// ---------------------------------------------------------------------------------------------
// TableBase: the file manager of one table instance
// ---------------------------------------------------------------------------------------------

TableBase::TableBase(const TableDecl& decl, FileIo& io) : decl_(decl), io_(io) {}

TableBase::~TableBase() = default;

bool TableBase::open(ErrorReporter& errors) {
  ++openCount_;
  if (openCount_ > 1 || file_) return true;
  if (!openFile(errors)) {
    --openCount_;
    return false;
  }
  return true;
}

bool TableBase::openFile(ErrorReporter& errors) {
  const std::string file = withoutTrailingBlanks(path_);  // %File, and the path to open
  FileStatus status;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string path = locate(io_, file);
    std::unique_ptr<DbfFile> dbf = DbfFile::open(io_, path, writable_, status);
    if (!dbf && status.error == FileError::AccessDenied) {
      // Lock recovery: the platform hands its driver "Recover=10" and tries once more at once.
      // Our driver has no lock to recover; the second try is what remains of it.
      dbf = DbfFile::open(io_, path, writable_, status);
    }
    if (dbf) {
      auto decoder = std::make_unique<RowDecoder>(decl_, *dbf, plan_.pageOf(dbf->path()));
      if (!decoder->missingColumn().empty()) {
        show(errors, table_errors::kOpenFailed, file, missingColumnText(decoder->missingColumn()));
        return false;
      }
      file_ = std::move(dbf);
      decoder_ = std::move(decoder);
      return true;
    }
    switch (status.error) {
      case FileError::NotFound: {
        const FileStatus created = DbfFile::create(io_, creationPath(path, decl_.fileName), decl_.dbfColumns());
        if (!created.ok() && created.error == FileError::Exists) {
          // The name is there but leads nowhere (a link to a missing file): the table exists and
          // cannot be opened, which is not a missing table we could create.
          show(errors, table_errors::kOpenFailed, file, status.text);
          return false;
        }
        if (!created.ok()) {
          show(errors, table_errors::kCreateFailed, file, created.text);
          return false;
        }
        continue;
      }
      case FileError::AccessDenied:
      case FileError::RecordLimit:
        if (writable_) {
          writable_ = false;
          show(errors,
               status.error == FileError::AccessDenied ? table_errors::kAccessDenied : table_errors::kRecordLimit,
               file);
          continue;
        }
        break;
      default:
        break;
    }
    show(errors, table_errors::kOpenFailed, file, status.text);
    return false;
  }
  show(errors, table_errors::kOpenFailed, file, status.text);
  return false;
}

void TableBase::close() {
  if (openCount_ == 0) return;
  if (--openCount_ == 0) {
    file_.reset();
    decoder_.reset();
  }
}

const std::string& TableBase::openPath() const {
  static const std::string kNone;
  return file_ ? file_->path() : kNone;
}

void TableBase::rewind() {
  if (file_) file_->rewind();
}

std::int64_t TableBase::count() const { return file_ ? static_cast<std::int64_t>(file_->count()) : 0; }

void TableBase::streamOn() {
  if (file_) file_->setStreaming(true);
}

void TableBase::streamOff() {
  if (file_) file_->setStreaming(false);
}

std::vector<Finding> TableBase::headerWarnings() const {
  std::vector<Finding> out;
  if (!file_) return out;
  out = file_->headerWarnings();
  out.insert(out.end(), decoder_->cutColumns().begin(), decoder_->cutColumns().end());
  return out;
}

bool TableBase::nextRecord() { return file_ ? file_->next(reporter_) : false; }

const char* TableBase::record() const { return file_->record(); }

std::uint64_t TableBase::recordNumber() const { return file_->recordNumber(); }

// ---------------------------------------------------------------------------------------------
// Texts of the table errors
// ---------------------------------------------------------------------------------------------

namespace table_errors {

std::string accessTitle() { return "Erro de Acesso de arquivo"; }
std::string accessText(std::string_view file, std::string_view err) {
  return "Arquivo " + std::string(file) + " não pôde ser aberto.  Erro: " + std::string(err) + "." +
         std::string(kFatalSuffix);
}
std::string createTitle() { return "Erro na criação do arquivo"; }
std::string createText(std::string_view file, std::string_view err) {
  return "Erro: (" + std::string(err) + ") criando " + std::string(file) + "." + std::string(kFatalSuffix);
}
std::string deniedTitle() { return "Acesso Negado"; }
std::string deniedText(std::string_view file) {
  return "Não pôde adquirir acesso para " + std::string(file) + " somente leitura.";
}
std::string limitTitle() { return "Limite de registro Excedeu"; }
std::string limitText(std::string_view file) {
  return "Não será permitido incluir registros para arquivar " + std::string(file) +
         ". Será aberto como somente-leitura";
}

}  // namespace table_errors

}  // namespace legacy
