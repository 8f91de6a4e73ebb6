// The desktop application driven through its real widgets, headless: the frame and its menu, the
// directory dialog, the generation window and its runs on the worker thread, the message boxes
// (answered here, as an operator would), start-up and shutdown, and a fatal table error in a child
// process.

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <thread>

#include "app/application.h"
#include "app/gera_texto_contabilidade.h"
#include "app/help.h"
#include "app/look.h"
#include "app/main_frame.h"
#include "app/message_box_reporter.h"
#include "app/selecionar_diretorio.h"
#include "desktop/codepage_choice.h"
#include "desktop/report_place.h"
#include "desktop/directory_rules.h"
#include "desktop/window_layout.h"
#include "app/tests/gui_support.h"

namespace fs = std::filesystem;
using namespace guitest;
using app::Gera_Texto_Contabilidade;
using app::Main;
using app::SelecionarDiretorio;

namespace {

const QString kMissingText = QStringLiteral("Atenção!!! Diretório não encontrado!!!");

QString screenshotPath(const char* name) {
  QDir().mkpath(QStringLiteral(CTB_SCREENSHOT_DIR));
  return QDir(QStringLiteral(CTB_SCREENSHOT_DIR)).filePath(QString::fromLatin1(name));
}

// A picture with something drawn in it: more than one colour.
bool hasContent(const QImage& image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (image.pixel(x, y) != first) return true;
  return false;
}

// A window with a title and a close box, and no minimise or maximise button, whatever the
// window manager would add to a dialog by default.
bool plainDialog(const QWidget* w) {
  const Qt::WindowFlags f = w->windowFlags();
  return f.testFlag(Qt::CustomizeWindowHint) && f.testFlag(Qt::WindowCloseButtonHint) &&
         !f.testFlag(Qt::WindowMinimizeButtonHint) && !f.testFlag(Qt::WindowMaximizeButtonHint);
}

// A path below `base` of more than 299 characters, in names a file system takes.
fs::path tooLongPath(const fs::path& base) {
  fs::path p = base;
  while (p.string().size() <= desktop::kDirectoryChars + 10) p /= std::string(60, 'p');
  return p;
}

QStringList listLines(QListView* list) {
  QStringList lines;
  for (int i = 0; i < list->model()->rowCount(); ++i) lines << list->model()->index(i, 0).data(Qt::UserRole).toString();
  return lines;
}

QStringList qlines(const std::vector<std::string>& lines) {
  QStringList out;
  for (const auto& l : lines) out << QString::fromStdString(l);
  return out;
}

// The frame with the directory dialog open over it.
struct OpenDialog {
  std::unique_ptr<Main> frame;
  SelecionarDiretorio* dialog = nullptr;
  QLineEdit* entry = nullptr;
};

OpenDialog openDialog(app::FatalEnd fatalEnd = [] { QFAIL("a fatal error was reported"); }) {
  OpenDialog d;
  d.frame = std::make_unique<Main>(legacy::systemFileIo(), std::move(fatalEnd));
  d.frame->show();
  child<QAction>(d.frame.get(), "ARQUIVOGERARARQUIVOMAGNÉTICO")->trigger();
  d.dialog = d.frame->directoryDialog();
  if (d.dialog) d.entry = child<QLineEdit>(d.dialog, "GLO:DIRETORIO");
  return d;
}

// Confirms `directory` in the dialog and waits for the generation window to show.
Gera_Texto_Contabilidade* openWindow(OpenDialog& d, const QString& directory) {
  d.entry->setText(directory);
  child<QPushButton>(d.dialog, "SELECIONA")->click();
  Gera_Texto_Contabilidade* window = nullptr;
  [&] { QTRY_VERIFY((window = d.dialog->generationWindow()) && window->isVisible()); }();
  return window;
}

// Presses "&Gerar", answers the box the run ends with, and waits until the window is idle again.
struct RunSeen {
  QString boxName, title, text, informative;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool iconPixmap = false;
  bool plain = false;           // no minimise or maximise button
  bool inputDisabled = false;   // while the box was up
  bool closeRefused = false;    // a close while the box was up
  QStringList linesUnderBox;    // what the list showed under the box
};

RunSeen gerar(Gera_Texto_Contabilidade* window) {
  RunSeen seen;
  auto answerer = answerMessageBox([&](QMessageBox* box) {
    seen.boxName = box->objectName();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.informative = box->informativeText();
    seen.plain = plainDialog(box);
    seen.icon = box->icon();
    seen.iconPixmap = !box->iconPixmap().isNull();
    seen.inputDisabled = !child<QPushButton>(window, "GERAR")->isEnabled() &&
                         !child<QPushButton>(window, "FECHAR")->isEnabled() &&
                         !child<QPushButton>(window, "HELP")->isEnabled();
    seen.closeRefused = !window->close() && window->isVisible();
    seen.linesUnderBox = listLines(child<QListView>(window, "LIST"));
  });
  auto* button = child<QPushButton>(window, "GERAR");
  button->click();
  [&] {
    QTRY_VERIFY(answerer->seen());
    QTRY_VERIFY(!window->isRunning() && button->isEnabled());
  }();
  return seen;
}

// The button shows the icon file the Windows view carries too (built in as a resource), never
// the style's or its placeholder for a missing theme icon.
void verifyOwnIcons(QWidget* window, std::initializer_list<std::pair<const char*, const char*>> buttons) {
  for (const auto& [name, file] : buttons) {
    const QImage expected(QStringLiteral(":/icons/") + QString::fromLatin1(file));
    QVERIFY2(!expected.isNull(), file);
    auto* button = child<QAbstractButton>(window, name);
    QVERIFY2(button, name);
    const QImage shown = button->icon().pixmap(expected.size()).toImage();
    QVERIFY2(shown.convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32), name);
  }
}

void closeWindow(OpenDialog& d, Gera_Texto_Contabilidade* window) {
  QPointer<SelecionarDiretorio> dialog = d.dialog;
  child<QPushButton>(window, "FECHAR")->click();
  QTRY_VERIFY(dialog.isNull());
}

// The offscreen platform says of every window that it cannot do what only a real desktop does
// (size hints, raising, keyboard grabs); those notes would bury the test's own output.
QtMessageHandler testLog = nullptr;
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (testLog) testLog(type, context, message);
}

// What "&Ajuda" asks the browser to open, recorded instead while it lives.
struct HelpRecorder {
  QList<QUrl> urls;
  HelpRecorder() {
    app::setHelpOpener([this](const QUrl& url) {
      urls.append(url);
      return true;
    });
  }
  ~HelpRecorder() { app::setHelpOpener({}); }
  HelpRecorder(const HelpRecorder&) = delete;
  HelpRecorder& operator=(const HelpRecorder&) = delete;
};

