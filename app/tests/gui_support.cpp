/*
 * Gives the GUI tests their input, their operator and their yardstick: it writes a small tree of
 * DBF tables, answers modal boxes from a timer, and runs the engine without a window. A test sets
 * up an answerer before the action that opens the box, since a box run with its own event loop
 * holds up the caller until it closes, while the timer keeps firing inside that loop.
 */
#include "app/tests/gui_support.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "legacy/tables.h"

namespace guitest {

namespace fs = std::filesystem;
using fixtures::Row;

ModalAnswerer::ModalAnswerer(const char* className, Inspect inspect, Inspect answer)
    : className_(className), inspect_(std::move(inspect)), answer_(std::move(answer)) {
  connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
  timer_.start(5);
}

void ModalAnswerer::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A modal of another class, or one not yet visible, leaves the timer running, so the next tick
  // looks again.
  if (!modal || !modal->inherits(className_.constData()) || !modal->isVisible()) return;
  // Stopped before the callbacks, because either may run an event loop in which another tick would
  // answer a second time.
  timer_.stop();
  seen_ = true;
  if (inspect_) inspect_(modal);
  // Called unchecked, unlike `inspect_`: an empty `answer` would throw std::bad_function_call.
  answer_(modal);
}

// The caller keeps the returned object until the box has been answered; destroying it destroys the
// timer, and no tick would then close the box.
std::unique_ptr<ModalAnswerer> answerMessageBox(std::function<void(QMessageBox*)> inspect) {
  return std::make_unique<ModalAnswerer>(
      "QMessageBox",
      [inspect](QWidget* w) {
        if (inspect) inspect(static_cast<QMessageBox*>(w));
      },
      [](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        // Clicking the button closes the box with OK as its result, as an operator would; a box
        // without an OK button is rejected instead.
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok) {
          ok->click();
        } else {
          box->reject();
        }
      });
}

namespace {

// Marks the given rows (from 0) of a DBF image as deleted.
std::string withDeleted(std::string image, const std::vector<int>& rows) {
  // DBF header numbers are little-endian. Going through unsigned char keeps bytes from 0x80 up
  // from being sign-extended: 0x61 0x01 gives 0x61 + 0x100 = 353.
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(image[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(image[at + 1])) << 8;
  };
  // Offset 8 holds the header length, offset 10 the record length including the leading deletion
  // flag. With 353 and 100, the flag of row 2 is at 353 + 2 * 100 = 553. Rows must exist in the
  // image, as the index is not checked.
  const std::size_t header = u16(8);
  const std::size_t record = u16(10);
  for (int r : rows) image[header + static_cast<std::size_t>(r) * record] = '*';
  return image;
}

Row company(const std::string& code, const std::string& name, const std::string& plan, const std::string& repres) {
  return {{"CODEMP", code}, {"RAZAO", name}, {"PLANO", plan}, {"REPRES", repres}, {"CGC", "12345678000190"},
          {"CIDAD", "Curitiba"}, {"ESTAD", "PR"}, {"DINIAT", "19950301"}};
}

Row journal(const std::string& date, const std::string& debit, const std::string& credit, const std::string& value,
            const std::string& lot) {
  return {{"DTALAN", date}, {"CTADEB", debit}, {"CTACRE", credit}, {"CODHIS", "1"},
          {"DOCUM", "NF 100"}, {"COMPLE", "Compra de material"}, {"VALOR", value}, {"LOTE", lot}};
}

}  // namespace

