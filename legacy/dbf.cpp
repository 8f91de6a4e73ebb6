// Our own dBase III driver in place of the platform's: header, records in physical order, create.
#include "legacy/dbf.h"
#include "legacy/values.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace legacy {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;  // streaming reads whole records in blocks of about this
// The first read of a table: its header and first records (of a journal, a 321-byte header and 17
// records of 247 bytes), and the whole of a small table.
constexpr std::size_t kHeadBytes = 4608;
constexpr std::uint32_t kCountLimit = 0xFFFFFFFF;
constexpr unsigned char kTerminator = 0x0D;
constexpr char kEndMarker = 0x1A;
constexpr int kVfpBacklink = 263;  // Visual FoxPro keeps the database container's path after the terminator

bool acceptedVersion(int v) {
  switch (v) {
    case 0x03:  // dBase III
    case 0x83:  // dBase III with memo (memo columns are never read)
    case 0x8B:  // dBase IV with memo
    case 0xF5:  // FoxPro with memo
    case 0x30:  // Visual FoxPro
    case 0x31:  // Visual FoxPro with autoincrement
      return true;
    default:
      return false;
  }
}

unsigned byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
unsigned le16(std::string_view s, std::size_t i) { return byteAt(s, i) | byteAt(s, i + 1) << 8; }
std::uint32_t le32(std::string_view s, std::size_t i) {
  return static_cast<std::uint32_t>(le16(s, i)) | static_cast<std::uint32_t>(le16(s, i + 2)) << 16;
}
void putLe16(std::string& s, std::size_t i, unsigned v) {
  s[i] = static_cast<char>(v & 0xFF);
  s[i + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void putLe32(std::string& s, std::size_t i, std::uint32_t v) {
  putLe16(s, i, v & 0xFFFF);
  putLe16(s, i + 2, v >> 16);
}

std::string hexByte(unsigned b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b & 0xFF);
  return text;
}

FileStatus badFile(const std::string& why) {
  return FileStatus{FileError::NotATable, kDbfErrorBadHeader, why + " (" + std::to_string(kDbfErrorBadHeader) + ")"};
}

FileStatus readError() { return FileStatus{FileError::Other, EIO, describeErrno(EIO)}; }

// A raw column descriptor: the name up to its NUL, and the bytes whose meaning depends on the type.
struct RawColumn {
  std::string name;
  char type;
  unsigned low;   // byte 16: the width
  unsigned high;  // byte 17: decimals, or for FoxPro's wide C columns the high byte of the width
};

// Whether the column descriptors in `header` (the first bytes of a table) end with their
// terminator inside it, each descriptor before it whole.
bool endsDescriptors(std::string_view header) {
  for (std::size_t at = 32; at < header.size(); at += 32) {
    if (byteAt(header, at) == kTerminator) return true;
    if (at + 32 > header.size()) return false;
  }
  return false;
}

std::uint64_t sumOfWidths(const std::vector<RawColumn>& raw, bool wideText) {
  std::uint64_t sum = 0;
  for (const RawColumn& c : raw) sum += c.low + ((wideText && c.type == 'C') ? 256 * c.high : 0);
  return sum;
}

}  // namespace

DbfFile::~DbfFile() = default;