// One page was opened: the help page beside the program, at the section of `topic`.
void verifyHelpOpened(const HelpRecorder& help, desktop::HelpTopic topic) {
  QCOMPARE(help.urls.size(), 1);
  const QUrl& url = help.urls.constFirst();
  QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
  QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("ajuda.html"));
  QVERIFY2(QFileInfo::exists(url.toLocalFile()), qPrintable(url.toLocalFile()));
  QCOMPARE(url.fragment(), QString::fromUtf8(desktop::helpAnchor(topic).data()));
}

}  // namespace

class GuiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    testLog = qInstallMessageHandler(quietPlatform);
    // As the application does at start-up.
    QVERIFY(app::installPortugueseTranslations());
  }
  void frameCarriesItsMenuAndToolbar();
  void menuCommandOpensOneDialogWithTheDefault();
  void missingDirectoryKeepsTheDialog_data();
  void missingDirectoryKeepsTheDialog();
  void tooLongDirectoryIsRefusedNeverCut();
  void folderChooserReplacesOrKeepsTheEntry();
  void windowOpensAndClosesWithoutWriting();
  void gerarWritesWhatTheEngineWrites();
  void keyboardAfterTheNotice();
  void conferenciaWritesTheReportAfterARun();
  void conferenciaAsksWhereWhenAFileOfTheUsersIsInTheWay();
  void codePageChoiceReachesTheRun();
  void codePageSuggestionBeforeGerar();
  void warningsAreCountedInTheNotice();
  void runErrorReplacesTheNotice();
  void errorBoxesBlockTheRunThreadUntilAnswered();
  void dragSettingAndSettingsFileAroundTheFrame_data();
  void dragSettingAndSettingsFileAroundTheFrame();
  void dragSettingFoundOffIsLeftAlone();
  void settingsFileIsReadBackAndKept();
  void fatalTableErrorEndsTheApplication();
  void screenshots();
};

void GuiTest::frameCarriesItsMenuAndToolbar() {
  Main frame(legacy::systemFileIo(), [] {});
  frame.show();
  QCOMPARE(frame.objectName(), QStringLiteral("Main"));
  QCOMPARE(frame.windowTitle(), QStringLiteral("Gerador de aquivo texto para integração"));
  QVERIFY(!frame.windowIcon().isNull());
  const QList<QAction*> menus = frame.menuBar()->actions();
  QCOMPARE(menus.size(), 1);
  QCOMPARE(menus[0]->text(), QStringLiteral("&Contabilidade DOS"));
  const QList<QAction*> items = menus[0]->menu()->actions();
  QCOMPARE(items.size(), 2);
  QCOMPARE(items[0]->text(), QStringLiteral("Gerar Arquivo Magnético"));
  QCOMPARE(items[0]->objectName(), QStringLiteral("ARQUIVOGERARARQUIVOMAGNÉTICO"));
  QCOMPARE(items[1]->text(), QStringLiteral("&Sair"));
  QCOMPARE(items[1]->objectName(), QStringLiteral("SAIR"));
  auto* exit = child<QToolButton>(&frame, "SAIR:2");
  QVERIFY(exit);
  QVERIFY(exit->text().isEmpty());
  QVERIFY(!exit->icon().isNull());
  QVERIFY(child<QWidget>(&frame, "LINE1"));
}

void GuiTest::menuCommandOpensOneDialogWithTheDefault() {
  OpenDialog d = openDialog();
  QVERIFY(d.dialog);
  QVERIFY(d.dialog->isVisible());
  QVERIFY(d.dialog->isModal() || d.dialog->windowModality() != Qt::NonModal);
  QCOMPARE(d.dialog->windowTitle(), QStringLiteral("Selecionar Diretório"));
  QVERIFY(plainDialog(d.dialog));
  QCOMPARE(child<QLabel>(d.dialog, "GLO:DIRETORIO:PROMPT")->text(), QStringLiteral("Diretório da contabilidade DOS"));
  QCOMPARE(d.entry->text(), QStringLiteral("C:\\Tervik\\Ctb\\"));
  QCOMPARE(d.entry->toolTip(), QStringLiteral("Diretório"));
  QCOMPARE(child<QPushButton>(d.dialog, "SELECIONA")->text(), QStringLiteral("&Selecionar"));
  QCOMPARE(child<QPushButton>(d.dialog, "CANCELA")->text(), QStringLiteral("&Cancela"));
  QCOMPARE(child<QPushButton>(d.dialog, "AJUDA")->text(), QStringLiteral("&Ajuda"));
  QVERIFY(child<QToolButton>(d.dialog, "PESQUISA_DIRETORIO"));
  verifyOwnIcons(d.dialog, {{"AJUDA", "help.ico"}, {"CANCELA", "cancel.ico"}, {"PESQUISA_DIRETORIO", "folder.ico"}});

  // A second command while the dialog is open starts nothing.
  auto* command = child<QAction>(d.frame.get(), "ARQUIVOGERARARQUIVOMAGNÉTICO");
  QVERIFY(!command->isEnabled());
  command->trigger();
  QCOMPARE(d.frame->findChildren<SelecionarDiretorio*>().size(), 1);

  // "&Ajuda" opens the help at the dialog's section and changes nothing here.
  d.entry->setText(QStringLiteral("typed but not confirmed"));
  {
    HelpRecorder help;
    child<QPushButton>(d.dialog, "AJUDA")->click();
    verifyHelpOpened(help, desktop::HelpTopic::Directory);
  }
  QVERIFY(d.dialog->isVisible());
  QCOMPARE(d.entry->text(), QStringLiteral("typed but not confirmed"));

  // An earlier choice is not remembered: the next opening proposes the default again.
  QPointer<SelecionarDiretorio> first = d.dialog;
  child<QPushButton>(d.dialog, "CANCELA")->click();
  QTRY_VERIFY(first.isNull());
  QVERIFY(command->isEnabled());
  command->trigger();
  SelecionarDiretorio* second = d.frame->directoryDialog();
  QVERIFY(second && second->isVisible());
  QCOMPARE(child<QLineEdit>(second, "GLO:DIRETORIO")->text(), QStringLiteral("C:\\Tervik\\Ctb\\"));
  second->close();
}

