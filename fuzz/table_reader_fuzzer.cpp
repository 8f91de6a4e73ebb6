// Fuzzes the table driver: the input is the bytes of one table file, opened as each of the five
// declared tables and as a table of unknown layout, counted and read to the end. A file that
// is not a table must fail the open with a reported error; one that opens must read within its
// header's count and its own size, the same way twice, whether streamed or not.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_fs.h"
#include "legacy/dbf.h"
#include "legacy/tables.h"

namespace {

using fuzzing::CountingErrors;
using fuzzing::CountingWarnings;
using fuzzing::MemoryFileIo;

const std::string kPath = "/fuzz/TABELA.DBF";

// A decoded date is a calendar date or none; a decoded number has a sane scale.
struct CheckField {
  void operator()(const legacy::Date& d) const {
    if (d.empty()) {
      FUZZ_CHECK(d.month == 0 && d.day == 0);
      return;
    }
    FUZZ_CHECK(d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31);
  }
  void operator()(const legacy::Decimal& n) const { FUZZ_CHECK(n.scale >= 0 && n.scale <= 255); }
  template <std::size_t N>
  void operator()(const legacy::Text<N>&) const {}
};
constexpr CheckField checkField;

template <class Rec>
void readAsDeclared(MemoryFileIo& io, bool streaming, legacy::Codepage codepage) {
  CountingErrors errors;
  CountingWarnings warnings;
  legacy::Table<Rec> table(io);
  table.bind(kPath);
  table.setCodepage(codepage);
  table.setWarningReporter(&warnings);
  if (!table.open(errors)) {
    FUZZ_CHECK(errors.fatals == 1);
    FUZZ_CHECK(!table.isOpen());
    return;
  }
  FUZZ_CHECK(errors.fatals == 0);
  const std::int64_t count = table.count();
  FUZZ_CHECK(count >= 0);
  for (const legacy::Finding& w : table.headerWarnings()) FUZZ_CHECK(!legacy::describe(w).empty());

  std::int64_t delivered[2] = {0, 0};
  for (int pass = 0; pass < 2; ++pass) {
    streaming ? table.streamOn() : table.streamOff();
    table.clear();
    table.rewind();
    std::uint64_t last = 0;
    while (table.next()) {
      const std::uint64_t number = table.recordNumber();
      FUZZ_CHECK(number > last);
      FUZZ_CHECK(number <= static_cast<std::uint64_t>(count));
      last = number;
      ++delivered[pass];
      Rec row = table.row();
      row.fields(checkField);
    }
    FUZZ_CHECK(!table.next());  // the end stays the end
    streaming = !streaming;
  }
  FUZZ_CHECK(delivered[0] == delivered[1]);
  FUZZ_CHECK(delivered[0] <= count);
  table.close();
  FUZZ_CHECK(!table.isOpen());
}

void readGenerically(MemoryFileIo& io, bool streaming) {
  legacy::FileStatus status;
  auto file = legacy::DbfFile::open(io, kPath, false, status);
  if (!file) {
    FUZZ_CHECK(!status.ok());
    FUZZ_CHECK(!status.text.empty());
    return;
  }
  const std::size_t size = io.files[kPath].size();
  FUZZ_CHECK(file->recordLength() >= 1);
  int offset = 1;
  for (const legacy::DbfColumn& c : file->columns()) {
    FUZZ_CHECK(c.width > 0);
    FUZZ_CHECK(c.offset == offset);
    offset += c.width;
    FUZZ_CHECK(file->findColumn(c.name) >= 0);
  }
  FUZZ_CHECK(offset == file->recordLength());
  FUZZ_CHECK(file->recordsInFile() * static_cast<std::uint64_t>(file->recordLength()) <= size);
  file->setStreaming(streaming);
  CountingWarnings warnings;
  std::uint64_t n = 0;
  unsigned sum = 0;
  while (file->next(&warnings)) {
    ++n;
    FUZZ_CHECK(file->recordNumber() <= file->count());
    FUZZ_CHECK(file->recordNumber() <= file->recordsInFile());
    const char* rec = file->record();
    FUZZ_CHECK(rec[0] != '*');
    // Touches every byte of the record, so that a record pointing past its buffer is seen.
    for (int i = 0; i < file->recordLength(); ++i) sum += static_cast<unsigned char>(rec[i]);
  }
  FUZZ_CHECK(!file->readFailed());  // the file does not change under the reader
  FUZZ_CHECK(n <= file->count());
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFileIo io;
  io.files[kPath] = std::string(reinterpret_cast<const char*>(data), size);
  // The last byte picks the reading mode, so that the table bytes themselves stay as given.
  const std::uint8_t mode = size > 0 ? data[size - 1] : 0;
  const bool streaming = (mode & 1) != 0;
  const legacy::Codepage codepage = (mode & 2) != 0 ? legacy::Codepage::Cp850 : legacy::Codepage::None;

  readGenerically(io, streaming);
  readAsDeclared<legacy::EMPDOS>(io, streaming, codepage);
  readAsDeclared<legacy::HISDOS>(io, streaming, codepage);
  readAsDeclared<legacy::PLCDOS>(io, streaming, codepage);
  readAsDeclared<legacy::LANDOS>(io, streaming, codepage);
  readAsDeclared<legacy::DIADOS>(io, streaming, codepage);
  // Opening never writes: the bytes are what they were.
  FUZZ_CHECK(io.files.size() == 1);
  FUZZ_CHECK(io.files[kPath].size() == size);
  return 0;
}