std::unique_ptr<DbfFile> DbfFile::open(FileIo& io, const std::string& path, bool writable, FileStatus& status) {
  status = FileStatus{};
  std::unique_ptr<ReadFile> file = io.open(path, writable, status);
  if (!file) return nullptr;

  const std::int64_t size = file->sizeAtOpen();
  if (size < 0) {
    status = readError();
    return nullptr;
  }
  if (size == 0) {
    status = badFile("Arquivo vazio, sem cabeçalho de tabela");
    return nullptr;
  }
  // One read for the header and the first records: most tables' header and a reader's first rows
  // come in it, and a small table whole.
  const auto fileSize = static_cast<std::uint64_t>(size);
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kHeadBytes)), '\0');
  const std::int64_t got = file->readAt(0, head.data(), head.size());
  if (got < 0) {
    status = readError();
    return nullptr;
  }
  if (got < 32) {
    status = badFile("Arquivo truncado: " + std::to_string(got) + " bytes, menos que os 32 do cabeçalho");
    return nullptr;
  }
  head.resize(static_cast<std::size_t>(got));  // a file that shrank since its size was taken

  const int version = static_cast<int>(byteAt(head, 0));
  if (!acceptedVersion(version)) {
    status = badFile("Versão de tabela não suportada: " + hexByte(version));
    return nullptr;
  }
  const std::uint32_t headerCount = le32(head, 4);
  const unsigned headerLength = le16(head, 8);
  const unsigned recordLength = le16(head, 10);
  if (headerLength > fileSize) {
    status = badFile("Arquivo truncado: o cabeçalho declara " + std::to_string(headerLength) +
                     " bytes, o arquivo tem " + std::to_string(fileSize));
    return nullptr;
  }

  // Look for the terminator beyond the header length too, so that a header length that is too
  // small can be told from a header without terminator. Every column is at least one byte wide,
  // so there can be no more descriptors than the record length allows.
  const std::uint64_t maxColumns = recordLength > 0 ? recordLength - 1 : 0;
  const std::uint64_t scanEnd = std::min<std::uint64_t>(fileSize, std::max<std::uint64_t>(headerLength, 33 + 32 * maxColumns));
  // The descriptors as far as the first read goes, and the rest when their terminator is past it.
  std::string_view header(head.data(), static_cast<std::size_t>(std::min<std::uint64_t>(scanEnd, head.size())));
  std::string longHeader;
  if (header.size() < scanEnd && !endsDescriptors(header)) {
    longHeader.assign(static_cast<std::size_t>(scanEnd), '\0');
    const std::int64_t gotHeader = file->readAt(0, longHeader.data(), longHeader.size());
    if (gotHeader < 0 || static_cast<std::uint64_t>(gotHeader) < scanEnd) {
      status = readError();
      return nullptr;
    }
    header = longHeader;
  }
  std::vector<RawColumn> raw;
  raw.reserve((header.size() - 32) / 32);
  std::size_t at = 32;
  while (at < header.size() && byteAt(header, at) != kTerminator && at + 32 <= header.size()) {
    const std::string_view d(header.data() + at, 32);
    std::size_t n = 0;
    while (n < 11 && d[n] != '\0') ++n;
    while (n > 0 && d[n - 1] == ' ') --n;
    raw.push_back(RawColumn{std::string(d.substr(0, n)), d[11], byteAt(d, 16), byteAt(d, 17)});
    at += 32;
  }
  if (at >= header.size() || byteAt(header, at) != kTerminator) {
    status = badFile("Cabeçalho sem o terminador 0x0D após as descrições das colunas");
    return nullptr;
  }
  if (headerLength < at + 1) {
    status = badFile("Comprimento do cabeçalho " + std::to_string(headerLength) + " menor que o das " +
                     std::to_string(raw.size()) + " colunas descritas (" + std::to_string(at + 1) + ")");
    return nullptr;
  }

  // FoxPro keeps C widths above 255 in bytes 16-17, where dBase keeps width and decimals; some
  // spreadsheet programs write decimals for C columns too. The record length tells which is meant.
  const bool wideText = sumOfWidths(raw, false) + 1 != recordLength && sumOfWidths(raw, true) + 1 == recordLength;
  auto dbf = std::unique_ptr<DbfFile>(new DbfFile());
  dbf->columns_.reserve(raw.size());
  int offset = 1;
  for (const RawColumn& r : raw) {
    DbfColumn c;
    c.name = r.name;
    c.type = r.type;
    if (r.type == 'C') {
      c.width = static_cast<int>(r.low + (wideText ? 256 * r.high : 0));
    } else {
      c.width = static_cast<int>(r.low);
      c.decimals = static_cast<int>(r.high);
    }
    if (c.width == 0) {
      status = badFile("Coluna " + c.name + " com largura zero");
      return nullptr;
    }
    c.offset = offset;
    offset += c.width;
    dbf->columns_.push_back(std::move(c));
  }
  if (static_cast<unsigned>(offset) != recordLength) {
    status = badFile("Comprimento de registro " + std::to_string(recordLength) +
                     " diferente da soma das larguras das colunas mais 1 (" + std::to_string(offset) + ")");
    return nullptr;
  }
  if (writable && headerCount == kCountLimit) {
    status = FileStatus{FileError::RecordLimit, kDbfErrorBadHeader,
                        "Limite de registros atingido: " + std::to_string(headerCount) + " (" +
                            std::to_string(kDbfErrorBadHeader) + ")"};
    return nullptr;
  }

  dbf->path_ = path;
  dbf->version_ = version;
  dbf->languageDriver_ = static_cast<int>(byteAt(head, 29));
  dbf->headerLength_ = static_cast<int>(headerLength);
  dbf->recordLength_ = static_cast<int>(recordLength);
  dbf->headerCount_ = headerCount;
  dbf->recordsInFile_ = (fileSize - headerLength) / recordLength;
  dbf->limit_ = std::min<std::uint64_t>(headerCount, dbf->recordsInFile_);

  // The count agrees with the size when the records fill the file exactly, or all but one
  // trailing end-of-file marker.
  const std::uint64_t counted = headerLength + static_cast<std::uint64_t>(headerCount) * recordLength;
  char last = 0;
  if (fileSize > headerLength && fileSize != counted) {
    // Only then does the last byte matter: a file the counted records fill has no marker to leave out.
    if (fileSize <= head.size()) {
      last = head[static_cast<std::size_t>(fileSize - 1)];
    } else if (file->readAt(fileSize - 1, &last, 1) != 1) {
      status = readError();
      return nullptr;
    }
  }
  const bool endMarker = fileSize > headerLength && last == kEndMarker;
  std::uint64_t extra = fileSize - headerLength - dbf->recordsInFile_ * recordLength;
  if (endMarker && extra > 0) --extra;
  dbf->extraBytes_ = extra;
  if (fileSize != counted && !(endMarker && fileSize == counted + 1)) {
    dbf->headerWarnings_.push_back(Finding{Finding::Kind::CountMismatch, path, 0, {}, {}, {},
                                           {headerCount, dbf->recordsInFile_, extra, dbf->limit_}});
  }

  // One buffer for the table's whole life: a block of whole records, or less for a small table.
  // It starts with the records the first read brought, for the first scan to begin with.
  const std::uint64_t blockRecords = std::max<std::uint64_t>(1, kBlockBytes / recordLength);
  const std::uint64_t bufferRecords = std::max<std::uint64_t>(1, std::min(blockRecords, dbf->limit_));
  dbf->bufferBytes_ = static_cast<std::size_t>(bufferRecords * recordLength);
  dbf->buffer_ = std::make_unique_for_overwrite<char[]>(dbf->bufferBytes_);
  const std::uint64_t inHead =
      std::min<std::uint64_t>({(head.size() - std::min<std::uint64_t>(head.size(), headerLength)) / recordLength,
                               dbf->limit_, bufferRecords});
  if (inHead > 0) {
    std::memcpy(dbf->buffer_.get(), head.data() + headerLength, static_cast<std::size_t>(inHead * recordLength));
    dbf->bufferRecords_ = inHead;
    dbf->headBlock_ = true;
  }
  dbf->file_ = std::move(file);
  return dbf;
}