void GuiTest::missingDirectoryKeepsTheDialog_data() {
  QTest::addColumn<QString>("directory");
  QTest::newRow("the default") << QStringLiteral("C:\\Tervik\\Ctb\\");
  QTest::newRow("missing") << qs((fs::temp_directory_path() / "ctbgen-no-such-directory" / "x").string());
  QTest::newRow("empty") << QString();
}

void GuiTest::missingDirectoryKeepsTheDialog() {
  QFETCH(QString, directory);
  if (QFileInfo(directory).isDir()) QSKIP("the directory exists on this machine");
  OpenDialog d = openDialog();
  d.entry->setText(directory);
  RunSeen seen;
  auto answerer = answerMessageBox([&](QMessageBox* box) {
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.boxName = QString::number(box->buttons().size());
    seen.plain = plainDialog(box);
  });
  // As after a click on the button, the focus is on it when the box comes up.
  auto* seleciona = child<QPushButton>(d.dialog, "SELECIONA");
  seleciona->setFocus();
  seleciona->click();
  QVERIFY(answerer->seen());
  QCOMPARE(seen.title, QStringLiteral("Atenção!!!"));
  QCOMPARE(seen.text, kMissingText);
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.boxName, QStringLiteral("1"));
  QVERIFY(seen.plain);
  QVERIFY(d.dialog->isVisible());
  QVERIFY(!d.dialog->generationWindow());
  QCOMPARE(d.dialog->focusWidget(), d.entry);
  QCOMPARE(d.entry->text(), directory);
  d.dialog->close();
}

void GuiTest::folderChooserReplacesOrKeepsTheEntry() {
  fixtures::TempDir tmp;
  fs::create_directories(tmp.path() / "Contabil");
  const QString chosen = qs((tmp.path() / "Contabil").string());
  OpenDialog d = openDialog();
  auto* lookup = child<QToolButton>(d.dialog, "PESQUISA_DIRETORIO");

  // Cancelled: the entry keeps what was typed, confirmed or not.
  d.entry->setText(QStringLiteral("typed"));
  QString title;
  QStringList filters, labels;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  ModalAnswerer cancel("QFileDialog", [&](QWidget* w) {
    title = w->windowTitle();
    mode = static_cast<QFileDialog*>(w)->fileMode();
    filters = static_cast<QFileDialog*>(w)->nameFilters();
    for (QWidget* c : w->findChildren<QWidget*>()) {
      if (auto* label = qobject_cast<QLabel*>(c)) labels << label->text();
      if (auto* button = qobject_cast<QPushButton*>(c)) labels << button->text();
    }
  }, [](QWidget* w) { static_cast<QFileDialog*>(w)->reject(); });
  lookup->click();
  QVERIFY(cancel.seen());
  QCOMPARE(title, QStringLiteral("Selecione diretório."));
  QCOMPARE(mode, QFileDialog::Directory);
  QCOMPARE(filters, QStringList{QStringLiteral("Todos os Arquivos (*)")});
  // Qt's own texts in Portuguese: no "Look in:", "&Choose" or "Cancel".
  QVERIFY2(labels.contains(QStringLiteral("Cancelar")) && !labels.contains(QStringLiteral("Cancel")) &&
               !labels.contains(QStringLiteral("Look in:")),
           qPrintable(labels.join(QLatin1Char('|'))));
  QCOMPARE(d.entry->text(), QStringLiteral("typed"));
  QCOMPARE(d.dialog->focusWidget(), d.entry);

  // Confirmed: the folder replaces the entry, with a trailing separator.
  ModalAnswerer accept("QFileDialog", {}, [&](QWidget* w) {
    auto* chooser = static_cast<QFileDialog*>(w);
    chooser->setDirectory(chosen);
    chooser->selectFile(chosen);
    QMetaObject::invokeMethod(chooser, "accept");
  });
  lookup->click();
  QVERIFY(accept.seen());
  QCOMPARE(d.entry->text(), qs(desktop::withTrailingSeparator(QDir::toNativeSeparators(chosen).toStdString())));
  QCOMPARE(d.dialog->GLO.DIRETORIO, d.entry->text());

  // A folder whose path does not fit GLO:DIRETORIO: refused with a message, the entry unchanged.
  const fs::path deep = tooLongPath(tmp.path());
  fs::create_directories(deep);
  const QString before = d.entry->text();
  ModalAnswerer acceptDeep("QFileDialog", {}, [&](QWidget* w) {
    auto* chooser = static_cast<QFileDialog*>(w);
    chooser->setDirectory(qs(deep.string()));
    chooser->selectFile(qs(deep.string()));
    QMetaObject::invokeMethod(chooser, "accept");
  });
  QString refusal;
  auto refused = answerMessageBox([&](QMessageBox* box) { refusal = box->text(); });
  lookup->click();
  QVERIFY(acceptDeep.seen());
  QTRY_VERIFY(refused->seen());
  QCOMPARE(refusal, qs(std::string(desktop::kTooLongText)));
  QCOMPARE(d.entry->text(), before);
  QCOMPARE(d.dialog->focusWidget(), d.entry);
  d.dialog->close();
}

void GuiTest::tooLongDirectoryIsRefusedNeverCut() {
  fixtures::TempDir tmp;
  buildTree(tmp.path());
  // The directory exists and its first 299 characters name one too (its parent): the dialog must
  // neither cut the text nor open the parent.
  const fs::path deep = tooLongPath(tmp.path());
  fs::create_directories(deep);
  const fs::path parent = deep.parent_path();
  const auto before = snapshot(tmp.path());
  OpenDialog d = openDialog();
  d.entry->setText(qs(deep.string()));
  QCOMPARE(d.entry->text(), qs(deep.string()));  // the entry holds the whole text
  QString title, text;
  auto answerer = answerMessageBox([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
  });
  child<QPushButton>(d.dialog, "SELECIONA")->click();
  QVERIFY(answerer->seen());
  QCOMPARE(title, QStringLiteral("Atenção!!!"));
  QCOMPARE(text, qs(std::string(desktop::kTooLongText)));
  QVERIFY(!d.dialog->generationWindow());
  QCOMPARE(d.entry->text(), qs(deep.string()));
  QCOMPARE(d.dialog->focusWidget(), d.entry);
  QVERIFY(snapshot(tmp.path()) == before);
  QVERIFY(!fs::exists(parent / "EMPRESAS.DBF"));
  d.dialog->close();
}

