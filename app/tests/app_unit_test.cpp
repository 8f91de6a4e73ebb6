// The Qt view's parts that need no window: the log list's model over the core's state (its
// column, its tooltip, its batched insertions) and Qt's own Portuguese texts.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/application.h"
#include "app/log_model.h"

class UnitTest : public QObject {
  Q_OBJECT

 private slots:
  void logModelShowsTheColumnAndTheWholeEntry();
  void logModelInsertsInBatchesAndResetsOnAClear();
  void stockTextsArePortuguese();
};

namespace {

desktop::DisplayUpdate lines(std::vector<std::string> l, bool cleared = false) {
  desktop::DisplayUpdate u;
  u.cleared = cleared;
  u.lines = std::move(l);
  return u;
}

}  // namespace

void UnitTest::logModelShowsTheColumnAndTheWholeEntry() {
  desktop::GenerationState state;
  const QFontMetrics metrics(QApplication::font());
  app::LogModel model(state.log(), metrics, 300, 10);
  std::string accented;
  for (int i = 0; i < 300; ++i) accented += "\xc3\xa7";  // 300 characters, 600 bytes
  model.update(state.apply(lines({"curta", accented})));
  QCOMPARE(model.rowCount(), 2);
  const QModelIndex longRow = model.index(1, 0);
  QCOMPARE(longRow.data(Qt::DisplayRole).toString(), QString(255, QChar(0xE7)));
  QCOMPARE(longRow.data(Qt::ToolTipRole).toString(), QString(300, QChar(0xE7)));
  QCOMPARE(longRow.data(Qt::UserRole).toString(), QString(300, QChar(0xE7)));
  QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("curta"));
  // Every row as wide as the longest shown, so that one is reached with the horizontal scroll bar.
  const int longWidth = metrics.horizontalAdvance(QString(255, QChar(0xE7))) + 10;
  QCOMPARE(model.index(0, 0).data(Qt::SizeHintRole).toSize().width(), longWidth);
}

void UnitTest::logModelInsertsInBatchesAndResetsOnAClear() {
  desktop::GenerationState state;
  const QFontMetrics metrics(QApplication::font());
  app::LogModel model(state.log(), metrics, 400, 10);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) many.push_back("linha " + std::to_string(i));
  model.update(state.apply(lines(many)));
  model.update(state.apply(lines({"mais uma"})));
  model.update(state.apply(lines({})));  // a take with only bars: nothing for the list
  QCOMPARE(inserted.size(), 2);
  QCOMPARE(inserted[0][1].toInt(), 0);
  QCOMPARE(inserted[0][2].toInt(), 999);
  QCOMPARE(inserted[1][1].toInt(), 1000);
  QCOMPARE(model.rowCount(), 1001);
  QCOMPARE(reset.size(), 0);
  QCOMPARE(model.rowSize().width(), 400);  // short lines: as wide as the list

  // An entry wider than the rows widens them all, which the list takes from a reset.
  const std::string wide(200, 'W');
  model.update(state.apply(lines({wide})));
  QCOMPARE(reset.size(), 1);
  QCOMPARE(model.rowCount(), 1002);
  QCOMPARE(model.rowSize().width(), metrics.horizontalAdvance(QString::fromStdString(wide)) + 10);
  model.update(state.apply(lines({"curta"})));
  QCOMPARE(reset.size(), 1);
  QCOMPARE(inserted.size(), 3);

  // A clear shows the list anew, as narrow as the list again.
  model.update(state.apply(lines({"nova"}, true)));
  QCOMPARE(reset.size(), 2);
  QCOMPARE(model.rowCount(), 1);
  QCOMPARE(model.rowSize().width(), 400);
  QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("nova"));
}

void UnitTest::stockTextsArePortuguese() {
  QVERIFY2(app::installPortugueseTranslations(), "qtbase_pt_BR.qm not found: install qt6-translations-l10n");
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
  // The folder chooser's own labels.
  QFileDialog chooser;
  chooser.setOption(QFileDialog::DontUseNativeDialog, true);
  chooser.setFileMode(QFileDialog::Directory);
  QStringList texts;
  for (QWidget* w : chooser.findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* button = qobject_cast<QPushButton*>(w)) texts << button->text();
  }
  QVERIFY2(!texts.contains(QStringLiteral("Look in:")) && !texts.contains(QStringLiteral("&Choose")) &&
               !texts.contains(QStringLiteral("Cancel")),
           qPrintable(texts.join(QLatin1Char('|'))));
}

QTEST_MAIN(UnitTest)
#include "app_unit_test.moc"