void buildTree(const fs::path& root, const TreeOptions& options) {
  using legacy::DIADOS;
  using legacy::EMPDOS;
  using legacy::HISDOS;
  using legacy::LANDOS;
  using legacy::PLCDOS;
  fixtures::writeTable(root / "HISTOR.DBF", HISDOS::kDecl,
                       {{{"CODHIS", options.historyCode}, {"DESCR", options.historyText}},
                        {{"CODHIS", "2"}, {"DESCR", "Recebimento de cliente"}},
                        {{"CODHIS", "3"}, {"DESCR", "Folha de pagamento"}}});
  fixtures::writeTable(root / "PLCONTAS.DBF", PLCDOS::kDecl,
                       {{{"CODCTA", "1"}, {"CODRED", "1"}, {"DESCR", "Ativo"}, {"TIPO", "S"}},
                        {{"CODCTA", "11"}, {"CODRED", "2"}, {"DESCR", "Circulante"}, {"TIPO", "S"}},
                        {{"CODCTA", "1101"}, {"CODRED", "3"}, {"DESCR", "Caixa"}, {"TIPO", "A"}},
                        {{"CODCTA", "2"}, {"CODRED", "4"}, {"DESCR", "Passivo"}, {"TIPO", "S"}}});
  fixtures::writeTable(root / "LANPAD.DBF", LANDOS::kDecl,
                       {{{"CODLP", "1"}, {"CTADEB", "1101"}, {"CTACRE", "2"}, {"CODHIS", "1"}},
                        {{"CODLP", "2"}, {"CTADEB", "2"}, {"CTACRE", "1101"}, {"CODHIS", "2"}}});
  if (options.withRootJournal) fixtures::writeTable(root / "DIARIO.DBF", DIADOS::kDecl, {});

  // Code 2 is written before code 1, so the order in the file differs from the order of the codes.
  std::vector<Row> companies = {company("2", "Padaria Central Ltda", "G", ""),
                                company("1", "Comercio de Pecas Silva", "I", "Maria Silva")};
  // The live companies take rows 0 and 1, so codes 10 to 21 land in rows 2 to 13. A company added
  // to the list above shifts these rows, and the 2 below must follow.
  std::vector<int> deleted;
  for (int i = 0; i < 12; ++i) {
    companies.push_back(company(std::to_string(10 + i), "Empresa encerrada", "G", ""));
    deleted.push_back(2 + i);
  }
  fixtures::writeFile(root / "EMPRESAS.DBF", withDeleted(fixtures::tableImage(EMPDOS::kDecl, companies), deleted));

  const fs::path own = root / "EMP00001";
  fixtures::writeTable(own / "PLCONTAS.DBF", PLCDOS::kDecl,
                       {{{"CODCTA", "1"}, {"CODRED", "1"}, {"DESCR", "Ativo proprio"}, {"TIPO", "S"}},
                        {{"CODCTA", "1101"}, {"CODRED", "2"}, {"DESCR", "Caixa geral"}, {"TIPO", "A"}}});
  fixtures::writeTable(own / "LANPAD.DBF", LANDOS::kDecl,
                       {{{"CODLP", "1"}, {"CTADEB", "1101"}, {"CTACRE", "1"}, {"CODHIS", "3"}}});
  fixtures::writeTable(own / "2009" / "DIARIO.DBF", DIADOS::kDecl,
                       {journal("20090115", "1101", "1", "123.45", "7"), journal("20090220", "1", "1101", "10.00", "7")});
  fixtures::writeTable(own / "2004" / "DIARIO.DBF", DIADOS::kDecl, {journal("20040310", "1101", "1", "5.5", "3")});
  // Left empty, so it exists in the tree but has no entry in snapshot(), which records regular
  // files only.
  fs::create_directories(root / "EMP00002");
}

std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Relative keys with forward slashes let snapshots of trees under different roots be compared
    // directly.
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = fixtures::readFile(entry.path());
  }
  return files;
}

Reference referenceRun(const fs::path& root, int runs, legacy::Codepage codepage, bool removeOutput) {
  Reference ref;
  generator::RunOptions options;
  options.codepage = codepage;
  {
    // The inner scope destroys the session before CTB.TXT is read.
    generator::GenerationSession session(root.string(), ref.display, ref.errors, options);
    if (session.open()) {
      // Each run replaces the result, so the last one counts; when open() fails, it keeps its
      // initial value.
      for (int i = 0; i < runs; ++i) ref.result = session.run();
    }
    session.close();
  }
  std::error_code ec;
  // A missing file, or a directory of that name, leaves `output` empty, just as an empty file
  // does.
  if (fs::exists(root / "CTB.TXT", ec) && fs::is_regular_file(root / "CTB.TXT", ec)) {
    ref.output = fixtures::readFile(root / "CTB.TXT");
    if (removeOutput) fs::remove(root / "CTB.TXT", ec);
  }
  return ref;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace guitest