void GuiTest::keyboardAfterTheNotice() {
  fixtures::TempDir tmp;
  buildTree(tmp.path());
  OpenDialog d = openDialog();
  d.frame->activateWindow();
  Gera_Texto_Contabilidade* window = openWindow(d, qs(tmp.root()));
  QVERIFY(window);
  auto* fechar = child<QPushButton>(window, "FECHAR");
  QVERIFY(!fechar->isDefault());
  QCOMPARE(gerar(window).boxName, QStringLiteral("COMPLETION"));
  // "&Fechar" has the focus and is the default button: Enter closes the window, and the dialog
  // with it; then the frame has the focus again, so that Alt+C works without a click.
  QCOMPARE(window->focusWidget(), fechar);
  QVERIFY(fechar->isDefault());
  QPointer<SelecionarDiretorio> dialog = d.dialog;
  QTest::keyClick(fechar, Qt::Key_Return);
  QTRY_VERIFY(dialog.isNull());
  QTRY_COMPARE(QApplication::activeWindow(), d.frame.get());
}

void GuiTest::windowOpensAndClosesWithoutWriting() {
  fixtures::TempDir tmp;
  buildTree(tmp.path(), {.withRootJournal = false});
  fixtures::writeFile(tmp.path() / "CTB.TXT", "an earlier output\r\n");
  const auto before = snapshot(tmp.path());

  OpenDialog d = openDialog();
  // Typed without the trailing separator: one is added.
  QString typed = qs(tmp.path().string());
  Gera_Texto_Contabilidade* window = openWindow(d, typed);
  QVERIFY(window);
  QCOMPARE(window->directory(), qs(tmp.root()));
  QCOMPARE(d.entry->text(), qs(tmp.root()));
  QCOMPARE(window->windowTitle(), QStringLiteral("Contabilidade DOS"));
  QVERIFY(window->windowModality() != Qt::NonModal);
  auto* list = child<QListView>(window, "LIST");
  QCOMPARE(list->model()->rowCount(), 0);
  QCOMPARE(window->focusWidget(), list);
  QCOMPARE(child<QLabel>(window, "PROMPT1")->text(), QStringLiteral("Geral"));
  QVERIFY(child<QLabel>(window, "LOC:ARQUIVO")->text().isEmpty());
  for (const char* name : {"PROGRESS1", "PROGRESS2"}) {
    auto* bar = child<QProgressBar>(window, name);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
  }
  QCOMPARE(child<QPushButton>(window, "GERAR")->text(), QStringLiteral("&Gerar"));
  QCOMPARE(child<QPushButton>(window, "FECHAR")->text(), QStringLiteral("&Fechar"));
  QCOMPARE(child<QPushButton>(window, "HELP")->text(), QStringLiteral("&Ajuda"));
  verifyOwnIcons(window, {{"HELP", "help.ico"}, {"FECHAR", "cancel.ico"}});
  QVERIFY(child<QRadioButton>(window, "CODEPAGE_NENHUMA")->isChecked());
  // The window of its table's size and every control where the table puts it, in dialog units of
  // the window's font, as the Windows view's template places them; the caption reads from the left.
  QCOMPARE(window->size(), app::dialogRect(window->font(), desktop::kGenerationWindowSize).size());
  for (const desktop::PlacedControl& c : desktop::kGenerationControls) {
    auto* control = child<QWidget>(window, std::string(c.name).c_str());
    QVERIFY2(control, c.name.data());
    QCOMPARE(control->geometry(), app::dialogRect(window->font(), c.rect));
  }
  QVERIFY(child<QLabel>(window, "LOC:ARQUIVO")->alignment() & Qt::AlignLeft);
  // The menu command stays unavailable while the window is open over the dialog.
  QVERIFY(!child<QAction>(d.frame.get(), "ARQUIVOGERARARQUIVOMAGNÉTICO")->isEnabled());
  // Neither the frame nor the dialog go away under the window.
  QVERIFY(!d.frame->close());
  QVERIFY(d.dialog->isVisible());

  {
    HelpRecorder help;
    child<QPushButton>(window, "HELP")->click();
    verifyHelpOpened(help, desktop::HelpTopic::Generation);
  }
  QVERIFY(window->isVisible());
  QCOMPARE(list->model()->rowCount(), 0);

  closeWindow(d, window);
  QVERIFY(child<QAction>(d.frame.get(), "ARQUIVOGERARARQUIVOMAGNÉTICO")->isEnabled());

  auto after = snapshot(tmp.path());
  // The open created the missing journal table, empty, and touched nothing else.
  QVERIFY(after.count("DIARIO.DBF"));
  QVERIFY(after["DIARIO.DBF"].size() > 32);
  after.erase("DIARIO.DBF");
  QVERIFY(after == before);
}

void GuiTest::gerarWritesWhatTheEngineWrites() {
  fixtures::TempDir tmp;
  buildTree(tmp.path());
  const Reference once = referenceRun(tmp.path(), 1);
  const Reference twice = referenceRun(tmp.path(), 2);
  QCOMPARE(once.result.status, generator::RunResult::Status::Success);
  QVERIFY(!once.output.empty());
  QVERIFY(once.display.overall.position < once.display.overall.maximum);
  QVERIFY(!fs::exists(tmp.path() / "CTB.TXT"));

  OpenDialog d = openDialog();
  Gera_Texto_Contabilidade* window = openWindow(d, qs(tmp.root()));
  QVERIFY(window);
  auto* list = child<QListView>(window, "LIST");
  auto* progress1 = child<QProgressBar>(window, "PROGRESS1");
  auto* progress2 = child<QProgressBar>(window, "PROGRESS2");

  const RunSeen first = gerar(window);
  QCOMPARE(first.boxName, QStringLiteral("COMPLETION"));
  QCOMPARE(first.title, QStringLiteral("Conclusão"));
  QCOMPARE(first.text, QStringLiteral("Geração do arquivo texto concluída com sucesso!!!"));
  QVERIFY(first.informative.isEmpty());
  QVERIFY(first.iconPixmap);
  QVERIFY(first.plain);
  QVERIFY(first.inputDisabled);
  QVERIFY(first.closeRefused);
  // Under the notice the window already shows the run's final state.
  QCOMPARE(first.linesUnderBox, qlines(once.display.log));

  QCOMPARE(listLines(list), qlines(once.display.log));
  QCOMPARE(list->currentIndex().row(), list->model()->rowCount() - 1);
  QCOMPARE(list->currentIndex().data(Qt::ToolTipRole).toString(), qs(once.display.log.back()));
  QCOMPARE(fixtures::readFile(tmp.path() / "CTB.TXT"), once.output);
  QCOMPARE(child<QLabel>(window, "LOC:ARQUIVO")->text(), qs(once.display.caption));
  QCOMPARE(desktop::BarView({progress1->maximum(), progress1->value()}),
           desktop::barView({once.display.overall.maximum, once.display.overall.position}));
  QCOMPARE(desktop::BarView({progress2->maximum(), progress2->value()}),
           desktop::barView({once.display.table.maximum, once.display.table.position}));
  QCOMPARE(window->focusWidget(), child<QPushButton>(window, "FECHAR"));
  const QImage picture = window->grab().toImage();
  QVERIFY(hasContent(picture));
  QVERIFY(picture.save(screenshotPath("window.png")));

  // The second run empties the log before it writes, writes the same file, and the overall bar
  // goes on from where the first run left it.
  const RunSeen second = gerar(window);
  QCOMPARE(second.boxName, QStringLiteral("COMPLETION"));
  QCOMPARE(listLines(list), qlines(once.display.log));
  QCOMPARE(fixtures::readFile(tmp.path() / "CTB.TXT"), once.output);
  QCOMPARE(twice.display.overall.position, 2 * once.display.overall.position);
  QCOMPARE(desktop::BarView({progress1->maximum(), progress1->value()}),
           desktop::barView({twice.display.overall.maximum, twice.display.overall.position}));
  QVERIFY(progress1->value() > desktop::barView({once.display.overall.maximum, once.display.overall.position}).value);

  closeWindow(d, window);
}

