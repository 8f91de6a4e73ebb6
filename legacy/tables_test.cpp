/*
 * Checks the typed tables that read the legacy dBASE files: first the column declarations and
 * message texts on their own, then Table<Rec> against real files in a temporary directory. A
 * typical test writes a table image, binds a path, opens it and reads it back with clear, rewind
 * and next, and then compares the rows, the messages handed to open, and the files opened or
 * created. Failures are injected through a file layer that wraps the real one. Problems in the
 * header are read from headerWarnings() after the open, while problems in a row go to the reporter
 * set with setWarningReporter. Most expected texts are compared word for word, so a change of
 * wording breaks tests in several groups.
 */
#include "legacy/tables.h"
#include "legacy/findings_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "tests/support/allocation_counter.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace legacy {
namespace {

namespace fs = std::filesystem;
using fixtures::Row;


// GoogleTest builds a new fixture for each test, so the directory, the injected failures and the
// recorded messages start afresh every time. Tables are written without going through io, so
// io.opens and io.created hold only what the table under test did.
class TableTest : public ::testing::Test {
 protected:
  // Plain concatenation: dir.root() has to end with a separator. The result is the string form
  // that messages and openPath() are compared with, whereas dir.path() serves for std::filesystem
  // calls.
  std::string path(const std::string& name) const { return dir.root() + name; }
  template <class Rec>
  void write(const std::string& name, const std::vector<Row>& rows) {
    // The declaration comes from the record type, so the written columns match what Table<Rec>
    // looks for. Tests that need other columns build the image by hand with DbfFile::image.
    fixtures::writeTable(dir.path() / name, Rec::kDecl, rows);
  }
  // The size check does not stop the test, so an empty list must still give something to refer to:
  // the static kNone outlives the call and makes the comparisons that follow fail instead of
  // reading past the vector. Otherwise the reference points into errors.messages and is good only
  // until that list is cleared or grows.
  const fixtures::RecordingErrors::Message& onlyMessage() const {
    EXPECT_EQ(errors.messages.size(), 1u);
    static const fixtures::RecordingErrors::Message kNone;
    return errors.messages.empty() ? kNone : errors.messages.front();
  }
  // Rewinds first, so it can be called again on the same open table and gives the same rows. Each
  // row is copied out because next() decodes into the one buffer that row() returns. A table that
  // is not open gives an empty vector.
  template <class Rec>
  std::vector<Rec> readAll(Table<Rec>& t) {
    std::vector<Rec> rows;
    t.clear();
    t.rewind();
    while (t.next()) rows.push_back(t.row());
    return rows;
  }
  // The rows of the table in `file` read under `cp`, what the reader found in `found` (emptied first).
  template <class Rec>
  std::vector<Rec> readFinding(const char* file, Codepage cp = Codepage::None) {
    found.findings.clear();
    Table<Rec> t(io);
    t.setCodepage(cp);
    // Set before the rows are read, since findings about values are reported while next() decodes
    // them.
    t.setWarningReporter(&found);
    t.bind(path(file));
    // A failed open does not end the helper: the closed table then yields no rows, and the
    // caller's size assertion stops the test. The table itself is gone on return; the rows are
    // copies.
    EXPECT_TRUE(t.open(errors));
    return readAll(t);
  }

