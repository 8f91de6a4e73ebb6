/*
 * Checks the dBase table driver from four sides: tables made by other programs against the values
 * dbfread took from them, headers that must be refused, scans over flags, end marks and counts
 * that disagree, and the bytes written for new tables. Most made-up tables start as bytes from
 * DbfFile::image, get one or two bytes changed, and are opened from memory, where a log of reads
 * shows how often and where the driver read and lets one chosen read fail. Several tests depend on
 * whether a scan starts at the open or after a rewind, because a rewind drops the records read
 * with the header.
 */
#include "legacy/dbf.h"
#include "legacy/findings_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/codepage.h"
#include "legacy/values.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace legacy {
namespace {

namespace fs = std::filesystem;

// The samples are found from the path of this source file, two directories up, so the source tree
// has to be present where the tests run.
fs::path dataDir() { return fs::path(__FILE__).parent_path().parent_path() / "tests" / "data" / "dbf"; }

// Opens a sample read-only through the real file layer. A refusal comes back as nullptr with the
// reason in `status`, so callers print status.text when the pointer is empty.
std::unique_ptr<DbfFile> openSample(const std::string& name, FileStatus& status) {
  return DbfFile::open(systemFileIo(), (dataDir() / name).string(), false, status);
}

// Files held in memory, with every read recorded and a read that can be made to fail.
using MemoryIo = testkit::MemoryFileIo;
using testkit::ReadLog;

// A plain table of two columns (C 6, N 4,1), with records "r1".."rn".
std::vector<DbfColumn> twoColumns() {
  // The offsets stay 0 because image() does not use them; open() works them out from the widths, 1
  // for NAME and 7 for VALUE.
  return {DbfColumn{"NAME", 'C', 6, 0, 0}, DbfColumn{"VALUE", 'N', 4, 1, 0}};
}
// Each row is 10 bytes, the name padded to 6 and " 1.5" filling the 4 of VALUE, so image() neither
// pads nor cuts it. Names stay whole up to record 99999. For versions 0x30 and 0x31 image() puts
// 263 more bytes in the header, so kHeader does not give the start of the records there.
std::string tableOf(int records, int version = 0x03, bool endMarker = true) {
  std::vector<std::string> rows;
  for (int i = 1; i <= records; ++i) {
    std::string name = "r" + std::to_string(i);
    name.resize(6, ' ');
    rows.push_back(name + " 1.5");
  }
  return DbfFile::image(twoColumns(), rows, version, endMarker);
}
// 97 bytes; the last of them, at offset 96, is the terminator.
constexpr std::size_t kHeader = 32 + 2 * 32 + 1;  // header length of twoColumns()
// One flag byte, 6 of NAME and 4 of VALUE.
constexpr std::size_t kRecord = 11;                // record length of twoColumns()

// `record` counts from 1, like recordNumber(): the flag of record 3 is at 97 + 2 x 11 = 119. It
// fits only images of twoColumns() without the longer Visual FoxPro header.
void setFlag(std::string& image, int record, char flag) { image[kHeader + (record - 1) * kRecord] = flag; }
// Overwrites the header's count, bytes 4 to 7 with the lowest first, and leaves the records alone,
// which is how the tests make a count that disagrees with the file.
void setCount(std::string& image, std::uint32_t count) {
  for (int i = 0; i < 4; ++i) image[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
}

// Skips the flag byte and copies NAME with its padding. The copy matters: record() points into the
// driver's buffer, which a later next() may fill again. Call it only after next() returned true.
std::string nameOf(const DbfFile& f) { return std::string(f.record() + 1, 6); }

// What a scan delivered, the two lists in step: names[i] belongs to the record numbers[i].
struct Scan {
  std::vector<std::uint64_t> numbers;
  std::vector<std::string> names;
};
// Rewinds first, so the records that came with the header are dropped and the scan reads the file;
// the tests that count reads rely on this. A read error also ends the loop, so a short result
// needs a look at readFailed(). The names mean something only where the table starts with a 6-byte
// text column.
Scan scanAll(DbfFile& f, WarningReporter* reporter = nullptr) {
  Scan s;
  f.rewind();
  while (f.next(reporter)) {
    s.numbers.push_back(f.recordNumber());
    s.names.push_back(nameOf(f));
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Real files written by other tools, against what dbfread read from them
// ---------------------------------------------------------------------------------------------

std::string unescapeTsv(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (s[i] == '\\' && i + 1 < s.size()) {
      // Stepping past the escaped character keeps it from being read again: two backslashes and a
      // t become one backslash and a t, not a tab. A character other than t, n or r stands for
      // itself.
      const char c = s[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Splits on the real tabs first and unescapes each cell afterwards, so an escaped tab stays inside
// its cell. Binary mode keeps the bytes as they are on Windows too. A file that cannot be opened
// gives no rows, which the caller has to check.
std::vector<std::vector<std::string>> readTsv(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream fields(line);
    while (std::getline(fields, cell, '\t')) cells.push_back(unescapeTsv(cell));
    // getline reports no field after a last tab, so an empty last cell is added by hand: "0", tab,
    // "abc", tab gives three cells, not two.
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Writes a Decimal with as many decimals as its scale: digits 15 with scale 1 give "1.5", and
// digits 5 with scale 2 are padded to "005" and give "0.05".
std::string digitsText(const Decimal& d) {
  std::string s;
  UInt128 v = d.digits;
  // The digits come off the low end, each put in front of the last. Testing at the end of the loop
  // gives the value 0 its one digit.
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  while (static_cast<int>(s.size()) <= d.scale) s.insert(s.begin(), '0');
  // The padding above left at least one digit more than the scale, so the point has a digit before
  // it.
  if (d.scale > 0) s.insert(s.end() - d.scale, '.');
  return (d.negative ? "-" : "") + s;
}

// The form the expected files use for dates. An empty date is not meant to come here; the caller
// turns it into an empty text first.
std::string dateText(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// Drops blanks and NUL bytes at the end only, since both occur as padding; blanks at the start
// belong to the value.
std::string stripRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

struct Sample {
  const char* file;
  bool compareTexts;  // false where dbfread decoded the texts from a code page other than Windows-1252
};

// Has no state of its own; each Sample in the list below becomes a separate test.
class RealSample : public ::testing::TestWithParam<Sample> {};

// The expected file has a heading row of column names and then one row per record, deleted ones
// included. Its first cell is the deletion mark, "0" for a live record. With the heading at index
// 0, tsv[n] is the row of physical record n.
TEST_P(RealSample, RowsFlagsAndValuesAgreeWithDbfread) {
  const Sample sample = GetParam();
  const auto tsv = readTsv(dataDir() / (std::string(sample.file) + ".expected.tsv"));
  ASSERT_FALSE(tsv.empty());
  FileStatus status;
  auto f = openSample(sample.file, status);
  ASSERT_TRUE(f) << status.text;
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(f->headerWarnings().empty()) << describe(f->headerWarnings().front());
  ASSERT_EQ(tsv[0].size(), f->columns().size() + 1);
  // dbfread keeps its rows as dictionaries: of columns that share a name (dbf__dbase_03.dbf has
  // two Point_ID), a row holds one value, the last column's, at the place of the first.
  std::vector<std::string> names;
  std::vector<int> cell(f->columns().size(), -1);  // the row cell holding a file column's value
  // Follows the rule above for repeated names. For columns A, B, A the cells become -1, 2 and 1:
  // the second A takes over the place of the first, and the first is no longer compared.
  for (std::size_t c = 0; c < f->columns().size(); ++c) {
    const std::string& name = tsv[0][c + 1];
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) it = names.insert(names.end(), name);
    for (std::size_t earlier = 0; earlier < c; ++earlier) {
      if (tsv[0][earlier + 1] == name) cell[earlier] = -1;
    }
    cell[c] = static_cast<int>(it - names.begin()) + 1;
  }
  const std::size_t rows = tsv.size() - 1;
  // Both numbers include deleted records, and so do the expected rows.
  EXPECT_EQ(f->count(), rows);
  EXPECT_EQ(f->recordsInFile(), rows);

  std::vector<std::uint64_t> live;
  for (std::size_t i = 1; i <= rows; ++i) {
    // Rows are as wide as the distinct names plus the deletion mark, so they can be shorter than
    // the heading row.
    ASSERT_EQ(tsv[i].size(), names.size() + 1) << "row " << i;
    if (tsv[i][0] == "0") live.push_back(i);
  }

  // Both ways of reading run on the same open table; the rewind is what lets the second pass start
  // after the first has reached the end.
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streaming" : "record by record");
    f->setStreaming(streaming);
    fixtures::RecordingWarnings warnings;
    f->rewind();
    std::vector<std::uint64_t> delivered;
    while (f->next(&warnings)) {
      const std::uint64_t n = f->recordNumber();
      delivered.push_back(n);
      // Has to stop the test rather than only report, because the next line uses n as an index.
      ASSERT_LE(n, rows);
      const std::vector<std::string>& expected = tsv[n];
      for (std::size_t c = 0; c < f->columns().size(); ++c) {
        if (cell[c] < 0) continue;
        const DbfColumn& col = f->columns()[c];
        // A view into the driver's buffer, good until the next call of next().
        const std::string_view raw(f->record() + col.offset, static_cast<std::size_t>(col.width));
        const std::string& want = expected[static_cast<std::size_t>(cell[c])];
        SCOPED_TRACE("record " + std::to_string(n) + " column " + col.name + " raw \"" + std::string(raw) + "\"");
        if (col.type == 'C') {
          if (sample.compareTexts) {
            EXPECT_EQ(windows1252ToUtf8(stripRight(raw)), want);
          }
        } else if (col.type == 'N' || col.type == 'F') {
          Decimal d;
          EXPECT_TRUE(parseNumberColumn(raw, d));
          // An empty expected cell is a number column without a value; the driver reads such a
          // column successfully, as zero.
          if (want.empty()) {
            EXPECT_TRUE(d.isZero());
          } else {
            // Compared as doubles because the two texts may differ in form for the same number,
            // such as "1.50" and "1.5".
            EXPECT_EQ(std::strtod(digitsText(d).c_str(), nullptr), std::strtod(want.c_str(), nullptr));
          }
        } else if (col.type == 'D') {
          Date d;
          EXPECT_TRUE(parseDateColumn(raw, d));
          EXPECT_EQ(d.empty() ? std::string() : dateText(d), want);
        }
      }
    }
    // next() returns false for a read error as well as at the end, so this tells the two apart.
    EXPECT_FALSE(f->readFailed());
    EXPECT_TRUE(warnings.messages.empty());
    EXPECT_EQ(delivered, live);  // deleted rows are exactly the ones skipped
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealSample,
    ::testing::Values(Sample{"dbf__dbase_03.dbf", true}, Sample{"dbf__dbase_31.dbf", true},
                      Sample{"dbf__dbase_8b.dbf", true}, Sample{"dbf__polygon.dbf", true},
                      Sample{"dbf__cp1251.dbf", false}, Sample{"dbase-rs__stations.dbf", true},
                      Sample{"dbase-rs__KUNDEN-schema-only.DBF", true}, Sample{"dbase-rs__cp936.dbf", false},
                      Sample{"dbfread__people.dbf", true}, Sample{"dbfread__memotest.dbf", true},
                      Sample{"DBFFile__PYACFL.DBF", true}, Sample{"DBFFile__vfp9_30_memo.dbf", true},
                      Sample{"javadbf__agencias.dbf", true}, Sample{"javadbf__continents.dbf", true},
                      Sample{"javadbf__javadbf.dbf", true}, Sample{"javadbf__provincias_es.dbf", true},
                      Sample{"javadbf__sids.dbf", true}, Sample{"shapelib__cities.dbf", true},
                      Sample{"shapelib__csah.dbf", true}),
    [](const ::testing::TestParamInfo<Sample>& info) {
      // GoogleTest takes only letters, digits and underscores in these names, so
      // "dbf__polygon.dbf" becomes "dbf__polygon_dbf".
      std::string name;
      for (const char* p = info.param.file; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(RealFiles, PeopleHasItsThirdRowDeleted) {
  FileStatus status;
  auto f = openSample("dbfread__people.dbf", status);
  ASSERT_TRUE(f) << status.text;
  EXPECT_EQ(f->version(), 0x03);
  ASSERT_EQ(f->columns().size(), 2u);
  EXPECT_EQ(f->columns()[0].name, "NAME");
  EXPECT_EQ(f->columns()[0].type, 'C');
  EXPECT_EQ(f->columns()[0].offset, 1);
  EXPECT_EQ(f->columns()[1].name, "BIRTHDATE");
  EXPECT_EQ(f->columns()[1].type, 'D');
  EXPECT_EQ(f->columns()[1].width, 8);
  EXPECT_EQ(f->findColumn("birthdate"), 1);
  EXPECT_EQ(f->findColumn("AGE"), -1);
  EXPECT_EQ(f->count(), 3u);  // deleted rows included
  // The count is 3 but only records 1 and 2 arrive; the third is passed over for its flag.
  const Scan s = scanAll(*f);
  EXPECT_EQ(s.numbers, (std::vector<std::uint64_t>{1, 2}));
}

TEST(RealFiles, DBaseIIIWithMemoIsReadWithoutItsMemoFile) {
  FileStatus status;
  auto f = openSample("dbf__dbase_83.dbf", status);
  ASSERT_TRUE(f) << status.text;
  EXPECT_EQ(f->version(), 0x83);
  EXPECT_EQ(f->count(), 67u);
  // As many delivered as counted, so this table has no deleted records.
  EXPECT_EQ(scanAll(*f).numbers.size(), 67u);
  EXPECT_TRUE(f->headerWarnings().empty());
}

TEST(RealFiles, CyrillicTextsAreReadByteForByte) {
  for (const char* name : {"javadbf__060.dbf", "dbf__dbase_03_cyrillic.dbf"}) {
    FileStatus status;
    auto f = openSample(name, status);
    ASSERT_TRUE(f) << name << ": " << status.text;
    // Holds because neither table has a deleted record; with one, the scan would deliver fewer
    // than count().
    EXPECT_EQ(scanAll(*f).numbers.size(), f->count()) << name;
  }
}

TEST(RealFiles, NumberPaddedWithNulBytes) {
  FileStatus status;
  auto f = openSample("dbase-rs__contain_null_padded_numeric.dbf", status);
  ASSERT_TRUE(f) << status.text;
  // No rewind before this, so the record may come straight from the bytes read with the header.
  ASSERT_TRUE(f->next(nullptr));
  const DbfColumn& c = f->columns()[0];
  Decimal d;
  EXPECT_TRUE(parseNumberColumn(std::string_view(f->record() + c.offset, static_cast<std::size_t>(c.width)), d));
  EXPECT_EQ(digitsText(d), "1234");
}

TEST(RealFiles, TextColumnWithADecimalByteKeepsItsPlainWidth) {
  FileStatus status;
  auto f = openSample("javadbf__wrong-exented-character-field.dbf", status);
  ASSERT_TRUE(f) << status.text;
  const int i = f->findColumn("FLUGHOEHE");
  ASSERT_GE(i, 0);
  // The byte after the width is not taken as the high part of a wide column, because the plain
  // widths plus 1 already give the record length of 121. Counting it would make the column at
  // least 264 wide.
  EXPECT_EQ(f->columns()[static_cast<std::size_t>(i)].width, 8);
  EXPECT_EQ(f->recordLength(), 121);
  EXPECT_EQ(scanAll(*f).numbers.size(), 16u);
}

TEST(RealFiles, DBase7IsRefusedNamingItsVersion) {
  FileStatus status;
  // The version byte is checked before the lengths and columns, so nothing else in the header
  // affects this message.
  EXPECT_FALSE(openSample("dbf__dbase_8c.dbf", status));
  EXPECT_EQ(status.error, FileError::NotATable);
  EXPECT_EQ(status.text, "Versão de tabela não suportada: 0x8C (90)");
}

TEST(RealFiles, HeaderWithoutTerminatorIsRefused) {
  FileStatus status;
  EXPECT_FALSE(openSample("javadbf__continents_no_header_record_terminator.dbf", status));
  EXPECT_EQ(status.error, FileError::NotATable);
  EXPECT_EQ(status.text, "Cabeçalho sem o terminador 0x0D após as descrições das colunas (90)");
}

// ---------------------------------------------------------------------------------------------
// Headers that are not a dBase table
// ---------------------------------------------------------------------------------------------

class BadHeader : public ::testing::Test {
 protected:
  // Stores the image as T.DBF in place of the one before and expects the driver's own refusal. The
  // status is returned so that each test checks only the text, which tells one refusal from
  // another.
  FileStatus openImage(const std::string& image) {
    io.files["T.DBF"] = image;
    FileStatus status;
    auto f = DbfFile::open(io, "T.DBF", false, status);
    EXPECT_FALSE(f);
    EXPECT_EQ(status.error, FileError::NotATable);
    EXPECT_EQ(status.code, kDbfErrorBadHeader);
    return status;
  }
  MemoryIo io;
  // 131 bytes: a header of 97, three records of 11 and the end mark. Each test spoils a copy, so a
  // refusal comes from that one change.
  std::string good = tableOf(3);
};

TEST_F(BadHeader, ZeroLengthFile) {
  EXPECT_EQ(openImage("").text, "Arquivo vazio, sem cabeçalho de tabela (90)");
}

TEST_F(BadHeader, ShorterThanTheFixedHeader) {
  EXPECT_EQ(openImage(good.substr(0, 20)).text, "Arquivo truncado: 20 bytes, menos que os 32 do cabeçalho (90)");
}

TEST_F(BadHeader, CutInsideTheColumnDescriptors) {
  // The 50 bytes include the whole fixed part, so the header length can be read; it is compared
  // with the file size before the columns are looked at.
  EXPECT_EQ(openImage(good.substr(0, 50)).text,
            "Arquivo truncado: o cabeçalho declara 97 bytes, o arquivo tem 50 (90)");
}

TEST_F(BadHeader, UnknownVersion) {
  // Includes 0x02 and 0x04, the neighbours of the accepted 0x03, and both ends of the byte's
  // range.
  for (int version : {0x00, 0x02, 0x04, 0x7B, 0x8C, 0xFB, 0xFF}) {
    std::string image = good;
    image[0] = static_cast<char>(version);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", version);
    EXPECT_EQ(openImage(image).text, "Versão de tabela não suportada: " + std::string(hex) + " (90)");
  }
}

TEST_F(BadHeader, NoTerminator) {
  std::string image = good;
  // Without its terminator the search runs on into the records: bytes 96 to 127 pass for a third
  // column, and at 128 there is no room for another 32 bytes in a file of 131.
  image[kHeader - 1] = ' ';
  EXPECT_EQ(openImage(image).text, "Cabeçalho sem o terminador 0x0D após as descrições das colunas (90)");
}

TEST_F(BadHeader, HeaderLengthShorterThanItsColumns) {
  std::string image = good;
  // The driver searches past the declared header length, so it still finds the terminator at
  // offset 96 and can report the wrong length instead of a missing terminator.
  image[8] = static_cast<char>(kHeader - 1);  // 32 + 32 x 2, one short of the terminator
  EXPECT_EQ(openImage(image).text, "Comprimento do cabeçalho 96 menor que o das 2 colunas descritas (97) (90)");
}

TEST_F(BadHeader, RecordLengthNotTheSumOfTheWidths) {
  // The right value is 11. Zero matters most: it must be refused before the driver divides by the
  // record length to count the records in the file.
  for (int length : {0, 10, 12, 255}) {
    std::string image = good;
    image[10] = static_cast<char>(length);
    EXPECT_EQ(openImage(image).text, "Comprimento de registro " + std::to_string(length) +
                                         " diferente da soma das larguras das colunas mais 1 (11) (90)");
  }
}

TEST_F(BadHeader, ZeroWidthColumn) {
  std::string image = good;
  // The second descriptor starts at 64 and its width is at 64 + 16 = 80. The record length of 7
  // below is 1 + 6, so the zero width is the one thing left to refuse.
  image[32 + 32 + 16] = 0;  // VALUE
  image[10] = 7;            // and a record length that agrees
  EXPECT_EQ(openImage(image).text, "Coluna VALUE com largura zero (90)");
}

TEST(DbfOpen, FailuresOfTheFileLayerKeepTheirText) {
  MemoryIo io;
  FileStatus status;
  // The driver passes on the status of a failed open as it got it, so code and text carry the
  // system's number and not the driver's 90.
  EXPECT_FALSE(DbfFile::open(io, "NONE.DBF", true, status));
  EXPECT_EQ(status.error, FileError::NotFound);
  EXPECT_EQ(status.code, ENOENT);
  EXPECT_EQ(status.text, "Arquivo ou diretório não encontrado (2)");

  fixtures::TempDir dir;
  // A real directory with a table's name, opened through the real file layer, since the texts for
  // it depend on the platform.
  std::filesystem::create_directory(dir.path() / "T.DBF");
  EXPECT_FALSE(DbfFile::open(systemFileIo(), (dir.path() / "T.DBF").string(), false, status));
  EXPECT_EQ(status.error, FileError::NotAFile);
#ifdef _WIN32
  EXPECT_EQ(status.text, "É um diretório (5)");  // Windows refuses a directory with "access denied"
#else
  EXPECT_EQ(status.text, "É um diretório (21)");
#endif
}

TEST(DbfOpen, ReadErrorInTheHeader) {
  MemoryIo io;
  io.files["T.DBF"] = tableOf(2);
  // Reads are numbered from 0, so this fails the read of the header. The driver answers a failed
  // read there with the text of EIO.
  io.log.failAt = 0;
  FileStatus status;
  EXPECT_FALSE(DbfFile::open(io, "T.DBF", false, status));
  EXPECT_EQ(status.error, FileError::Other);
  EXPECT_EQ(status.text, "Erro de entrada/saída (5)");
}

// Columns whose descriptors go on past the first read are read in a second one.
TEST(DbfOpen, AHeaderLongerThanTheFirstRead) {
  std::vector<DbfColumn> columns;
  // 300 columns make a header of 32 + 300 x 32 + 1 = 9633 bytes. The first read of 4608 holds just
  // 143 descriptors, so the terminator is not among them.
  for (int i = 0; i < 300; ++i) columns.push_back(DbfColumn{"C" + std::to_string(i), 'C', 1, 0, 0});
  MemoryIo io;
  // Only the last column holds a z, so finding it at record()[300] shows that the columns and the
  // start of the records were placed right.
  io.files["T.DBF"] = DbfFile::image(columns, {std::string(299, 'a') + "z"});
  FileStatus status;
  auto f = DbfFile::open(io, "T.DBF", false, status);
  ASSERT_TRUE(f) << status.text;
  ASSERT_EQ(f->columns().size(), 300u);
  EXPECT_EQ(f->columns().back().name, "C299");
  EXPECT_EQ(f->columns().back().offset, 300);
  f->setStreaming(true);
  f->rewind();
  ASSERT_TRUE(f->next(nullptr));
  EXPECT_EQ(f->record()[300], 'z');
  EXPECT_FALSE(f->next(nullptr));
}

TEST(DbfOpen, EveryAcceptedVersionReadsTheSameRows) {
  for (int version : {0x03, 0x83, 0x8B, 0xF5, 0x30, 0x31}) {
    SCOPED_TRACE(version);
    MemoryIo io;
    // For 0x30 and 0x31 the header is 97 + 263 = 360 bytes long, so the same rows come out only if
    // the records are looked for at the declared header length and not right after the terminator.
    io.files["T.DBF"] = tableOf(3, version);
    FileStatus status;
    auto f = DbfFile::open(io, "T.DBF", false, status);
    ASSERT_TRUE(f) << status.text;
    EXPECT_EQ(f->version(), version);
    EXPECT_TRUE(f->headerWarnings().empty());
    EXPECT_EQ(scanAll(*f).names, (std::vector<std::string>{"r1    ", "r2    ", "r3    "}));
  }
}

TEST(DbfOpen, CountAtTheFormatsLimitRefusesWritableOpens) {
  MemoryIo io;
  std::string image = tableOf(2);
  setCount(image, 0xFFFFFFFF);
  io.files["T.DBF"] = image;
  FileStatus status;
  EXPECT_FALSE(DbfFile::open(io, "T.DBF", true, status));
  EXPECT_EQ(status.error, FileError::RecordLimit);
  EXPECT_EQ(status.text, "Limite de registros atingido: 4294967295 (90)");
  // The limit concerns writable opens only. Read-only, the driver takes the smaller of the count
  // and the 2 records in the file; open() resets `status` first, so the earlier refusal does not
  // linger.
  auto f = DbfFile::open(io, "T.DBF", false, status);
  ASSERT_TRUE(f) << status.text;
  EXPECT_EQ(scanAll(*f).numbers.size(), 2u);  // as many as the file holds
}

TEST(DbfOpen, WideFoxProTextColumn) {
  // FoxPro keeps a C width of 300 as 44 + 256 x 1 in bytes 16-17.
  std::vector<DbfColumn> columns = {DbfColumn{"LONG", 'C', 300, 0, 0}, DbfColumn{"N", 'N', 2, 0, 0}};
  MemoryIo io;
  // The low width bytes give 44 + 2 + 1 = 47, but the record length is 303. Adding the high byte
  // of the C column gives 300 + 2 + 1, which agrees, so the driver takes the wide reading.
  io.files["T.DBF"] = DbfFile::image(columns, {std::string(299, 'x') + "y" + " 7"});
  FileStatus status;
  auto f = DbfFile::open(io, "T.DBF", false, status);
  ASSERT_TRUE(f) << status.text;
  EXPECT_EQ(f->columns()[0].width, 300);
  EXPECT_EQ(f->columns()[1].offset, 301);
  ASSERT_TRUE(f->next(nullptr));
  EXPECT_EQ(f->record()[300], 'y');
  EXPECT_EQ(std::string(f->record() + 301, 2), " 7");
}

// ---------------------------------------------------------------------------------------------
// Deletion flags, end markers and counts that lie
// ---------------------------------------------------------------------------------------------

class Records : public ::testing::Test {
 protected:
  // The whole path is used, not just the name, because it appears in the findings that the tests
  // compare.
  std::unique_ptr<DbfFile> openImage(const std::string& image) {
    io.files["/data/T.DBF"] = image;
    FileStatus status;
    auto f = DbfFile::open(io, "/data/T.DBF", false, status);
    EXPECT_TRUE(f) << status.text;
    return f;
  }
  // No read reaches past the end of the file.
  void expectReadsInside(std::size_t size) {
    for (const auto& [offset, length] : io.log.reads) EXPECT_LE(offset + length, size) << "read at " << offset;
  }
  MemoryIo io;
  fixtures::RecordingWarnings warnings;
};

TEST_F(Records, DeletedRowsAreSkippedButCounted) {
  std::string image = tableOf(4);
  setFlag(image, 2, '*');
  setFlag(image, 4, '*');
  auto f = openImage(image);
  EXPECT_EQ(f->count(), 4u);
  const Scan s = scanAll(*f, &warnings);
  // Record numbers stay physical: the second record delivered is number 3, not 2.
  EXPECT_EQ(s.numbers, (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(s.names, (std::vector<std::string>{"r1    ", "r3    "}));
  EXPECT_TRUE(warnings.messages.empty());
}

TEST_F(Records, AnUnusualFlagIsDeliveredWithAWarning) {
  std::string image = tableOf(3);
  setFlag(image, 2, 'X');
  auto f = openImage(image);
  RecordingFindings found;
  EXPECT_EQ(scanAll(*f, &found).numbers, (std::vector<std::uint64_t>{1, 2, 3}));
  // The finding carries the record's number and the flag itself; the record is still delivered in
  // its place.
  EXPECT_EQ(found.findings, (std::vector<Finding>{{Finding::Kind::DeletionFlag, "/data/T.DBF", 2, {}, {}, "X", {}}}));
}

// A 0x1A where a flag should be, and counts that lie: what is delivered, and the records lost.
// The stretches of a RecordsNotRead finding are (why, first, last, lost).
TEST_F(Records, TheEndOfATableAndTheRecordsLost) {
  const auto insertMarker = [](std::string image, int record, std::size_t header = kHeader, std::size_t length = kRecord) {
    // Puts the byte in front of the record's flag, so that record and every later one move on by
    // one and the file grows by one. For record 3 that is offset 119.
    image.insert(header + static_cast<std::size_t>(record - 1) * length, 1, '\x1A');
    return image;
  };
  // Columns that read the same one byte later (texts only): only the file's size tells.
  const std::vector<DbfColumn> texts = {DbfColumn{"NAME", 'C', 4, 0, 0}};
  // Blank rows read as records at their places and one byte later alike, which leaves the driver
  // only the size to go by.
  const std::vector<std::string> blankRows(5, "    ");
  constexpr std::size_t kTextsHeader = 32 + 32 + 1;
  constexpr std::size_t kTextsRecord = 5;
  struct Case {
    const char* what;
    std::string image;
    std::vector<std::uint64_t> delivered;
    std::vector<std::uint64_t> lost;  // the stretches; empty: nothing lost
    bool markerWarning;               // the record with the 0x1A flag delivered with a warning
  };
  std::string damaged = tableOf(6);
  // Records 4 to 6 read well where they stand, and one byte later a letter of NAME falls on the
  // flag, so the 0x1A is taken for a damaged flag.
  setFlag(damaged, 3, 0x1A);
  std::string damagedLast = tableOf(6);
  // With no record after it there is nothing to compare, so the mark is taken as the end and
  // record 6 counts as lost.
  setFlag(damagedLast, 6, 0x1A);
  std::string below = tableOf(6);
  setCount(below, 4);
  std::string belowDeleted = tableOf(6);
  setCount(belowDeleted, 4);
  // Records 5 and 6 still form the stretch, but only the live one counts as lost.
  setFlag(belowDeleted, 6, '*');
  std::string allDeletedBeyond = tableOf(5);
  setCount(allDeletedBeyond, 4);
  setFlag(allDeletedBeyond, 5, '*');
  std::string above = tableOf(4);
  setCount(above, 6);
  // Four whole records and 3 bytes of the fifth, while the count still says 6; the piece is not a
  // record.
  std::string cut = tableOf(6, 0x03, false).substr(0, kHeader + 4 * kRecord + 3);
  std::string textsDamaged = DbfFile::image(texts, blankRows);
  // The flag of the third record, at 65 + 2 x 5 = 75, overwritten and not inserted. The bytes past
  // the whole records are then just the closing 0x1A, which the driver leaves out, so none is
  // over. The inserted mark leaves one over.
  textsDamaged[kTextsHeader + 2 * kTextsRecord] = 0x1A;
  const std::vector<Case> cases = {
      {"a damaged flag, the records after it at their places", damaged, {1, 2, 3, 4, 5, 6}, {}, true},
      {"a 0x1A written into the file, every later record a byte on", insertMarker(tableOf(6), 3), {1, 2},
       {Finding::EndMarker, 3, 6, 4}, false},
      {"a 0x1A at the last record: nothing after it", damagedLast, {1, 2, 3, 4, 5}, {Finding::EndMarker, 6, 6, 1},
       false},
      {"the header counts fewer records than the file holds", below, {1, 2, 3, 4}, {Finding::PastCount, 5, 6, 2},
       false},
      {"a deleted record past the count is no loss", belowDeleted, {1, 2, 3, 4}, {Finding::PastCount, 5, 6, 1},
       false},
      {"only deleted records past the count", allDeletedBeyond, {1, 2, 3, 4}, {}, false},
      {"the header counts more records than the file holds", above, {1, 2, 3, 4}, {Finding::FileEnds, 5, 6, 2},
       false},
      {"a file cut inside its counted records", cut, {1, 2, 3, 4}, {Finding::FileEnds, 5, 6, 2}, false},
      {"a 0x1A written into a file of text columns: the byte over tells", insertMarker(DbfFile::image(texts, blankRows), 3, kTextsHeader, kTextsRecord),
       {1, 2}, {Finding::EndMarker, 3, 5, 3}, false},
      {"a damaged flag in a file of text columns: no byte over", textsDamaged, {1, 2, 3, 4, 5}, {}, true},
  };
  for (const Case& c : cases) {
    for (bool streaming : {false, true}) {
      // A new log for each run, so the check of the reads at the end concerns this image only.
      io.log = ReadLog{};
      // Opened again for each way of reading because the losses are worked out once per open
      // table; a second scan of the same one would not test them.
      auto f = openImage(c.image);
      ASSERT_TRUE(f) << c.what;
      f->setStreaming(streaming);
      RecordingFindings found;
      std::vector<std::uint64_t> delivered;  // numbers only: the tables here are not all of twoColumns()
      f->rewind();
      while (f->next(&found)) delivered.push_back(f->recordNumber());
      EXPECT_EQ(delivered, c.delivered) << c.what;
      EXPECT_FALSE(f->readFailed()) << c.what;
      // Once a scan has ended, next() keeps returning false until a rewind or a seek.
      EXPECT_FALSE(f->next(&found)) << c.what;  // and stays at the end
      std::vector<Finding> markers;
      for (const Finding& x : found.findings)
        if (x.kind == Finding::Kind::DeletionFlag && x.detail == "\x1A") markers.push_back(x);
      EXPECT_EQ(markers.size(), c.markerWarning ? 1u : 0u) << c.what;
      // All stretches go into a single finding, with record number 0 because it concerns the table
      // and not one record.
      const std::vector<Finding> expected =
          c.lost.empty() ? std::vector<Finding>{}
                         : std::vector<Finding>{{Finding::Kind::RecordsNotRead, "/data/T.DBF", 0, {}, {}, {}, c.lost}};
      EXPECT_EQ(f->lostRecords(), expected) << c.what;
      expectReadsInside(c.image.size());
    }
  }
}

TEST_F(Records, DeletedRecordsAreDeliveredOnlyWhenAsked) {
  std::string image = tableOf(3);
  setFlag(image, 2, '*');
  auto f = openImage(image);
  // The setting outlasts the rewind in scanAll. A '*' is a known flag, so delivering the record
  // brings no warning.
  f->setDeliverDeleted(true);
  RecordingFindings found;
  EXPECT_EQ(scanAll(*f, &found).numbers, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_TRUE(found.findings.empty());
}

// The header's count, the whole records in the file, the bytes beyond them, the most that are read.
Finding countMismatch(std::vector<std::uint64_t> counts) {
  return Finding{Finding::Kind::CountMismatch, "/data/T.DBF", 0, {}, {}, {}, std::move(counts)};
}

TEST_F(Records, CountLargerThanTheFileHolds) {
  std::string image = tableOf(3);
  setCount(image, 10);
  auto f = openImage(image);
  EXPECT_EQ(f->count(), 10u);
  EXPECT_EQ(f->recordsInFile(), 3u);
  ASSERT_EQ(f->headerWarnings().size(), 1u);
  // No bytes are over although the file ends with a 0x1A, since one closing mark is left out. The
  // last number is the smaller of count and records held.
  EXPECT_EQ(f->headerWarnings()[0], countMismatch({10, 3, 0, 3}));
  for (bool streaming : {false, true}) {
    f->setStreaming(streaming);
    EXPECT_EQ(scanAll(*f).numbers.size(), 3u);
  }
  expectReadsInside(image.size());
}

TEST_F(Records, CountSmallerThanTheFileHolds) {
  std::string image = tableOf(3);
  setCount(image, 2);
  auto f = openImage(image);
  ASSERT_EQ(f->headerWarnings().size(), 1u);
  // The warning is there from the open, before any scan; here the count is the smaller number and
  // sets the limit.
  EXPECT_EQ(f->headerWarnings()[0], countMismatch({2, 3, 0, 2}));
  EXPECT_EQ(scanAll(*f).numbers, (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(Records, FileCutInsideARecord) {
  const std::string image = tableOf(4, 0x03, false).substr(0, kHeader + 3 * kRecord + 5);
  auto f = openImage(image);
  EXPECT_EQ(f->recordsInFile(), 3u);
  ASSERT_EQ(f->headerWarnings().size(), 1u);
  // The 5 bytes of the cut fourth record are the ones left over.
  EXPECT_EQ(f->headerWarnings()[0], countMismatch({4, 3, 5, 3}));
  f->setStreaming(true);
  EXPECT_EQ(scanAll(*f).numbers.size(), 3u);
  expectReadsInside(image.size());
}

TEST_F(Records, ACountThatAgreesGivesNoWarning) {
  EXPECT_TRUE(openImage(tableOf(3, 0x03, true))->headerWarnings().empty());   // one trailing end marker
  EXPECT_TRUE(openImage(tableOf(3, 0x03, false))->headerWarnings().empty());  // none
  EXPECT_TRUE(openImage(tableOf(0, 0x03, true))->headerWarnings().empty());
  // One byte more is accepted only when it is the end mark.
  std::string otherByte = tableOf(3, 0x03, false) + " ";
  EXPECT_EQ(openImage(otherByte)->headerWarnings().size(), 1u);
  std::string twoMarkers = tableOf(3, 0x03, true) + "\x1A";
  EXPECT_EQ(openImage(twoMarkers)->headerWarnings().size(), 1u);
}

TEST_F(Records, AnEmptyTableDeliversNothing) {
  auto f = openImage(tableOf(0));
  EXPECT_EQ(f->count(), 0u);
  // With a limit of 0 the scan ends at once, before the end mark is looked at.
  EXPECT_FALSE(f->next(nullptr));
  EXPECT_FALSE(f->readFailed());
}

TEST_F(Records, AReadErrorEndsTheScan) {
  for (bool streaming : {false, true}) {
    io.log = ReadLog{};
    auto f = openImage(tableOf(5));
    f->setStreaming(streaming);
    // The position is counted from the reads the open has already made, and the rewind in scanAll
    // makes the scan read again. A failure two reads later leaves two records delivered one by
    // one; when streaming, all five are in the one block that fails.
    io.log.failAt = static_cast<int>(io.log.reads.size()) + (streaming ? 0 : 2);  // the block, or the third record
    const Scan s = scanAll(*f);
    EXPECT_EQ(s.numbers.size(), streaming ? 0u : 2u);
    EXPECT_TRUE(f->readFailed());
    EXPECT_FALSE(f->next(nullptr));
    // A rewind starts over.
    io.log.failAt = -1;
    // The rewind clears both the error and the end, so the same open table can be read in full.
    EXPECT_EQ(scanAll(*f).numbers.size(), 5u);
    EXPECT_FALSE(f->readFailed());
  }
}

// The first 4.5 KiB come with the header: 410 records of twoColumns(). A scan begun at the open
// takes them from there, a small table whole; a rewind or a seek reads the file anew.
TEST_F(Records, AScanBegunAtTheOpenTakesTheRecordsThatCameWithTheHeader) {
  // (4608 - 97) / 11 = 410 whole records; the one byte left over belongs to record 411.
  constexpr std::uint64_t kInHead = (4608 - kHeader) / kRecord;
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streaming" : "record by record");
    // Unlike scanAll it does not rewind, since that would throw away the records under test.
    const auto scanFromTheOpen = [&](DbfFile& f) {
      Scan s;
      while (f.next(nullptr)) s.names.push_back(nameOf(f));
      return s;
    };
    io.log = ReadLog{};
    auto f = openImage(tableOf(5));
    // The open needs the last byte to judge the end mark, but in a table this small the first read
    // already holds it.
    ASSERT_EQ(io.log.reads.size(), 1u);
    f->setStreaming(streaming);
    EXPECT_EQ(scanFromTheOpen(*f).names, (std::vector<std::string>{"r1    ", "r2    ", "r3    ", "r4    ", "r5    "}));
    EXPECT_EQ(io.log.reads.size(), 1u);
    // Index 3 is the fourth record. It was in the buffer, yet a seek empties that as a rewind
    // does, so one more read follows.
    f->seek(3);
    ASSERT_TRUE(f->next(nullptr));
    EXPECT_EQ(nameOf(*f), "r4    ");
    EXPECT_EQ(io.log.reads.size(), 2u);

    f = openImage(tableOf(kInHead + 3));
    f->setStreaming(streaming);
    // Taken after the open, which here makes a further read for the last byte, as the file of 4641
    // bytes goes past the first read.
    const std::size_t opened = io.log.reads.size();
    const Scan s = scanFromTheOpen(*f);
    ASSERT_EQ(s.names.size(), kInHead + 3);
    EXPECT_EQ(s.names.back(), "r" + std::to_string(kInHead + 3) + "  ");
    // The 3 records that did not come with the header take one block, or one read each.
    ASSERT_EQ(io.log.reads.size() - opened, streaming ? 1u : 3u);
    EXPECT_EQ(io.log.reads[opened].first, kHeader + kInHead * kRecord);  // on from the last record that came
  }
}

// A signal that cuts a read short (EINTR) is no error: the read is made again, wherever it falls,
// in the open or in the scan, and the table reads as if nothing had happened.
TEST_F(Records, AnInterruptedReadIsMadeAgain) {
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streaming" : "record by record");
    const std::string image = tableOf(5);
    // Runs open and scan with the read numbered `interruptAt` interrupted and returns what was
    // delivered and the reads made; -1 interrupts none. The interruption is set before the open so
    // that the header's read is covered too.
    const auto reads = [&](int interruptAt) {
      io.log = ReadLog{};
      io.log.failAt = interruptAt;
      io.log.failWith = EINTR;
      auto f = openImage(image);
      if (!f) return std::make_pair(Scan{}, io.log.reads);
      f->setStreaming(streaming);
      Scan s = scanAll(*f);
      EXPECT_FALSE(f->readFailed()) << "interrupted at read " << interruptAt;
      return std::make_pair(s, io.log.reads);
    };
    const auto [clean, cleanReads] = reads(-1);
    ASSERT_EQ(clean.numbers.size(), 5u);
    // Interrupts each read of the undisturbed run in turn: the open's and the five single records,
    // or the open's and one block.
    for (int k = 0; k < static_cast<int>(cleanReads.size()); ++k) {
      SCOPED_TRACE(k);
      const auto [scan, made] = reads(k);
      EXPECT_EQ(scan.numbers, clean.numbers);
      EXPECT_EQ(scan.names, clean.names);
      // Exactly one read more than the undisturbed run: the interrupted one and its repeat are
      // both in the log.
      ASSERT_EQ(made.size(), cleanReads.size() + 1);
      EXPECT_EQ(made[static_cast<std::size_t>(k) + 1], cleanReads[static_cast<std::size_t>(k)]) << "the same read again";
    }
  }
}

TEST_F(Records, StreamingReadsWholeRecordsInBlocks) {
  const int count = 20000;  // 220,000 bytes of records
  const std::string image = tableOf(count);
  auto f = openImage(image);
  f->setStreaming(true);
  const std::size_t before = io.log.reads.size();
  const Scan s = scanAll(*f);
  ASSERT_EQ(s.numbers.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(s.names[count - 1], "r20000");
  const std::size_t reads = io.log.reads.size() - before;
  EXPECT_EQ(reads, 4u);  // 65,536 / 11 = 5,957 records a block
  // Each block starts at a record and holds whole records, so no record is split between two
  // reads. Three full blocks carry 17,871 records and the last one the remaining 2,129.
  for (std::size_t i = before; i < io.log.reads.size(); ++i) {
    const auto [offset, size] = io.log.reads[i];
    EXPECT_EQ((offset - kHeader) % kRecord, 0u);
    EXPECT_EQ(size % kRecord, 0u);
    EXPECT_LE(size, 64u * 1024u);
  }
  expectReadsInside(image.size());

  f->setStreaming(false);
  const std::size_t unbuffered = io.log.reads.size();
  EXPECT_EQ(scanAll(*f).numbers.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(io.log.reads.size() - unbuffered, static_cast<std::size_t>(count));  // one read per record
}

TEST_F(Records, StreamingCanBeSwitchedInTheMiddleOfAScan) {
  auto f = openImage(tableOf(6));
  // Drops the records that came with the header; otherwise they would serve the whole scan and
  // switching would change nothing.
  f->rewind();
  ASSERT_TRUE(f->next(nullptr));
  f->setStreaming(true);
  ASSERT_TRUE(f->next(nullptr));
  EXPECT_EQ(nameOf(*f), "r2    ");
  // Drops the rest of the block but keeps the position, so r3 is read from the file next, neither
  // skipped nor repeated.
  f->setStreaming(false);
  std::vector<std::string> rest;
  while (f->next(nullptr)) rest.push_back(nameOf(*f));
  EXPECT_EQ(rest, (std::vector<std::string>{"r3    ", "r4    ", "r5    ", "r6    "}));
}

// ---------------------------------------------------------------------------------------------
// Tables we write
// ---------------------------------------------------------------------------------------------

TEST(DbfCreate, AnEmptyDBaseIIITable) {
  MemoryIo io;
  const std::vector<DbfColumn> columns = {DbfColumn{"DTALAN", 'D', 8, 0, 0}, DbfColumn{"COMPLE", 'C', 180, 0, 0},
                                          DbfColumn{"VALOR", 'N', 15, 2, 0}};
  ASSERT_TRUE(DbfFile::create(io, "NEW.DBF", columns).ok());
  const std::string& bytes = io.files["NEW.DBF"];
  // The fixed 32 bytes, three descriptors, the terminator and the end mark.
  ASSERT_EQ(bytes.size(), 32u + 3 * 32 + 1 + 1);
  EXPECT_EQ(bytes[0], 0x03);
  // The cast is needed because a year byte above 127 would be negative where char is signed.
  EXPECT_GE(static_cast<unsigned char>(bytes[1]), 124);  // years since 1900
  EXPECT_GE(bytes[2], 1);
  EXPECT_LE(bytes[2], 12);
  EXPECT_GE(bytes[3], 1);
  EXPECT_LE(bytes[3], 31);
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
  EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8, 129);
  // 1 + 8 + 180 + 15, the flag byte included.
  EXPECT_EQ(static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8, 204);
  // COMPLE is the second column, at 32 + 32. The length is given because the literal contains NUL
  // bytes, at which the text would otherwise end.
  EXPECT_EQ(bytes.substr(64, 11), std::string("COMPLE\0\0\0\0\0", 11));
  EXPECT_EQ(bytes[64 + 11], 'C');
  EXPECT_EQ(static_cast<unsigned char>(bytes[64 + 16]), 180);
  EXPECT_EQ(bytes[96 + 11], 'N');
  EXPECT_EQ(bytes[96 + 16], 15);
  EXPECT_EQ(bytes[96 + 17], 2);
  EXPECT_EQ(bytes[128], 0x0D);
  EXPECT_EQ(bytes[129], 0x1A);

  FileStatus status;
  // Opens what was just written, so the bytes checked above also pass the driver's own header
  // checks, here for a writable open.
  auto f = DbfFile::open(io, "NEW.DBF", true, status);
  ASSERT_TRUE(f) << status.text;
  EXPECT_EQ(f->count(), 0u);
  ASSERT_EQ(f->columns().size(), 3u);
  EXPECT_EQ(f->columns()[2].name, "VALOR");
  EXPECT_EQ(f->columns()[2].width, 15);
  EXPECT_EQ(f->columns()[2].decimals, 2);
  // 1 + 8 + 180: after the flag and the two columns before it.
  EXPECT_EQ(f->columns()[2].offset, 189);
  EXPECT_TRUE(f->headerWarnings().empty());

  EXPECT_FALSE(DbfFile::create(io, "NEW.DBF", columns).ok());  // never over an existing file
}

TEST(DbfCreate, ImageRecordsGetABlankFlagAndTheirExactLength) {
  // One record shorter than the 10 bytes of the columns, to be padded with blanks, and one of 13,
  // to be cut. Without the end mark the size is exactly the header and two records.
  const std::string image = DbfFile::image(twoColumns(), {"abc", "0123456789XYZ"}, 0x03, false);
  ASSERT_EQ(image.size(), kHeader + 2 * kRecord);
  EXPECT_EQ(image.substr(kHeader, kRecord), " abc       ");
  EXPECT_EQ(image.substr(kHeader + kRecord, kRecord), " 0123456789");
}

}  // namespace
}  // namespace legacy