// The reports the window would open in the browser, recorded instead.
static void recordReportsOpened(Gera_Texto_Contabilidade* window, QStringList& opened) {
  window->setReportOpener([&opened](const QString& path) {
    opened << path;
    return true;
  });
}

void GuiTest::conferenciaWritesTheReportAfterARun() {
  fixtures::TempDir tmp;
  buildTree(tmp.path());
  OpenDialog d = openDialog();
  Gera_Texto_Contabilidade* window = openWindow(d, qs(tmp.root()));
  QVERIFY(window);
  QStringList opened;
  recordReportsOpened(window, opened);
  auto* conferencia = child<QPushButton>(window, "CONFERENCIA");
  QVERIFY(conferencia);
  QVERIFY(!conferencia->isEnabled());  // nothing to reconcile before a run
  QCOMPARE(gerar(window).boxName, QStringLiteral("COMPLETION"));
  QVERIFY(conferencia->isEnabled());

  const auto before = snapshot(tmp.path());
  QSignalSpy finished(window, &Gera_Texto_Contabilidade::reportFinished);
  conferencia->click();
  QTRY_COMPARE(finished.size(), 1);
  QCOMPARE(finished[0][0].toBool(), true);
  const fs::path html = tmp.path() / "CONFERENCIA.html";
  QCOMPARE(opened, QStringList{qs(html.string())});
  const std::string report = fixtures::readFile(html);
  QVERIFY(report.find("<html") != std::string::npos);
  QVERIFY(conferencia->isEnabled());
  // The report reads the tables and CTB.TXT only and adds its two files beside them.
  auto after = snapshot(tmp.path());
  QVERIFY(after.erase("CONFERENCIA.html") == 1 && after.erase("CONFERENCIA.csv") == 1);
  QVERIFY(after == before);
  closeWindow(d, window);
}

// A CONFERENCIA.csv of the user's beside CTB.TXT is never replaced: the window asks where to
// write the reports, once; cancelled, the box says which file and why.
void GuiTest::conferenciaAsksWhereWhenAFileOfTheUsersIsInTheWay() {
  fixtures::TempDir tmp, elsewhere;
  buildTree(tmp.path());
  const std::string users = "Minha planilha;1\r\n";
  fixtures::writeFile(tmp.path() / "CONFERENCIA.csv", users);
  OpenDialog d = openDialog();
  Gera_Texto_Contabilidade* window = openWindow(d, qs(tmp.root()));
  QVERIFY(window);
  QStringList opened;
  recordReportsOpened(window, opened);
  QCOMPARE(gerar(window).boxName, QStringLiteral("COMPLETION"));
  auto* conferencia = child<QPushButton>(window, "CONFERENCIA");

  QString title;
  ModalAnswerer choose("QFileDialog", [&](QWidget* w) { title = w->windowTitle(); }, [&](QWidget* w) {
    auto* chooser = static_cast<QFileDialog*>(w);
    chooser->setDirectory(qs(elsewhere.path().string()));
    chooser->selectFile(qs(elsewhere.path().string()));
    QMetaObject::invokeMethod(chooser, "accept");
  });
  QSignalSpy finished(window, &Gera_Texto_Contabilidade::reportFinished);
  conferencia->click();
  QTRY_COMPARE(finished.size(), 1);
  QVERIFY(choose.seen());
  QCOMPARE(title, QString::fromUtf8(desktop::kReportPlaceTitle));
  QCOMPARE(finished[0][0].toBool(), true);
  QCOMPARE(opened, QStringList{qs((elsewhere.path() / "CONFERENCIA.html").string())});
  QCOMPARE(fixtures::readFile(tmp.path() / "CONFERENCIA.csv"), users);
  QVERIFY(!fs::exists(tmp.path() / "CONFERENCIA.html"));

  // Cancelled: nothing written, and the box names the user's file.
  ModalAnswerer cancel("QFileDialog", {}, [](QWidget* w) { static_cast<QFileDialog*>(w)->reject(); });
  QString boxName, text;
  auto box = answerMessageBox([&](QMessageBox* b) {
    boxName = b->objectName();
    text = b->text();
  });
  conferencia->click();
  QTRY_COMPARE(finished.size(), 2);
  QVERIFY(cancel.seen());
  QTRY_VERIFY(box->seen());
  QCOMPARE(finished[1][0].toBool(), false);
  QCOMPARE(boxName, QStringLiteral("CONFERENCIA_ERRO"));
  QVERIFY2(text.contains(qs((tmp.path() / "CONFERENCIA.csv").string())), qPrintable(text));
  QCOMPARE(fixtures::readFile(tmp.path() / "CONFERENCIA.csv"), users);
  QVERIFY(conferencia->isEnabled());
  closeWindow(d, window);
}

void GuiTest::codePageChoiceReachesTheRun() {
  fixtures::TempDir tmp;
  // "Pagamento de servi\x87o": a c-cedilla as DOS code page 850 stores it.
  buildTree(tmp.path(), {.historyText = "Pagamento de servi\x87o"});
  const Reference plain = referenceRun(tmp.path(), 1, legacy::Codepage::None);
  const Reference cp850 = referenceRun(tmp.path(), 1, legacy::Codepage::Cp850);
  QVERIFY(plain.output != cp850.output);

  OpenDialog d = openDialog();
  Gera_Texto_Contabilidade* window = openWindow(d, qs(tmp.root()));
  QVERIFY(window);
  child<QRadioButton>(window, "CODEPAGE_850")->click();
  QCOMPARE(gerar(window).boxName, QStringLiteral("COMPLETION"));
  QCOMPARE(fixtures::readFile(tmp.path() / "CTB.TXT"), cp850.output);
  // The choice is taken at every run.
  child<QRadioButton>(window, "CODEPAGE_NENHUMA")->click();
  QCOMPARE(gerar(window).boxName, QStringLiteral("COMPLETION"));
  QCOMPARE(fixtures::readFile(tmp.path() / "CTB.TXT"), plain.output);
  closeWindow(d, window);
}