  fixtures::TempDir dir;
  // The real file system, with access denied or creation failing on request, and opens counted.
  testkit::FaultyFileIo io{systemFileIo()};
  // Passed to open(), which adds a "notice" when it carries on in read-only mode and a "fatal"
  // when it gives up and returns false.
  fixtures::RecordingErrors errors;
  // Takes the same place as found in setWarningReporter but keeps finished message texts, for
  // tests that look at the wording or expect silence.
  fixtures::RecordingWarnings warnings;
  // Keeps the findings as structures, so kind, row, column and value can be compared exactly.
  RecordingFindings found;
};

// ---------------------------------------------------------------------------------------------
// Declarations
// ---------------------------------------------------------------------------------------------

struct Expected {
  // One expected column as written in the file. There is no offset here, because expectColumns
  // derives it from the widths before it.
  const char* name;
  char type;
  int width;
  int decimals;
};

// Walks the columns adding up widths from 1, since byte 0 of a dBASE record is the deletion mark.
// For HISDOS: CODHIS at 1, DESCR at 1+5=6, SIGNAT at 6+30=36, and a record length of 36+2=38.
void expectColumns(const TableDecl& decl, std::vector<Expected> expected, int recordLength) {
  SCOPED_TRACE(std::string(decl.label));
  const std::vector<DbfColumn> columns = decl.dbfColumns();
  // The loop indexes both lists, so differing sizes must stop here. This leaves only the helper;
  // the test goes on with the next declaration.
  ASSERT_EQ(columns.size(), expected.size());
  int length = 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(columns[i].name, expected[i].name);
    EXPECT_EQ(columns[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(columns[i].width, expected[i].width) << expected[i].name;
    EXPECT_EQ(columns[i].decimals, expected[i].decimals) << expected[i].name;
    EXPECT_EQ(columns[i].offset, length) << expected[i].name;
    length += columns[i].width;
  }
  EXPECT_EQ(length, recordLength);
}

// The three names of a table are independent and none can be derived from another: PLANO_CONTAS,
// PLCDOS and PLCONTAS.DBF belong together. The file name is also the one a missing table is
// created under, whatever the case of the bound path.
TEST(Declarations, LabelsPrefixesAndFiles) {
  EXPECT_EQ(EMPDOS::kDecl.label, "EMPRESAS_DOS");
  EXPECT_EQ(EMPDOS::kDecl.prefix, "EMPDOS");
  EXPECT_EQ(EMPDOS::kDecl.fileName, "EMPRESAS.DBF");
  EXPECT_EQ(HISDOS::kDecl.label, "HISTORICO_DOS");
  EXPECT_EQ(HISDOS::kDecl.prefix, "HISDOS");
  EXPECT_EQ(HISDOS::kDecl.fileName, "HISTOR.DBF");
  EXPECT_EQ(PLCDOS::kDecl.label, "PLANO_CONTAS");
  EXPECT_EQ(PLCDOS::kDecl.prefix, "PLCDOS");
  EXPECT_EQ(PLCDOS::kDecl.fileName, "PLCONTAS.DBF");
  EXPECT_EQ(LANDOS::kDecl.label, "LANCAMENTO_PADRAO_DOS");
  EXPECT_EQ(LANDOS::kDecl.prefix, "LANDOS");
  EXPECT_EQ(LANDOS::kDecl.fileName, "LANPAD.DBF");
  EXPECT_EQ(DIADOS::kDecl.label, "DIARIO_DOS");
  EXPECT_EQ(DIADOS::kDecl.prefix, "DIADOS");
  EXPECT_EQ(DIADOS::kDecl.fileName, "DIARIO.DBF");
}

// The last number of each call is the full record length, deletion mark included. DIADOS:
// 8+8+8+5+15+180+15+5+2 = 246, plus 1 gives 247. Changing a width moves every later offset and
// this total.
TEST(Declarations, ColumnsAsTheLegacyFilesHoldThem) {
  expectColumns(EMPDOS::kDecl,
                {{"CODEMP", 'N', 5, 0}, {"RAZAO", 'C', 40, 0},  {"CPF", 'C', 11, 0},    {"CGC", 'C', 14, 0},
                 {"INSEST", 'C', 18, 0}, {"ENDER", 'C', 40, 0},  {"BAIRR", 'C', 20, 0},  {"CIDAD", 'C', 20, 0},
                 {"ESTAD", 'C', 2, 0},   {"CEP", 'C', 8, 0},     {"DDD", 'C', 4, 0},     {"FONE1", 'C', 8, 0},
                 {"FONE2", 'C', 8, 0},   {"FAX", 'C', 8, 0},     {"PLANO", 'C', 1, 0},   {"REPRES", 'C', 30, 0},
                 {"CARGO", 'C', 30, 0},  {"DOCUM", 'C', 30, 0},  {"DOCU1", 'C', 30, 0},  {"CTRSOC", 'N', 12, 2},
                 {"DINIAT", 'D', 8, 0},  {"REGNA", 'C', 40, 0},  {"SOBNU", 'C', 40, 0},  {"DTAREG", 'D', 8, 0},
                 {"SIGNAT", 'N', 2, 0}},
                438);
  expectColumns(HISDOS::kDecl, {{"CODHIS", 'N', 5, 0}, {"DESCR", 'C', 30, 0}, {"SIGNAT", 'N', 2, 0}}, 38);
  expectColumns(PLCDOS::kDecl,
                {{"CODCTA", 'C', 8, 0}, {"CODRED", 'C', 5, 0}, {"DESCR", 'C', 40, 0}, {"TIPO", 'C', 1, 0},
                 {"SIGNAT", 'N', 2, 0}},
                57);
  expectColumns(LANDOS::kDecl,
                {{"CODLP", 'C', 5, 0}, {"CTADEB", 'C', 8, 0}, {"CTACRE", 'C', 8, 0}, {"CODHIS", 'N', 5, 0},
                 {"SIGNAT", 'N', 2, 0}},
                29);
  expectColumns(DIADOS::kDecl,
                {{"DTALAN", 'D', 8, 0}, {"CTADEB", 'C', 8, 0}, {"CTACRE", 'C', 8, 0}, {"CODHIS", 'N', 5, 0},
                 {"DOCUM", 'C', 15, 0}, {"COMPLE", 'C', 180, 0}, {"VALOR", 'N', 15, 2}, {"LOTE", 'N', 5, 0},
                 {"SIGNAT", 'N', 2, 0}},
                247);
}

// The record buffers visit their fields in the declared order with the declared kinds and widths:
// the decoder relies on it.
struct FieldShape {
  // One entry for each field visited, in visiting order. Overload resolution on the field's type
  // picks the kind, so the shape comes from the record struct itself and not from its declaration.
  std::vector<std::pair<ColumnKind, int>> shapes;
  template <std::size_t N>
  void operator()(Text<N>&) { shapes.emplace_back(ColumnKind::Text, static_cast<int>(N)); }
  // A Decimal carries no column width in its type, so 0 is stored and the comparison leaves number
  // widths out.
  void operator()(Decimal&) { shapes.emplace_back(ColumnKind::Number, 0); }
  void operator()(Date&) { shapes.emplace_back(ColumnKind::Date, 8); }
};

// Compares the two descriptions of a table, the struct's fields() and its kDecl, position by
// position. A field added to one but not to the other, or put in a different place with another
// kind or text width, shows up here.
template <class Rec>
void expectRecordMatchesDeclaration() {
  Rec rec;
  FieldShape visitor;
  rec.fields(visitor);
  const TableDecl& decl = Rec::kDecl;
  SCOPED_TRACE(std::string(decl.label));
  // Has to stop on a mismatch, because the loop runs to columnCount and would index past the end
  // of a shorter shapes list.
  ASSERT_EQ(visitor.shapes.size(), decl.columnCount);
  for (std::size_t i = 0; i < decl.columnCount; ++i) {
    EXPECT_EQ(visitor.shapes[i].first, decl.columns[i].kind) << decl.columns[i].name;
    if (decl.columns[i].kind != ColumnKind::Number) {
      EXPECT_EQ(visitor.shapes[i].second, decl.columns[i].width) << decl.columns[i].name;
    }
  }
}

TEST(Declarations, RecordBuffersFollowTheirDeclarations) {
  expectRecordMatchesDeclaration<EMPDOS>();
  expectRecordMatchesDeclaration<HISDOS>();
  expectRecordMatchesDeclaration<PLCDOS>();
  expectRecordMatchesDeclaration<LANDOS>();
  expectRecordMatchesDeclaration<DIADOS>();
}

// Fixes the exact wording, including the double spaces between sentences. Note the order in
// createText: the path is the first argument, but the system's text comes first in the sentence.
TEST(TableErrors, Texts) {
  EXPECT_EQ(table_errors::accessTitle(), "Erro de Acesso de arquivo");
  EXPECT_EQ(table_errors::accessText("C:\\X.DBF", "Permissão negada (13)"),
            "Arquivo C:\\X.DBF não pôde ser aberto.  Erro: Permissão negada (13).  Press OK to end this application");
  EXPECT_EQ(table_errors::createTitle(), "Erro na criação do arquivo");
  EXPECT_EQ(table_errors::createText("C:\\X.DBF", "Permissão negada (13)"),
            "Erro: (Permissão negada (13)) criando C:\\X.DBF.  Press OK to end this application");
  EXPECT_EQ(table_errors::deniedTitle(), "Acesso Negado");
  EXPECT_EQ(table_errors::deniedText("C:\\X.DBF"), "Não pôde adquirir acesso para C:\\X.DBF somente leitura.");
  EXPECT_EQ(table_errors::limitTitle(), "Limite de registro Excedeu");
  EXPECT_EQ(table_errors::limitText("C:\\X.DBF"),
            "Não será permitido incluir registros para arquivar C:\\X.DBF. Será aberto como somente-leitura");
}

// ---------------------------------------------------------------------------------------------
// Open, close, bind
// ---------------------------------------------------------------------------------------------

TEST_F(TableTest, AMissingTableIsCreatedEmptyWithTheDeclaredColumns) {
  // Opening a path where nothing exists succeeds: the table is created from its declaration and
  // then opened, with no message to the user.
  Table<DIADOS> t(io);
  t.bind(path("DIARIO.DBF"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_TRUE(errors.messages.empty());
  EXPECT_TRUE(t.isOpen());
  EXPECT_EQ(t.count(), 0);
  EXPECT_TRUE(t.headerWarnings().empty());
  t.rewind();
  EXPECT_FALSE(t.next());
  EXPECT_EQ(io.created, (std::vector<std::string>{path("DIARIO.DBF")}));
  // Closed before the file is looked at again, so that what follows is checked on disk and not on
  // the table's own state.
  t.close();

  FileStatus status;
  // Read through systemFileIo() and the lower-level DbfFile, with no declaration involved: the
  // columns compared below are the ones stored in the header.
  auto f = DbfFile::open(systemFileIo(), path("DIARIO.DBF"), false, status);
  ASSERT_TRUE(f) << status.text;
  EXPECT_EQ(f->count(), 0u);
  EXPECT_EQ(f->recordLength(), 247);
  ASSERT_EQ(f->columns().size(), 9u);
  const std::vector<DbfColumn> declared = DIADOS::kDecl.dbfColumns();
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(f->columns()[i].name, declared[i].name);
    EXPECT_EQ(f->columns()[i].type, declared[i].type);
    EXPECT_EQ(f->columns()[i].width, declared[i].width);
    EXPECT_EQ(f->columns()[i].decimals, declared[i].decimals);
  }
}

TEST_F(TableTest, AnExistingTableIsReadAndNeverModified) {
  write<HISDOS>("HISTOR.DBF", {{{"CODHIS", "1"}, {"DESCR", "Pagamento"}}, {{"CODHIS", "27"}, {"DESCR", "Venda à vista"}}});
  // Kept to be compared byte for byte after the close. The table asks for write access when it
  // opens, so only this comparison shows that nothing was written.
  const std::string before = fixtures::readFile(dir.path() / "HISTOR.DBF");
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(t.openPath(), path("HISTOR.DBF"));
  EXPECT_EQ(t.count(), 2);
  // Streaming is switched on for this read; the rows must come out the same as they would record
  // by record.
  t.streamOn();
  const auto rows = readAll(t);
  t.streamOff();
  t.close();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].CODHIS, Decimal::fromInteger(1));
  EXPECT_EQ(rows[0].DESCR.trimmed(), "Pagamento");
  EXPECT_EQ(rows[1].CODHIS, Decimal::fromInteger(27));
  EXPECT_EQ(rows[1].DESCR.trimmed(), "Venda à vista");  // bytes as stored: no code page set
  EXPECT_TRUE(errors.messages.empty());
  // An existing file must never go through creation, which would replace its rows with an empty
  // table.
  EXPECT_TRUE(io.created.empty());
  EXPECT_EQ(fixtures::readFile(dir.path() / "HISTOR.DBF"), before);
  ASSERT_FALSE(io.opens.empty());
  EXPECT_TRUE(io.opens[0].writable);  // shared read/write mode first
}

TEST_F(TableTest, CountedOpenAndClose) {
  // Two opens need two closes. The first close takes the count from 2 to 1 and leaves the file
  // open; the second takes it to 0 and releases it. Further closes must not push the count below
  // 0, or the next open would be miscounted.
  write<HISDOS>("HISTOR.DBF", {});
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(t.openCount(), 2);
  EXPECT_EQ(io.opens.size(), 1u);  // the second open only counts
  t.close();
  EXPECT_TRUE(t.isOpen());
  t.close();
  EXPECT_FALSE(t.isOpen());
  EXPECT_EQ(t.openCount(), 0);
  t.close();  // closing a closed table does nothing
  t.close();
  EXPECT_EQ(t.openCount(), 0);
  EXPECT_TRUE(t.openPath().empty());
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(TableTest, AClosedTableReadsNothing) {
  // Neither bound nor opened: every reading call has to cope without a file, giving a count of 0
  // and no rows, so callers need no isOpen() test before them.
  Table<HISDOS> t(io);
  EXPECT_EQ(t.count(), 0);
  t.rewind();
  t.streamOn();
  EXPECT_FALSE(t.next());
  t.streamOff();
  EXPECT_TRUE(t.headerWarnings().empty());
}

TEST_F(TableTest, TheRecordBufferKeepsItsContentAfterClose) {
  write<HISDOS>("HISTOR.DBF", {{{"CODHIS", "5"}, {"DESCR", "Cinco"}}});
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  t.rewind();
  ASSERT_TRUE(t.next());
  t.close();
  // The row buffer belongs to the table and not to the open file, so the last row read can still
  // be used after the close. Only clear() or another read changes it.
  EXPECT_EQ(t.row().DESCR.trimmed(), "Cinco");
  t.clear();
  EXPECT_TRUE(t.row().DESCR.isBlank());
  EXPECT_TRUE(t.row().CODHIS.isZero());
}

TEST_F(TableTest, ABindWhileOpenTakesEffectAtTheNextRealOpen) {
  write<HISDOS>("A/HISTOR.DBF", {{{"CODHIS", "1"}, {"DESCR", "de A"}}});
  write<HISDOS>("B/HISTOR.DBF", {{{"CODHIS", "2"}, {"DESCR", "de B"}}});
  Table<HISDOS> t(io);
  // Follows the open count: 1 after the open on A, 2 after the second open, then 1 and 0 with the
  // closes. The path bound in between is merely remembered; the open that starts from 0 is the one
  // that uses B.
  t.bind(path("A/HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  t.bind(path("B/HISTOR.DBF"));
  EXPECT_EQ(t.boundPath(), path("B/HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));  // counted only
  EXPECT_EQ(readAll(t).at(0).DESCR.trimmed(), "de A");
  t.close();
  EXPECT_EQ(readAll(t).at(0).DESCR.trimmed(), "de A");  // still open once
  t.close();
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(t.openPath(), path("B/HISTOR.DBF"));
  EXPECT_EQ(readAll(t).at(0).DESCR.trimmed(), "de B");
}

TEST_F(TableTest, AccessDeniedFallsBackToReadOnlyWithOneNotice) {
  write<HISDOS>("HISTOR.DBF", {{{"CODHIS", "3"}, {"DESCR", "Três"}}});
  // Refuses only opens that ask for writing, so the read-only attempt at the end still succeeds.
  io.denyEveryWritable = true;
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0].kind, "notice");
  EXPECT_EQ(errors.messages[0].title, "Acesso Negado");
  EXPECT_EQ(errors.messages[0].text, "Não pôde adquirir acesso para " + path("HISTOR.DBF") + " somente leitura.");
  ASSERT_EQ(io.opens.size(), 3u);  // read/write, its lock-recovery retry, then read-only
  EXPECT_TRUE(io.opens[0].writable);
  EXPECT_TRUE(io.opens[1].writable);
  EXPECT_FALSE(io.opens[2].writable);
  EXPECT_EQ(readAll(t).at(0).DESCR.trimmed(), "Três");

  // The open mode stays read-only for the next real opens: no second notice.
  t.close();
  // A real open, as the count was back at 0, yet it goes straight to read-only: the table object
  // remembers the mode it fell back to.
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(errors.messages.size(), 1u);
}

TEST_F(TableTest, AccessDeniedInReadOnlyModeIsFatal) {
  write<HISDOS>("HISTOR.DBF", {});
  // Now the read-only attempt is refused as well. The notice has already been given by then, so
  // two messages are expected, first the notice and then the fatal one, and onlyMessage() would
  // not do here.
  io.denyAll = true;
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  EXPECT_FALSE(t.open(errors));
  ASSERT_EQ(errors.messages.size(), 2u);
  EXPECT_EQ(errors.messages[0].title, "Acesso Negado");
  EXPECT_EQ(errors.messages[1].kind, "fatal");
  EXPECT_EQ(errors.messages[1].title, "Erro de Acesso de arquivo");
  EXPECT_EQ(errors.messages[1].text, "Arquivo " + path("HISTOR.DBF") +
                                         " não pôde ser aberto.  Erro: Permissão negada (13).  Press OK to end this "
                                         "application");
  EXPECT_FALSE(t.isOpen());
  // A failed open must not be counted, or the next open would only add to the count without
  // touching the file.
  EXPECT_EQ(t.openCount(), 0);
}

TEST_F(TableTest, ACreationThatFailsIsFatal12) {
  // The file does not exist, so open goes on to create it, and that step is made to fail. The
  // error number and its Portuguese text both end up in the message.
  io.createError = EROFS;
  Table<LANDOS> t(io);
  t.bind(path("LANPAD.DBF"));
  EXPECT_FALSE(t.open(errors));
  const auto& m = onlyMessage();
  EXPECT_EQ(m.kind, "fatal");
  EXPECT_EQ(m.title, "Erro na criação do arquivo");
  EXPECT_EQ(m.text, "Erro: (Sistema de arquivos somente leitura (30)) criando " + path("LANPAD.DBF") +
                        ".  Press OK to end this application");
  EXPECT_FALSE(t.isOpen());
  EXPECT_EQ(t.openCount(), 0);
  // The failed creation must leave no partial file behind, since a later open would take it for an
  // existing table.
  EXPECT_FALSE(fs::exists(dir.path() / "LANPAD.DBF"));
}

// A create that finds the name taken means the table is there and cannot be opened (a link that
// leads nowhere), whatever number the system gives for it: 17 on POSIX, 80 or 183 on Windows.
TEST_F(TableTest, ACreateThatFindsTheNameTakenIsAnOpenFailureOnEverySystem) {
  // Pairs an error kind with a system number to show that the kind decides: 17 and 80 each appear
  // with Exists, giving the access title, and with another kind, giving the creation title.
  struct Case {
    FileError kind;
    int code;
    const char* title;
  };
  const Case cases[] = {
      {FileError::Exists, 17, "Erro de Acesso de arquivo"},
      {FileError::Exists, 80, "Erro de Acesso de arquivo"},
      {FileError::Exists, 183, "Erro de Acesso de arquivo"},
      {FileError::AccessDenied, 17, "Erro na criação do arquivo"},
      {FileError::Other, 80, "Erro na criação do arquivo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The fixture is shared by all rounds and onlyMessage() expects exactly one message, so the
    // list is emptied for each case.
    errors.messages.clear();
    io.createKind = c.kind;
    io.createError = c.code;
    // A new table for each case, so no open mode or path is carried over from the round before.
    Table<LANDOS> t(io);
    t.bind(path("LANPAD.DBF"));
    EXPECT_FALSE(t.open(errors));
    const auto& m = onlyMessage();
    EXPECT_EQ(m.kind, "fatal");
    EXPECT_EQ(m.title, c.title);
    EXPECT_FALSE(t.isOpen());
  }
}

TEST_F(TableTest, AMissingDirectoryFailsTheCreation) {
  Table<LANDOS> t(io);
  // Creation makes the file but not the directories above it. With EMP00012 absent, the system's
  // "not found" error comes back as a creation failure, with a text and number that depend on the
  // platform.
  t.bind(path("EMP00012/LANPAD.DBF"));
  EXPECT_FALSE(t.open(errors));
#ifdef _WIN32
  const std::string systemText = "O sistema não pode encontrar o caminho especificado (3)";
#else
  const std::string systemText = "Arquivo ou diretório não encontrado (2)";
#endif
  EXPECT_EQ(onlyMessage().text, "Erro: (" + systemText + ") criando " + path("EMP00012/LANPAD.DBF") +
                                    ".  Press OK to end this application");
}

TEST_F(TableTest, ADirectoryWhereTheTableShouldBeIsFatal26) {
  // The name exists but is not a file. This must be reported as an access failure and must not
  // lead to creation, which is why io.created has to stay empty.
  fs::create_directory(dir.path() / "DIARIO.DBF");
  Table<DIADOS> t(io);
  t.bind(path("DIARIO.DBF"));
  EXPECT_FALSE(t.open(errors));
  const auto& m = onlyMessage();
  EXPECT_EQ(m.kind, "fatal");
  EXPECT_EQ(m.title, "Erro de Acesso de arquivo");
#ifdef _WIN32
  const std::string systemText = "É um diretório (5)";  // Windows refuses a directory with "access denied"
#else
  const std::string systemText = "É um diretório (21)";
#endif
  EXPECT_EQ(m.text, "Arquivo " + path("DIARIO.DBF") + " não pôde ser aberto.  Erro: " + systemText +
                        ".  Press OK to end this application");
  EXPECT_TRUE(io.created.empty());
}

TEST_F(TableTest, AnEmptyFileIsNotATableAndIsLeftAlone) {
  // An empty file exists, so it is not treated as missing: it is refused and keeps its size of 0
  // instead of being filled with a new header. The number 90 is not the system's; it also appears
  // for an unsupported version, while missing columns give 91.
  fixtures::writeFile(dir.path() / "DIARIO.DBF", "");
  Table<DIADOS> t(io);
  t.bind(path("DIARIO.DBF"));
  EXPECT_FALSE(t.open(errors));
  EXPECT_EQ(onlyMessage().text, "Arquivo " + path("DIARIO.DBF") +
                                    " não pôde ser aberto.  Erro: Arquivo vazio, sem cabeçalho de tabela (90).  Press "
                                    "OK to end this application");
  EXPECT_EQ(fs::file_size(dir.path() / "DIARIO.DBF"), 0u);
}

TEST_F(TableTest, AnUnsupportedVersionIsFatal26NamingIt) {
  std::string image = fixtures::tableImage(HISDOS::kDecl, {});
  // The first byte of a dBASE file is its version. Only this byte is changed in an otherwise valid
  // image, so the refusal can come from nothing else, and the message shows it in hexadecimal.
  image[0] = 0x04;
  fixtures::writeFile(dir.path() / "HISTOR.DBF", image);
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  EXPECT_FALSE(t.open(errors));
  EXPECT_EQ(onlyMessage().text, "Arquivo " + path("HISTOR.DBF") +
                                    " não pôde ser aberto.  Erro: Versão de tabela não suportada: 0x04 (90).  Press OK "
                                    "to end this application");
}

TEST_F(TableTest, APathTooLongIsFatal26AndNeverCut) {
  // A single directory name of 300 characters is over the limit of 255 that common file systems
  // set, so the system itself refuses the path. The message must still hold the path in full.
  const std::string longPath = path(std::string(300, 'D') + "/HISTOR.DBF");
  Table<HISDOS> t(io);
  t.bind(longPath);
  EXPECT_FALSE(t.open(errors));
  ASSERT_FALSE(errors.messages.empty());
  // Looks at the last message, since the fatal one ends the open and others may come before it.
  EXPECT_EQ(errors.messages.back().kind, "fatal");
#ifdef _WIN32
  const std::string tooLong = "(206)";
#else
  const std::string tooLong = "(36)";
#endif
  EXPECT_NE(errors.messages.back().text.find(tooLong), std::string::npos) << errors.messages.back().text;
  EXPECT_NE(errors.messages.back().text.find(longPath), std::string::npos);
}

TEST_F(TableTest, AFailedOpenCanBeTriedAgain) {
  fs::create_directory(dir.path() / "HISTOR.DBF");
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  EXPECT_FALSE(t.open(errors));
  fs::remove(dir.path() / "HISTOR.DBF");
  write<HISDOS>("HISTOR.DBF", {{{"CODHIS", "1"}}});
  // Same table object and same binding as in the failed attempt: the failure left the count at 0,
  // so this is a real open that looks at the disk again.
  EXPECT_TRUE(t.open(errors));
  EXPECT_EQ(t.openCount(), 1);
  EXPECT_EQ(t.count(), 1);
}

TEST_F(TableTest, TrailingBlanksOfTheBoundPathAreDropped) {
  // Creation is made to fail so that the path can be seen in two places, the error text and the
  // name handed to the file layer. Both must have lost the three blanks.
  io.createError = EACCES;
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF") + "   ");
  EXPECT_FALSE(t.open(errors));
  EXPECT_EQ(onlyMessage().text,
            "Erro: (Permissão negada (13)) criando " + path("HISTOR.DBF") + ".  Press OK to end this application");
  EXPECT_EQ(io.created, (std::vector<std::string>{path("HISTOR.DBF")}));
}

TEST_F(TableTest, ARecordCountAtTheLimitOpensReadOnlyWithNotice32) {
  std::string image = fixtures::tableImage(HISDOS::kDecl, {{{"CODHIS", "1"}}, {{"CODHIS", "2"}}});
  // Bytes 4 to 7 of the header hold the record count, lowest byte first. Four times 0xFF is
  // 4294967295, the largest value they can hold, while the file really has two rows.
  for (int i = 4; i < 8; ++i) image[static_cast<std::size_t>(i)] = '\xFF';
  fixtures::writeFile(dir.path() / "HISTOR.DBF", image);
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  const auto& m = onlyMessage();
  EXPECT_EQ(m.kind, "notice");
  EXPECT_EQ(m.title, "Limite de registro Excedeu");
  EXPECT_EQ(m.text, "Não será permitido incluir registros para arquivar " + path("HISTOR.DBF") +
                        ". Será aberto como somente-leitura");
  // Reading stops where the file's data ends, so the absurd count does no harm to the scan and
  // both real rows are returned.
  EXPECT_EQ(readAll(t).size(), 2u);
  EXPECT_EQ(t.headerWarnings().size(), 1u);  // the count disagrees with the size
  // Opened again, it is read-only at once: no second notice.
  t.close();
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(errors.messages.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Columns matched by name
// ---------------------------------------------------------------------------------------------

TEST_F(TableTest, AMissingDeclaredColumnIsFatal26NamingIt) {
  const std::vector<DbfColumn> columns = {DbfColumn{"DESCR", 'C', 30, 0, 0}, DbfColumn{"SIGNAT", 'N', 2, 0, 0}};
  // No rows at all: the columns are checked during the open, so a table without CODHIS is refused
  // even when it is empty.
  fixtures::writeFile(dir.path() / "HISTOR.DBF", DbfFile::image(columns, {}));
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  EXPECT_FALSE(t.open(errors));
  const auto& m = onlyMessage();
  EXPECT_EQ(m.kind, "fatal");
  EXPECT_EQ(m.title, "Erro de Acesso de arquivo");
  EXPECT_EQ(m.text, "Arquivo " + path("HISTOR.DBF") +
                        " não pôde ser aberto.  Erro: Coluna CODHIS não encontrada (91).  Press OK to end this "
                        "application");
  EXPECT_FALSE(t.isOpen());
  EXPECT_EQ(t.openCount(), 0);
}

TEST_F(TableTest, SeveralMissingColumnsAreAllNamed) {
  const std::vector<DbfColumn> columns = {DbfColumn{"DESCR", 'C', 30, 0, 0}};
  fixtures::writeFile(dir.path() / "HISTOR.DBF", DbfFile::image(columns, {}));
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  EXPECT_FALSE(t.open(errors));
  // With more than one column missing the sentence turns to the plural and lists them in declared
  // order, so the user learns of all of them in one attempt.
  EXPECT_NE(onlyMessage().text.find("Erro: Colunas CODHIS, SIGNAT não encontradas (91)."), std::string::npos);
}

TEST_F(TableTest, ColumnsInAnyOrderAndCaseWithExtraOnes) {
  const std::vector<DbfColumn> columns = {
      DbfColumn{"signat", 'N', 2, 0, 0}, DbfColumn{"EXTRA", 'C', 3, 0, 0}, DbfColumn{"Descr", 'C', 30, 0, 0},
      DbfColumn{"codhis", 'N', 5, 0, 0}};
  std::string descr = "Texto";
  descr.resize(30, ' ');
  // Built in the file's order, not the declared one: " 9" for signat, "xyz" for EXTRA, 30
  // characters of Descr and "   42" for codhis, 40 in all. Reading by declared position would give
  // CODHIS a wrong value.
  fixtures::writeFile(dir.path() / "HISTOR.DBF", DbfFile::image(columns, {" 9xyz" + descr + "   42"}));
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  const auto rows = readAll(t);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].CODHIS, Decimal::fromInteger(42));
  EXPECT_EQ(rows[0].DESCR.trimmed(), "Texto");
  EXPECT_TRUE(t.headerWarnings().empty());
}

TEST_F(TableTest, NarrowerTextIsPaddedWiderTextIsCutWithAHeaderWarning) {
  const std::vector<DbfColumn> columns = {DbfColumn{"CODCTA", 'C', 4, 0, 0}, DbfColumn{"CODRED", 'C', 5, 0, 0},
                                          DbfColumn{"DESCR", 'C', 50, 0, 0}, DbfColumn{"TIPO", 'C', 1, 0, 0},
                                          DbfColumn{"SIGNAT", 'N', 2, 0, 0}};
  const std::string descr = "0123456789012345678901234567890123456789ABCDEFGHIJ";
  // One row of 4+5+50+1+2 = 62 characters, each part as wide as its column in the file. CODCTA is
  // 4 wide against 8 declared, DESCR 50 against 40.
  fixtures::writeFile(dir.path() / "PLCONTAS.DBF", DbfFile::image(columns, {"1234" "00001" + descr + "A" "  "}));
  Table<PLCDOS> t(io);
  t.bind(path("PLCONTAS.DBF"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_TRUE(errors.messages.empty());
  // Only the column that loses text is warned about; the narrower CODCTA is padded silently. The
  // row number is 0 because the finding concerns the header, and the last pair is the width in the
  // file, then the declared width.
  EXPECT_EQ(t.headerWarnings(),
            (std::vector<Finding>{{Finding::Kind::WideColumn, path("PLCONTAS.DBF"), 0, "DESCR", {}, {}, {50, 40}}}));
  const auto rows = readAll(t);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].CODCTA.view(), "1234    ");
  EXPECT_EQ(rows[0].DESCR.view(), descr.substr(0, 40));
  EXPECT_EQ(rows[0].TIPO.view(), "A");
}

TEST_F(TableTest, HeaderWarningsOfTheFileComeFirst) {
  std::string image = fixtures::tableImage(HISDOS::kDecl, {{{"CODHIS", "1"}}});
  // The lowest byte of the record count. The image holds one row, so claim and content disagree.
  image[4] = 5;  // the header claims five records
  fixtures::writeFile(dir.path() / "HISTOR.DBF", image);
  Table<HISDOS> t(io);
  t.bind(path("HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  ASSERT_EQ(t.headerWarnings().size(), 1u);
  EXPECT_EQ(t.headerWarnings()[0], (Finding{Finding::Kind::CountMismatch, path("HISTOR.DBF"), 0, {}, {}, {}, {5, 1, 0, 1}}));
  // count() repeats what the header claims, 5, while a scan finds the single row present. Loops
  // should therefore run on next() and not on count().
  EXPECT_EQ(t.count(), 5);
  EXPECT_EQ(readAll(t).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

TEST_F(TableTest, JournalRowsDecoded) {
  write<DIADOS>("DIARIO.DBF", {{{"DTALAN", "20240229"},
                               {"CTADEB", "1.1.01"},
                               {"CTACRE", "2.1.05"},
                               {"CODHIS", "12"},
                               {"DOCUM", "NF 123"},
                               {"COMPLE", "Pagamento de fornecedor"},
                               {"VALOR", "1234.56"},
                               {"LOTE", "7"},
                               {"SIGNAT", "1"}},
                              {{"VALOR", "-0.50"}}});
  Table<DIADOS> t(io);
  t.setWarningReporter(&warnings);
  t.bind(path("DIARIO.DBF"));
  ASSERT_TRUE(t.open(errors));
  const auto rows = readAll(t);
  ASSERT_EQ(rows.size(), 2u);
  const DIADOS& a = rows[0];
  EXPECT_EQ(a.DTALAN, (Date{2024, 2, 29}));
  // view() gives the full declared width with its blanks, here 6 characters and 2 blanks;
  // trimmed() drops the trailing ones. Code that compares account codes has to stay with one of
  // the two forms.
  EXPECT_EQ(a.CTADEB.view(), "1.1.01  ");
  EXPECT_EQ(a.CTACRE.trimmed(), "2.1.05");
  EXPECT_EQ(a.CODHIS, Decimal::fromInteger(12));
  EXPECT_EQ(a.DOCUM.trimmed(), "NF 123");
  EXPECT_EQ(a.COMPLE.trimmed(), "Pagamento de fornecedor");
  EXPECT_EQ(a.COMPLE.view().size(), 180u);
  // Sign, digits without the point, and number of decimals: 1234.56 is kept as 123456 with 2
  // decimals, so no rounding takes place. In the second row -0.50 becomes 50 with 2 decimals and
  // the sign set.
  EXPECT_EQ(a.VALOR, (Decimal{false, 123456, 2}));
  EXPECT_EQ(a.LOTE, Decimal::fromInteger(7));
  EXPECT_TRUE(a.SIGNAT.isZero());  // never decoded
  const DIADOS& b = rows[1];  // blanks: no date, zero, blank texts
  EXPECT_TRUE(b.DTALAN.empty());
  EXPECT_TRUE(b.CODHIS.isZero());
  EXPECT_TRUE(b.COMPLE.isBlank());
  EXPECT_EQ(b.VALOR, (Decimal{true, 50, 2}));
  EXPECT_TRUE(warnings.messages.empty());
}

TEST_F(TableTest, BadNumbersAndDatesAreWarnedAbout) {
  // 2023 is not a leap year, so 29 February does not exist, and a decimal comma is not a number.
  // The "xx" in SIGNAT brings no finding because that column is not decoded, and a date of all
  // zeros counts as no date, also without a finding.
  write<DIADOS>("DIARIO.DBF", {{{"DTALAN", "20230229"}, {"VALOR", "12,50"}, {"LOTE", "*****"}, {"SIGNAT", "xx"}},
                              {{"DTALAN", "00000000"}, {"VALOR", "\xE9"}}});
  const auto rows = readFinding<DIADOS>("DIARIO.DBF");
  ASSERT_EQ(rows.size(), 2u);
  // A value that cannot be read leaves its field empty or zero and the row is still delivered; the
  // finding is the only trace of what was stored.
  EXPECT_TRUE(rows[0].DTALAN.empty());
  EXPECT_TRUE(rows[0].VALOR.isZero());
  EXPECT_TRUE(rows[0].LOTE.isZero());
  const std::string file = path("DIARIO.DBF");
  using K = Finding::Kind;
  // Findings come row by row and, within a row, in declared column order. Each carries the text as
  // stored, and rows are numbered from 1.
  EXPECT_EQ(found.findings, (std::vector<Finding>{
                                {K::BadDate, file, 1, "DTALAN", "20230229", {}, {}},
                                {K::BadNumber, file, 1, "VALOR", "12,50", {}, {}},
                                {K::BadNumber, file, 1, "LOTE", "*****", {}, {}},
                                {K::BadNumber, file, 2, "VALOR", "\xC3\xA9", {}, {}},  // é, as UTF-8 for the log
                            }));
}

TEST_F(TableTest, RowNumbersInWarningsCountDeletedRows) {
  std::string image = fixtures::tableImage(HISDOS::kDecl, {{{"CODHIS", "1"}}, {{"CODHIS", "2"}}, {{"CODHIS", "x"}}});
  // Finds the deletion mark of the first record: a 32-byte header, 32 bytes for each of the 3
  // columns and 1 closing byte make 129, so index 129 is the first byte after the header. An
  // asterisk there marks the row as deleted.
  image[HISDOS::kDecl.dbfColumns().size() * 32 + 33] = '*';  // the first row
  fixtures::writeFile(dir.path() / "HISTOR.DBF", image);
  Table<HISDOS> t(io);
  t.setWarningReporter(&warnings);
  t.bind(path("HISTOR.DBF"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(readAll(t).size(), 2u);
  // count() includes the deleted row, whereas the scan skips it and returns two.
  EXPECT_EQ(t.count(), 3);
  ASSERT_EQ(warnings.messages.size(), 1u);
  // The bad row is the second one returned but the third in the file, and it is the place in the
  // file that lets someone find it with another tool.
  EXPECT_NE(warnings.messages[0].find("registro 3, coluna CODHIS"), std::string::npos) << warnings.messages[0];
}

TEST_F(TableTest, NulPaddedTextsReadAsBlanks) {
  // A text column wider in the file (36) than declared (30). NULs inside texts, in the last
  // declared byte, past the declared width (padding, not a text cut), rows without any, and in a
  // number only: each row's texts as stored but for their NULs, with or without a code page.
  const std::vector<DbfColumn> columns = {DbfColumn{"CODHIS", 'N', 5, 0, 0}, DbfColumn{"DESCR", 'C', 36, 0, 0},
                                          DbfColumn{"SIGNAT", 'N', 2, 0, 0}};
  const std::string nuls(36, '\0');
  // Pads the text to the file's 36 characters and adds SIGNAT, so each row has 5+36+2 = 43
  // characters. NULs already in the text are kept; only the missing rest is filled with blanks.
  const auto row = [](std::string code, std::string text) {
    text.resize(36, ' ');
    return code + text + " 0";
  };
  // Lengths are given explicitly where a literal contains NULs, because a string built from the
  // bare literal would end at the first one. The third row has 29 letters and 7 NULs: one in the
  // 30th and last declared byte, six beyond it.
  fixtures::writeFile(dir.path() / "HISTOR.DBF",
                      DbfFile::image(columns, {row("    1", std::string("Conta\0\0\0", 8)), row("    2", "Caixa"),
                                               row("    3", std::string(29, 'x') + nuls.substr(0, 7)),
                                               row(std::string("\0\0  4", 5), "Banco" + nuls.substr(0, 31))}));
  const std::string blanks(30, ' ');
  for (const Codepage cp : {Codepage::None, Codepage::Cp850}) {
    SCOPED_TRACE(std::string(codepageName(cp)));
    const auto rows = readFinding<HISDOS>("HISTOR.DBF", cp);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].DESCR.view(), "Conta" + blanks.substr(5));
    EXPECT_EQ(rows[1].DESCR.view(), "Caixa" + blanks.substr(5));
    EXPECT_EQ(rows[2].DESCR.view(), std::string(29, 'x') + ' ');
    EXPECT_EQ(rows[3].DESCR.view(), "Banco" + blanks.substr(5));
    // Leading NULs in a number are passed over like blanks, so the stored "\0\0  4" still reads as
    // 4 and not as a bad number.
    EXPECT_EQ(rows[3].CODHIS, Decimal::fromInteger(4));
    // Neither the NULs nor the column's extra width may reach the reporter, or each padded row of
    // an old file would fill the log.
    EXPECT_TRUE(found.findings.empty());
  }
}

TEST_F(TableTest, Cp850TextsBecomeWindows1252WithAQuestionMarkForTheRest) {
  // "Associação" in cp850, then a box-drawing line.
  write<HISDOS>("HISTOR.DBF", {{{"CODHIS", "1"}, {"DESCR", "Associa\x87\xC6o"}}, {{"CODHIS", "2"}, {"DESCR", "a\xC4\xC4z"}}});
  const auto rows = readFinding<HISDOS>("HISTOR.DBF", Codepage::Cp850);
  ASSERT_EQ(rows.size(), 2u);
  // In cp850 ç is 0x87 and ã is 0xC6; in Windows-1252 they are 0xE7 and 0xE3. The box-drawing byte
  // 0xC4 of the second row has no counterpart there, so each one becomes a question mark and the
  // length of the text stays the same.
  EXPECT_EQ(rows[0].DESCR.trimmed(), "Associa\xE7\xE3o");
  EXPECT_EQ(rows[1].DESCR.trimmed(), "a??z");
  // The finding names the stored byte, once; the value shows what was written.
  EXPECT_EQ(found.findings, (std::vector<Finding>{{Finding::Kind::LostCharacters, path("HISTOR.DBF"), 2, "DESCR",
                                                   "a??z", "\xC4", {}}}));
}

TEST_F(TableTest, AScanAllocatesNothingPerRow) {
  // Enough rows that an allocation made only now and then, such as when a block is refilled, would
  // still show up in the count.
  std::vector<Row> rows;
  for (int i = 0; i < 3000; ++i) {
    rows.push_back({{"DTALAN", "20240115"}, {"CODHIS", std::to_string(i)}, {"COMPLE", "linha " + std::to_string(i)},
                    {"VALOR", "10.25"}});
  }
  write<DIADOS>("DIARIO.DBF", rows);
  Table<DIADOS> t(io);
  t.setWarningReporter(&warnings);
  t.setCodepage(Codepage::Cp850);
  t.bind(path("DIARIO.DBF"));
  ASSERT_TRUE(t.open(errors));
  // Without this a counter that is not hooked in would report 0 and the test would pass having
  // measured nothing.
  ASSERT_TRUE(testkit::allocationCounterCounts());
  for (bool streaming : {true, false}) {
    streaming ? t.streamOn() : t.streamOff();
    t.clear();
    t.rewind();
    // The first row is read before the count is taken, so buffers set up at the start of a scan
    // are not charged to the rows. That is why n starts at 1 and 2999 reads are measured.
    ASSERT_TRUE(t.next());
    const std::int64_t before = testkit::allocationCount();
    int n = 1;
    while (t.next()) ++n;
    // Taken before any further check, as the test framework may allocate memory itself.
    const std::int64_t during = testkit::allocationCount() - before;
    EXPECT_EQ(n, 3000);
    EXPECT_EQ(during, 0) << (streaming ? "streaming" : "record by record");
  }
  EXPECT_TRUE(warnings.messages.empty());
}

// ---------------------------------------------------------------------------------------------
// Names matched case-insensitively
// ---------------------------------------------------------------------------------------------

#ifndef _WIN32
// On Windows the file system itself matches names ignoring case, and the formed path is opened as it is.
TEST_F(TableTest, ALowerCaseFileIsFoundForTheDeclaredName) {
  // The file is in lower case and the binding in upper case. openPath() must give the name found
  // on disk, and nothing may be created: on a case-sensitive file system that would put an empty
  // second table beside the real one.
  write<EMPDOS>("empresas.dbf", {{{"CODEMP", "12"}, {"RAZAO", "Padaria"}}});
  Table<EMPDOS> t(io);
  t.bind(path("EMPRESAS.DBF"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(t.openPath(), path("empresas.dbf"));
  EXPECT_EQ(readAll(t).at(0).RAZAO.trimmed(), "Padaria");
  EXPECT_TRUE(io.created.empty());
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(TableTest, AnExactMatchWins) {
  // Both spellings exist side by side, and each binding must reach its own file. The comparison
  // ignoring case is therefore only for when the exact name is absent, checked here in both
  // directions.
  write<EMPDOS>("empresas.dbf", {{{"RAZAO", "minúsculas"}}});
  write<EMPDOS>("EMPRESAS.DBF", {{{"RAZAO", "MAIÚSCULAS"}}});
  Table<EMPDOS> t(io);
  t.bind(path("EMPRESAS.DBF"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(t.openPath(), path("EMPRESAS.DBF"));
  EXPECT_EQ(readAll(t).at(0).RAZAO.trimmed(), "MAIÚSCULAS");
  t.close();
  t.bind(path("empresas.dbf"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(readAll(t).at(0).RAZAO.trimmed(), "minúsculas");
}

TEST_F(TableTest, DirectoriesAreMatchedIgnoringCaseToo) {
  // Directory and file name both differ in case from the binding, so the match has to be made for
  // each part of the path and not just for the last.
  write<DIADOS>("emp00012/2005/Diario.Dbf", {{{"CODHIS", "5"}}});
  Table<DIADOS> t(io);
  t.bind(path("EMP00012/2005/DIARIO.DBF"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(t.openPath(), path("emp00012/2005/Diario.Dbf"));
  EXPECT_EQ(readAll(t).size(), 1u);
}

TEST_F(TableTest, AMissingTableIsCreatedUnderTheDeclaredNameInTheDirectoryFound) {
  fs::create_directories(dir.path() / "emp00012");
  Table<LANDOS> t(io);
  // The directory is matched to the existing emp00012, but no file fits, so the new one takes the
  // declared name LANPAD.DBF and not the lower-case spelling that was bound.
  t.bind(path("EMP00012/lanpad.dbf"));
  ASSERT_TRUE(t.open(errors));
  EXPECT_EQ(io.created, (std::vector<std::string>{path("emp00012/LANPAD.DBF")}));
  EXPECT_EQ(t.openPath(), path("emp00012/LANPAD.DBF"));
  EXPECT_TRUE(errors.messages.empty());
  t.close();
  // The next open finds the same file: nothing more is created.
  ASSERT_TRUE(t.open(errors));
  // The binding is still in lower case, so this open finds the created file by the comparison that
  // ignores case. Were it missed, every open would try to create the table again.
  EXPECT_EQ(io.created.size(), 1u);
}
#endif  // _WIN32

TEST_F(TableTest, TheFiveTablesOfAWindow) {
  // The five tables share one file layer, so io.created below adds up the creations of all of
  // them.
  LegacyTables tables(io);
  // The list type is spelled out because the five addresses have different types and none could be
  // deduced; through TableBase they can be bound and opened in one loop without knowing the record
  // type.
  for (TableBase* t : std::initializer_list<TableBase*>{&tables.DIARIO_DOS, &tables.EMPRESAS_DOS,
                                                        &tables.HISTORICO_DOS, &tables.LANCAMENTO_PADRAO_DOS,
                                                        &tables.PLANO_CONTAS}) {
    // Each table supplies its own file name from its declaration, so the loop also shows that the
    // members carry the declarations whose files are looked for below.
    t->bind(dir.root() + std::string(t->decl().fileName));
    ASSERT_TRUE(t->open(errors)) << t->decl().label;
  }
  EXPECT_TRUE(errors.messages.empty());
  EXPECT_EQ(io.created.size(), 5u);
  for (const char* name : {"DIARIO.DBF", "EMPRESAS.DBF", "HISTOR.DBF", "LANPAD.DBF", "PLCONTAS.DBF"}) {
    EXPECT_TRUE(fs::is_regular_file(dir.path() / name)) << name;
  }
}

}  // namespace
}  // namespace legacy