int DbfFile::findColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (equalsIgnoringAsciiCase(columns_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

void DbfFile::rewind() {
  position_ = 0;
  deleted_ = 0;
  // Every scan but the first begun at the open reads the file anew: what it holds now.
  bufferRecords_ = 0;
  headBlock_ = false;
  current_ = nullptr;
  readFailed_ = false;
  ended_ = false;
}

void DbfFile::seek(std::uint64_t record) {
  rewind();
  position_ = std::min(record, limit_);
}

void DbfFile::setStreaming(bool on) {
  // What a block held is not read again without streaming; the records read with the header are.
  if (!on && !headBlock_) bufferRecords_ = 0;
  streaming_ = on;
}

bool DbfFile::fill(std::uint64_t recordIndex) {
  const auto length = static_cast<std::uint64_t>(recordLength_);
  const std::uint64_t capacity = bufferBytes_ / length;
  const std::uint64_t block = blockRecords_ > 0 ? std::min(capacity, blockRecords_) : capacity;
  const std::uint64_t wanted = streaming_ ? std::min(block, limit_ - recordIndex) : 1;
  const std::int64_t got = file_->readAt(static_cast<std::uint64_t>(headerLength_) + recordIndex * length,
                                         buffer_.get(), static_cast<std::size_t>(wanted * length));
  // A file that shrank since the open reads short: as much an error as a failed read.
  if (got < 0 || static_cast<std::uint64_t>(got) < length) return false;
  headBlock_ = false;
  bufferFirst_ = recordIndex;
  bufferRecords_ = static_cast<std::uint64_t>(got) / length;
  return true;
}

bool DbfFile::readsAsRecord(const char* rec, bool anyFlag) const {
  if (!anyFlag && rec[0] != ' ' && rec[0] != '*') return false;
  for (const DbfColumn& c : columns_) {
    const std::string_view bytes(rec + c.offset, static_cast<std::size_t>(c.width));
    if (c.type == 'N' || c.type == 'F') {
      Decimal number;
      if (!parseNumberColumn(bytes, number)) return false;
    } else if (c.type == 'D') {
      Date date;
      if (!parseDateColumn(bytes.substr(0, 8), date)) return false;
    }
  }
  return true;
}

// A flag byte damaged into 0x1A leaves every later record where it was; a 0x1A written into the
// file (a program that put its end mark down and went on writing) moves every later record one
// byte on. So the marker's record and the few after it are read where they stand and one byte
// later: records at their places and no sense one byte later is a damaged flag. When both read
// (a table whose columns are all texts), the file's size decides: a byte inserted leaves one over.
bool DbfFile::markerEndsData(std::uint64_t index) {
  constexpr std::uint64_t kLookAhead = 4;
  const auto length = static_cast<std::uint64_t>(recordLength_);
  const std::uint64_t after = std::min<std::uint64_t>(kLookAhead, recordsInFile_ - index - 1);
  if (after == 0) return true;  // nothing after it in the file: the end of the data
  std::vector<char> bytes(static_cast<std::size_t>((after + 1) * length + 1));
  const std::int64_t got = file_->readAt(static_cast<std::uint64_t>(headerLength_) + index * length, bytes.data(),
                                         bytes.size());
  if (got < 0 || static_cast<std::uint64_t>(got) < (after + 1) * length) {
    readFailed_ = true;
    return true;
  }
  if (!readsAsRecord(bytes.data(), true)) return true;
  for (std::uint64_t j = 1; j <= after; ++j)
    if (!readsAsRecord(bytes.data() + j * length, false)) return true;
  if (static_cast<std::uint64_t>(got) < bytes.size()) return false;  // no byte for a shift
  for (std::uint64_t j = 0; j <= after; ++j)
    if (!readsAsRecord(bytes.data() + 1 + j * length, false)) return false;
  return extraBytes_ != 0;
}

void DbfFile::countLost(std::uint64_t endIndex) {
  if (lostCounted_) return;  // every scan of the file ends at the same place
  lostCounted_ = true;
  std::vector<std::uint64_t> stretches;
  const auto add = [&](Finding::RecordsWhy why, std::uint64_t from, std::uint64_t to, std::uint64_t lost) {
    if (lost > 0) stretches.insert(stretches.end(), {why, from + 1, to, lost});
  };
  if (endIndex < limit_) add(Finding::EndMarker, endIndex, limit_, limit_ - endIndex);
  if (recordsInFile_ < headerCount_) add(Finding::FileEnds, recordsInFile_, headerCount_, headerCount_ - recordsInFile_);
  if (recordsInFile_ > headerCount_) {
    // The records past the count are looked at only for their flags: a deleted one is no loss,
    // and an end-of-file mark ends them.
    const auto length = static_cast<std::uint64_t>(recordLength_);
    std::uint64_t live = 0;
    std::uint64_t end = headerCount_;
    std::vector<char> block(static_cast<std::size_t>(std::max<std::uint64_t>(1, kBlockBytes / length) * length));
    for (bool going = true; going && end < recordsInFile_;) {
      const std::uint64_t n = std::min<std::uint64_t>(block.size() / length, recordsInFile_ - end);
      const std::int64_t got = file_->readAt(static_cast<std::uint64_t>(headerLength_) + end * length, block.data(),
                                             static_cast<std::size_t>(n * length));
      if (got < 0 || static_cast<std::uint64_t>(got) < n * length) {
        readFailed_ = true;
        lostCounted_ = false;
        return;
      }
      for (std::uint64_t j = 0; j < n && going; ++j) {
        const char flag = block[static_cast<std::size_t>(j * length)];
        if (flag == kEndMarker) {
          going = false;
          break;
        }
        live += flag != '*';
        ++end;
      }
    }
    add(Finding::PastCount, headerCount_, end, live);
  }
  if (!stretches.empty()) lost_.push_back(Finding{Finding::Kind::RecordsNotRead, path_, 0, {}, {}, {}, std::move(stretches)});
}

bool DbfFile::next(WarningReporter* reporter) {
  if (ended_ || !file_) return false;
  while (position_ < limit_) {
    const std::uint64_t index = position_;
    if (index < bufferFirst_ || index >= bufferFirst_ + bufferRecords_) {
      if (!fill(index)) {
        readFailed_ = true;
        ended_ = true;
        current_ = nullptr;
        return false;
      }
    }
    const char* rec = buffer_.get() + (index - bufferFirst_) * static_cast<std::uint64_t>(recordLength_);
    const char flag = rec[0];
    if (flag == kEndMarker && markerEndsData(index)) {
      ended_ = true;
      current_ = nullptr;
      if (!readFailed_) countLost(index);
      return false;
    }
    position_ = index + 1;
    if (flag == '*' && !deliverDeleted_) {
      ++deleted_;
      continue;
    }
    if (flag != ' ' && flag != '*' && reporter != nullptr) {
      reporter->finding(Finding{Finding::Kind::DeletionFlag, path_, position_, {}, {}, std::string(1, flag), {}});
    }
    current_ = rec;
    return true;
  }
  ended_ = true;
  current_ = nullptr;
  countLost(limit_);
  return false;
}

std::string DbfFile::image(const std::vector<DbfColumn>& columns, const std::vector<std::string>& records,
                           int version, bool endMarker) {
  std::size_t recordLength = 1;
  for (const DbfColumn& c : columns) recordLength += static_cast<std::size_t>(c.width);
  const std::size_t backlink = (version == 0x30 || version == 0x31) ? kVfpBacklink : 0;
  const std::size_t headerLength = 32 + 32 * columns.size() + 1 + backlink;

  std::string out(headerLength, '\0');
  out[0] = static_cast<char>(version);
  const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  out[1] = static_cast<char>(static_cast<int>(today.year()) - 1900);  // dBase counts years from 1900
  out[2] = static_cast<char>(static_cast<unsigned>(today.month()));
  out[3] = static_cast<char>(static_cast<unsigned>(today.day()));
  putLe32(out, 4, static_cast<std::uint32_t>(records.size()));
  putLe16(out, 8, static_cast<unsigned>(headerLength));
  putLe16(out, 10, static_cast<unsigned>(recordLength));
  std::size_t at = 32;
  for (const DbfColumn& c : columns) {
    for (std::size_t i = 0; i < c.name.size() && i < 10; ++i) out[at + i] = c.name[i];
    out[at + 11] = c.type;
    const auto width = static_cast<unsigned>(c.width);
    out[at + 16] = static_cast<char>(width & 0xFF);
    out[at + 17] = static_cast<char>(c.type == 'C' ? (width >> 8) : static_cast<unsigned>(c.decimals));
    at += 32;
  }
  out[at] = static_cast<char>(kTerminator);

  out.reserve(headerLength + records.size() * recordLength + 1);
  for (const std::string& r : records) {
    std::string record = r.substr(0, recordLength - 1);
    record.resize(recordLength - 1, ' ');
    out += ' ';
    out += record;
  }
  if (endMarker) out += kEndMarker;
  return out;
}

FileStatus DbfFile::create(FileIo& io, const std::string& path, const std::vector<DbfColumn>& columns) {
  return io.create(path, image(columns, {}));
}

}  // namespace legacy