// The window opens on texts stored in cp860: the suggestion names "CP 860" beside the choice
// before "&Gerar", the choice stays "Nenhuma" until the operator takes it, by keys, and the run then
// writes what cp860 gives.
void GuiTest::codePageSuggestionBeforeGerar() {
  fixtures::TempDir tmp;
  fixtures::writePortugueseTree(tmp.path(), legacy::Codepage::Cp860);
  const Reference cp860 = referenceRun(tmp.path(), 1, legacy::Codepage::Cp860);

  OpenDialog d = openDialog();
  Gera_Texto_Contabilidade* window = openWindow(d, qs(tmp.root()));
  QVERIFY(window);
  auto* suggestion = child<QLabel>(window, "CODEPAGE:SUGESTAO");
  QVERIFY(suggestion);
  QTRY_VERIFY2(suggestion->text().startsWith(QStringLiteral("Sugestão: CP 860 (certeza alta, ")) &&
                   suggestion->text().endsWith(QStringLiteral(" palavras)")),
               qPrintable(suggestion->text()));
  QVERIFY(suggestion->isVisible());
  QVERIFY(window->grab().toImage().save(screenshotPath("codepage.png")));
  QVERIFY2(suggestion->toolTip().contains(QStringLiteral("leem como texto em cp860")), qPrintable(suggestion->toolTip()));
  auto* tables = child<QLabel>(window, "CODEPAGE:TABELAS");
  QVERIFY(tables);
  QCOMPARE(tables->text(), QString());  // every table in one page
  QCOMPARE(tables->toolTip(), suggestion->toolTip());
  QVERIFY(child<QRadioButton>(window, "CODEPAGE_NENHUMA")->isChecked());
  QVERIFY(!std::filesystem::exists(tmp.path() / "CTB.TXT"));

  // Alt+P goes to the choice, two right arrows take CP 860.
  QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
  QTRY_VERIFY(child<QRadioButton>(window, "CODEPAGE_NENHUMA")->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QVERIFY(child<QRadioButton>(window, "CODEPAGE_860")->isChecked());
  QCOMPARE(gerar(window).boxName, QStringLiteral("COMPLETION"));
  QCOMPARE(fixtures::readFile(tmp.path() / "CTB.TXT"), cp860.output);

  // The two lines are read whole in their labels whatever the survey says: the widest answers'
  // texts fit within the labels' contents, in the labels' font.
  for (const legacy::CodepageGuess& g : fixtures::widestCodepageGuesses()) {
    const struct {
      QLabel* label;
      QString text;
    } lines[] = {{suggestion, QString::fromStdString(desktop::suggestionText(g))},
                 {tables, QString::fromStdString(desktop::otherPagesText(g))}};
    for (const auto& l : lines) {
      l.label->setText(l.text);
      const int width = QFontMetrics(l.label->font()).horizontalAdvance(l.text);
      QVERIFY2(width <= l.label->contentsRect().width(),
               qPrintable(QStringLiteral("%1 > %2: %3").arg(width).arg(l.label->contentsRect().width()).arg(l.text)));
    }
    if (g.tables.size() > 1 && !tables->text().startsWith(QStringLiteral("Em outras"))) {
      QVERIFY(window->grab().toImage().save(screenshotPath("codepage-tables.png")));
    }
  }
  closeWindow(d, window);
}

void GuiTest::warningsAreCountedInTheNotice() {
  fixtures::TempDir tmp;
  // Deep enough that a warning naming its table is far wider than the list.
  const fs::path root = tmp.path() / std::string(150, 'w');
  buildTree(root, {.historyCode = "1x"});  // a number column holding a letter
  const Reference ref = referenceRun(root);
  QVERIFY(ref.result.warnings > 0);

  OpenDialog d = openDialog();
  Gera_Texto_Contabilidade* window = openWindow(d, qs(root.string()));
  QVERIFY(window);
  const RunSeen seen = gerar(window);
  QCOMPARE(seen.title, QStringLiteral("Conclusão"));
  QVERIFY2(seen.informative.contains(QStringLiteral("%1 aviso(s)").arg(ref.result.warnings)), qPrintable(seen.informative));
  auto* list = child<QListView>(window, "LIST");
  QCOMPARE(listLines(list), qlines(ref.display.log));

  // The long warning is read whole: with the horizontal scroll bar, and in its tooltip.
  const QStringList all = listLines(list);
  int longest = 0;
  for (int i = 1; i < all.size(); ++i) {
    if (all[i].size() > all[longest].size()) longest = i;
  }
  const QString line = all[longest];
  QVERIFY2(list->fontMetrics().horizontalAdvance(line) > list->viewport()->width(), qPrintable(line));
  QVERIFY(list->horizontalScrollBar()->maximum() > 0);
  list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
  const QRect shown = list->visualRect(list->model()->index(longest, 0));
  QVERIFY(shown.right() <= list->viewport()->width() + list->fontMetrics().maxWidth() * 2);
  QCOMPARE(list->model()->index(longest, 0).data(Qt::ToolTipRole).toString(), line);
  closeWindow(d, window);
}

void GuiTest::runErrorReplacesTheNotice() {
  fixtures::TempDir tmp;
  buildTree(tmp.path());
  // An old output that cannot be deleted: a directory with something in it.
  fixtures::writeFile(tmp.path() / "CTB.TXT" / "keep", "x");
  const Reference ref = referenceRun(tmp.path());
  QCOMPARE(ref.result.status, generator::RunResult::Status::Failed);
  QCOMPARE(ref.display.notices, 0);
  QCOMPARE(ref.errors.messages.size(), std::size_t{1});

  OpenDialog d = openDialog();
  Gera_Texto_Contabilidade* window = openWindow(d, qs(tmp.root()));
  QVERIFY(window);
  const RunSeen seen = gerar(window);
  QCOMPARE(seen.boxName, QStringLiteral("ERRORMESSAGE"));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.title, qs(ref.errors.messages[0].title));
  QCOMPARE(seen.text, qs(ref.errors.messages[0].text));
  QVERIFY(seen.inputDisabled);
  QCOMPARE(seen.linesUnderBox, qlines(ref.display.log));
  // The run has ended after that one box (gerar() waits for it), so no completion notice followed.
  QVERIFY(child<QPushButton>(window, "FECHAR")->isEnabled());
  closeWindow(d, window);
}

void GuiTest::errorBoxesBlockTheRunThreadUntilAnswered() {
  QWidget parent;
  parent.show();
  int fatalEnds = 0;
  app::MessageBoxReporter reporter(&parent, [&] { ++fatalEnds; });
  struct Case {
    const char* kind;
    QMessageBox::Icon icon;
  };
  for (const Case& c : {Case{"notice", QMessageBox::Warning}, Case{"fatal", QMessageBox::Warning},
                        Case{"error", QMessageBox::Critical}}) {
    std::atomic<bool> answered{false};
    std::atomic<bool> returnedAfterAnswer{false};
    std::atomic<bool> returned{false};
    bool returnedBeforeAnswer = false;
    RunSeen seen;
    auto answerer = answerMessageBox([&](QMessageBox* box) {
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      returnedBeforeAnswer = returned.load();  // the caller must still be waiting
      answered = true;
    });
    const std::string kind = c.kind;
    std::thread worker([&] {
      if (kind == "notice") reporter.notice("Acesso Negado", "Não pôde adquirir acesso.");
      if (kind == "fatal") reporter.fatal("Erro de Acesso de arquivo", "Falhou.  Press OK to end this application");
      if (kind == "error") reporter.runError("Erro", "Não gravou.");
      returnedAfterAnswer = answered.load();
      returned = true;
    });
    QTRY_VERIFY(returned.load());
    worker.join();
    QVERIFY2(answerer->seen(), c.kind);
    QVERIFY2(returnedAfterAnswer.load(), c.kind);
    QVERIFY2(!returnedBeforeAnswer, c.kind);
    QCOMPARE(seen.icon, c.icon);
    if (kind == "notice") QCOMPARE(seen.title, QStringLiteral("Acesso Negado"));
    if (kind == "fatal") QVERIFY(seen.text.endsWith(QStringLiteral("  Press OK to end this application")));
    QCOMPARE(fatalEnds, kind == "notice" ? 0 : 1);
  }
}

void GuiTest::dragSettingAndSettingsFileAroundTheFrame_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("menu &Sair") << QStringLiteral("menu");
  QTest::newRow("toolbar button") << QStringLiteral("toolbar");
  QTest::newRow("close box") << QStringLiteral("close");
}

void GuiTest::dragSettingAndSettingsFileAroundTheFrame() {
  QFETCH(QString, how);
  fixtures::TempDir tmp;
  const QString settingsPath = qs((tmp.path() / "config" / "gexlot.INI").string());
  desktop::StandInDragSetting drag(true);
  app::Application application(legacy::systemFileIo(), drag, settingsPath);
  bool offWhileOpen = false;
  bool frameShown = false;
  QTimer::singleShot(0, [&] {
    Main* frame = application.frame();
    frameShown = frame && frame->isVisible();
    offWhileOpen = !drag.fullWindows();
    if (how == QLatin1String("menu")) child<QAction>(frame, "SAIR")->trigger();
    if (how == QLatin1String("toolbar")) child<QToolButton>(frame, "SAIR:2")->click();
    if (how == QLatin1String("close")) frame->close();
  });
  const int code = application.exec();
  QCOMPARE(code, 0);
  QVERIFY(frameShown);
  QVERIFY(offWhileOpen);
  QVERIFY(application.hasShutDown());
  QVERIFY(!application.frame());
  QCOMPARE(drag.changes(), (std::vector<bool>{false, true}));
  QVERIFY(drag.fullWindows());
  const std::string ini = fixtures::readFile(settingsPath.toStdString());
  QVERIFY2(ini.find("[__Dont_Touch_Me__]") != std::string::npos, ini.c_str());
  QVERIFY2(ini.find("Sectors=0") != std::string::npos, ini.c_str());
  QVERIFY(desktop::parseSectors(ini).empty());
}

void GuiTest::dragSettingFoundOffIsLeftAlone() {
  fixtures::TempDir tmp;
  desktop::StandInDragSetting drag(false);
  app::Application application(legacy::systemFileIo(), drag, qs((tmp.path() / "gexlot.INI").string()));
  QTimer::singleShot(0, [&] { child<QAction>(application.frame(), "SAIR")->trigger(); });
  QCOMPARE(application.exec(), 0);
  QVERIFY(drag.changes().empty());
  QVERIFY(!drag.fullWindows());
}

void GuiTest::settingsFileIsReadBackAndKept() {
  fixtures::TempDir tmp;
  const fs::path ini = tmp.path() / "gexlot.INI";
  fixtures::writeFile(ini, "[Other]\nkey=value\n[__Dont_Touch_Me__]\nSectors=2\nSectors_1=a,b\nSectors_2=c\n");
  desktop::StandInDragSetting drag(true);
  app::Application application(legacy::systemFileIo(), drag, qs(ini.string()));
  std::vector<std::string> readAtStart;
  QTimer::singleShot(0, [&] {
    readAtStart = application.settings().sectors();
    application.frame()->close();
  });
  QCOMPARE(application.exec(), 0);
  QCOMPARE(readAtStart, (std::vector<std::string>{"a,b", "c"}));
  const QString after = qs(fixtures::readFile(ini));
  QCOMPARE(desktop::parseSectors(after.toStdString()), readAtStart);
  QVERIFY(after.contains(QStringLiteral("[Other]")));
  QVERIFY(after.contains(QStringLiteral("key=value")));

  // A settings file that cannot be read counts as holding nothing; start-up goes on.
  fixtures::TempDir other;
  fs::create_directories(other.path() / "gexlot.INI");
  app::Application unreadable(legacy::systemFileIo(), drag, qs((other.path() / "gexlot.INI").string()));
  bool started = false;
  QTimer::singleShot(0, [&] {
    started = unreadable.frame() && unreadable.frame()->isVisible();
    unreadable.frame()->close();
  });
  QCOMPARE(unreadable.exec(), 0);
  QVERIFY(started);
  QVERIFY(unreadable.settings().sectors().empty());
}

// The child's side of fatalTableErrorEndsTheApplication: the real application over a directory
// whose register is not a dBase table. The box is answered here and what it showed is printed;
// the application itself must end the process.
static int fatalChild(const QString& directory, const QString& settingsPath) {
  class PrintingDrag : public desktop::DragSetting {
   public:
    bool fullWindows() override { return on_; }
    void setFullWindows(bool on) override {
      on_ = on;
      std::printf("drag=%d\n", on ? 1 : 0);
      std::fflush(stdout);
    }
    bool on_ = true;
  } drag;
  app::Application application(legacy::systemFileIo(), drag, settingsPath);
  QTimer::singleShot(0, [&] {
    child<QAction>(application.frame(), "ARQUIVOGERARARQUIVOMAGNÉTICO")->trigger();
    SelecionarDiretorio* dialog = application.frame()->directoryDialog();
    child<QLineEdit>(dialog, "GLO:DIRETORIO")->setText(directory);
    child<QPushButton>(dialog, "SELECIONA")->click();
  });
  auto answerer = answerMessageBox([](QMessageBox* box) {
    bool windowShown = false;
    for (QWidget* w : QApplication::allWidgets()) {
      if (qobject_cast<Gera_Texto_Contabilidade*>(w) && w->isVisible()) windowShown = true;
    }
    std::printf("box-title=%s\nbox-text=%s\nwindow-shown=%d\n", box->windowTitle().toUtf8().constData(),
                box->text().toUtf8().constData(), windowShown ? 1 : 0);
    // Qt's own texts, as the application loaded them at start-up.
    std::printf("stock-cancel=%s\n", QCoreApplication::translate("QPlatformTheme", "Cancel").toUtf8().constData());
    std::fflush(stdout);
  });
  const int code = application.exec();
  std::printf("returned=%d\n", code);
  return 0;
}

void GuiTest::fatalTableErrorEndsTheApplication() {
  fixtures::TempDir tmp;
  buildTree(tmp.path());
  fixtures::writeFile(tmp.path() / "EMPRESAS.DBF", std::string(100, 'x'));
  const Reference ref = referenceRun(tmp.path());
  QCOMPARE(ref.errors.messages.size(), std::size_t{1});
  QCOMPARE(ref.errors.messages[0].kind, std::string("fatal"));
  const QString settingsPath = qs((tmp.path() / "config" / "gexlot.INI").string());

  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--fatal-child"), qs(tmp.root()), settingsPath});
  QVERIFY(child.waitForFinished(120000));
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(child.exitCode(), 1);
  QVERIFY2(out.contains(QStringLiteral("box-title=") + qs(ref.errors.messages[0].title) + QLatin1Char('\n')), qPrintable(out));
  QVERIFY2(out.contains(QStringLiteral("box-text=") + qs(ref.errors.messages[0].text) + QLatin1Char('\n')), qPrintable(out));
  QVERIFY(qs(ref.errors.messages[0].text).endsWith(QStringLiteral("  Press OK to end this application")));
  QVERIFY2(out.contains(QStringLiteral("window-shown=0")), qPrintable(out));
  QVERIFY2(out.contains(QStringLiteral("stock-cancel=Cancelar\n")), qPrintable(out));
  QVERIFY2(!out.contains(QStringLiteral("returned=")), qPrintable(out));
  // The desktop's setting is given back; the settings file is not written after a fatal end.
  QVERIFY2(out.contains(QStringLiteral("drag=0\n")) && out.endsWith(QStringLiteral("drag=1\n")), qPrintable(out));
  QVERIFY(!QFileInfo::exists(settingsPath));
}

// The pictures the README shows, each checked for what a reader of it would look for: the frame
// with its menu open and both commands in it, the dialog with its caption, the proposed directory
// and its three buttons, each drawn inside the picture.
void GuiTest::screenshots() {
  fixtures::TempDir tmp;
  Main frame(legacy::systemFileIo(), [] {});
  frame.resize(640, 400);
  frame.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  QMenu* menu = frame.menuBar()->actions().at(0)->menu();
  const QRect title = frame.menuBar()->actionGeometry(frame.menuBar()->actions().at(0));
  menu->popup(frame.menuBar()->mapToGlobal(title.bottomLeft()));
  QTRY_VERIFY(menu->isVisible());
  QImage picture(frame.size(), QImage::Format_ARGB32);
  const QRect menuRect(frame.mapFromGlobal(menu->pos()), menu->size());
  {
    QPainter p(&picture);
    p.drawPixmap(0, 0, frame.grab());
    p.drawPixmap(menuRect.topLeft(), menu->grab());
  }
  QStringList items;
  for (QAction* a : menu->actions()) {
    if (!menu->actionGeometry(a).isEmpty() && picture.rect().contains(menuRect.topLeft() + menu->actionGeometry(a).bottomRight()))
      items << a->text();
  }
  menu->hide();
  QCOMPARE(items, (QStringList{QStringLiteral("Gerar Arquivo Magnético"), QStringLiteral("&Sair")}));
  QVERIFY(hasContent(picture.copy(menuRect)));
  QVERIFY(picture.save(screenshotPath("frame.png")));

  child<QAction>(&frame, "ARQUIVOGERARARQUIVOMAGNÉTICO")->trigger();
  SelecionarDiretorio* dialog = frame.directoryDialog();
  QVERIFY(dialog);
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  const QImage dialogPicture = dialog->grab().toImage();
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Selecionar Diretório"));
  auto* entry = child<QLineEdit>(dialog, "GLO:DIRETORIO");
  QCOMPARE(entry->text(), QStringLiteral("C:\\Tervik\\Ctb\\"));
  const QRect entryRect(entry->mapTo(dialog, QPoint(0, 0)), entry->size());
  QVERIFY(dialogPicture.rect().contains(entryRect));
  QVERIFY(hasContent(dialogPicture.copy(entryRect)));  // the proposed directory is drawn in it
  for (const char* name : {"SELECIONA", "CANCELA", "AJUDA"}) {
    auto* button = child<QPushButton>(dialog, name);
    const QRect r(button->mapTo(dialog, QPoint(0, 0)), button->size());
    QVERIFY2(button->isVisible() && button->isEnabled() && dialogPicture.rect().contains(r), name);
    QVERIFY2(hasContent(dialogPicture.copy(r)), name);
  }
  QVERIFY(dialogPicture.save(screenshotPath("dialog.png")));
  dialog->close();
  // window.png is written by gerarWritesWhatTheEngineWrites, after its run, with its checks.
}

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  if (argc == 4 && qstrcmp(argv[1], "--fatal-child") == 0) {
    return fatalChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  // Keeps what Qt itself stores (the folder chooser's history) out of the user's own settings.
  QStandardPaths::setTestModeEnabled(true);
  GuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "app_gui_test.moc"
