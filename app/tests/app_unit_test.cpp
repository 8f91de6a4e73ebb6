// The desktop application's parts that need no window: the settings file's bookkeeping entry, the
// drag setting's suspension, the display bridge between the run's thread and the window, how a
// bar model shows on a progress bar, and the trailing separator of a chosen directory.

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>
#include <thread>

#include "app/display_bridge.h"
#include "app/drag_setting.h"
#include "app/selecionar_diretorio.h"
#include "app/settings_file.h"
#include "tests/support/fixtures.h"

namespace fs = std::filesystem;

class UnitTest : public QObject {
  Q_OBJECT

 private slots:
  void parseSectors_data();
  void parseSectors();
  void withSectors_data();
  void withSectors();
  void settingsFileOnDisk();
  void settingsFileFollowsTheConfigurationFolder();
  void dragSuspension();
  void bridgeCoalescesUntilTaken();
  void bridgeKeepsBarsAcrossTakes();
  void barView_data();
  void barView();
  void trailingSeparator_data();
  void trailingSeparator();
};

void UnitTest::parseSectors_data() {
  QTest::addColumn<QString>("ini");
  QTest::addColumn<QStringList>("sectors");
  QTest::newRow("empty file") << QString() << QStringList();
  QTest::newRow("none recorded") << QStringLiteral("[__Dont_Touch_Me__]\nSectors=0\n") << QStringList();
  QTest::newRow("two recorded") << QStringLiteral("[__Dont_Touch_Me__]\r\nSectors=2\r\nSectors_1=a,b\r\nSectors_2=c\r\n")
                                << QStringList{QStringLiteral("a,b"), QStringLiteral("c")};
  QTest::newRow("names in any case") << QStringLiteral("[__dont_touch_me__]\nSECTORS = 1\nsectors_1 = x\n")
                                     << QStringList{QStringLiteral("x")};
  QTest::newRow("other sections ignored")
      << QStringLiteral("[Other]\nSectors=5\n[__Dont_Touch_Me__]\nSectors=1\nSectors_1=y\n[Later]\nSectors_1=z\n")
      << QStringList{QStringLiteral("y")};
  QTest::newRow("count not a number") << QStringLiteral("[__Dont_Touch_Me__]\nSectors=abc\nSectors_1=a\n") << QStringList();
  QTest::newRow("a missing value is empty") << QStringLiteral("[__Dont_Touch_Me__]\nSectors=2\nSectors_2=b\n")
                                            << QStringList{QString(), QStringLiteral("b")};
  QTest::newRow("section missing") << QStringLiteral("[Other]\nSectors=1\nSectors_1=a\n") << QStringList();
}

void UnitTest::parseSectors() {
  QFETCH(QString, ini);
  QFETCH(QStringList, sectors);
  QCOMPARE(app::parseSectors(ini), sectors);
}

void UnitTest::withSectors_data() {
#ifdef _WIN32
  const QString nl = QStringLiteral("\r\n");
#else
  const QString nl = QStringLiteral("\n");
#endif
  QTest::addColumn<QString>("ini");
  QTest::addColumn<QStringList>("sectors");
  QTest::addColumn<QString>("expected");
  QTest::newRow("new file") << QString() << QStringList()
                            << QStringLiteral("[__Dont_Touch_Me__]") + nl + QStringLiteral("Sectors=0") + nl;
  QTest::newRow("appended after other sections")
      << QStringLiteral("[Other]\nkey=value\n") << QStringList()
      << QStringLiteral("[Other]") + nl + QStringLiteral("key=value") + nl + QStringLiteral("[__Dont_Touch_Me__]") + nl +
             QStringLiteral("Sectors=0") + nl;
  QTest::newRow("replaced in place")
      << QStringLiteral("[A]\na=1\n[__Dont_Touch_Me__]\nSectors=3\nSectors_1=x\n[B]\nb=2\n")
      << QStringList{QStringLiteral("p,q")}
      << QStringLiteral("[A]") + nl + QStringLiteral("a=1") + nl + QStringLiteral("[__Dont_Touch_Me__]") + nl +
             QStringLiteral("Sectors=1") + nl + QStringLiteral("Sectors_1=p,q") + nl + QStringLiteral("[B]") + nl +
             QStringLiteral("b=2") + nl;
}

void UnitTest::withSectors() {
  QFETCH(QString, ini);
  QFETCH(QStringList, sectors);
  QFETCH(QString, expected);
  const QString out = app::withSectors(ini, sectors);
  QCOMPARE(out, expected);
  QCOMPARE(app::parseSectors(out), sectors);
}

void UnitTest::settingsFileOnDisk() {
  fixtures::TempDir tmp;
  // Missing file and folder: nothing read; the write creates both.
  const QString path = QString::fromStdString((tmp.path() / "a" / "b" / "gexlot.INI").string());
  app::SettingsFile missing(path);
  missing.read();
  QVERIFY(missing.sectors().isEmpty());
  QVERIFY(missing.write());
  QCOMPARE(app::parseSectors(QString::fromStdString(fixtures::readFile(path.toStdString()))), QStringList());
  QVERIFY(QString::fromStdString(fixtures::readFile(path.toStdString())).contains(QStringLiteral("Sectors=0")));

  // What was read is written back, with the rest of the file; bytes of another code page survive.
  const std::string text = "[Outra se\xe7\xe3o]\nvalor=1\n[__Dont_Touch_Me__]\nSectors=1\nSectors_1=a,b\n";
  fixtures::writeFile(path.toStdString(), text);
  app::SettingsFile existing(path);
  existing.read();
  QCOMPARE(existing.sectors(), QStringList{QStringLiteral("a,b")});
  QVERIFY(existing.write());
  const std::string after = fixtures::readFile(path.toStdString());
  QVERIFY(after.find("[Outra se\xe7\xe3o]") != std::string::npos);
  QVERIFY(after.find("Sectors_1=a,b") != std::string::npos);

  // A directory where the file should be: nothing read, the write fails without harm.
  fs::create_directories(tmp.path() / "dir.INI");
  app::SettingsFile blocked(QString::fromStdString((tmp.path() / "dir.INI").string()));
  blocked.read();
  QVERIFY(blocked.sectors().isEmpty());
  QVERIFY(!blocked.write());
  QVERIFY(fs::is_directory(tmp.path() / "dir.INI"));
}

void UnitTest::settingsFileFollowsTheConfigurationFolder() {
  // Redirected with the rest of the user's configuration (test mode here, XDG_CONFIG_HOME on Linux).
  QStandardPaths::setTestModeEnabled(true);
  const QString path = app::SettingsFile::defaultPath();
  QStandardPaths::setTestModeEnabled(false);
  QVERIFY2(path.endsWith(QStringLiteral("/gexlot.INI")), qPrintable(path));
  QStandardPaths::setTestModeEnabled(true);
  QVERIFY2(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')),
           qPrintable(path));
  QVERIFY(path != [] {
    QStandardPaths::setTestModeEnabled(false);
    return app::SettingsFile::defaultPath();
  }());
}

void UnitTest::dragSuspension() {
  app::StandInDragSetting on(true);
  app::DragSuspension s(on);
  s.begin();
  QVERIFY(s.wasOn());
  QVERIFY(!on.fullWindows());
  s.end();
  s.end();
  QVERIFY(on.fullWindows());
  QCOMPARE(on.changes(), (std::vector<bool>{false, true}));

  app::StandInDragSetting off(false);
  app::DragSuspension t(off);
  t.begin();
  t.end();
  QVERIFY(!t.wasOn());
  QVERIFY(!off.fullWindows());
  QVERIFY(off.changes().empty());
}

void UnitTest::bridgeCoalescesUntilTaken() {
  app::DisplayBridge bridge;
  int pending = 0;
  QObject receiver;
  connect(&bridge, &app::DisplayBridge::pending, &receiver, [&] { ++pending; }, Qt::QueuedConnection);

  std::thread run([&] {
    bridge.addLogLine("discarded by the clear");
    bridge.clearLog();
    for (int i = 0; i < 1000; ++i) bridge.addLogLine("linha " + std::to_string(i));
    bridge.setCaption("Hist\xc3\xb3rico Geral");
    bridge.setCaption("Plano de Contas Geral");
    bridge.setBarMaximum(generator::Bar::Overall, 7);
    bridge.advanceBar(generator::Bar::Overall);
    bridge.setBarMaximum(generator::Bar::Table, 3);
    bridge.setBarPosition(generator::Bar::Table, 0);
    bridge.advanceBar(generator::Bar::Table);
  });
  run.join();
  QCoreApplication::processEvents();
  QCOMPARE(pending, 1);

  app::DisplayUpdate u = bridge.take();
  QVERIFY(u.cleared);
  QCOMPARE(u.lines.size(), 1000);
  QCOMPARE(u.lines.front(), QStringLiteral("linha 0"));
  QCOMPARE(u.lines.back(), QStringLiteral("linha 999"));
  QCOMPARE(u.caption, std::optional<QString>(QStringLiteral("Plano de Contas Geral")));
  QCOMPARE(u.overall, (app::BarModel{7, 1}));
  QCOMPARE(u.table, (app::BarModel{3, 1}));

  // Nothing new: an empty update. A new change signals again.
  u = bridge.take();
  QVERIFY(!u.cleared);
  QVERIFY(u.lines.isEmpty());
  QVERIFY(!u.caption);
  std::thread more([&] { bridge.addLogLine("Hist\xc3\xb3rico"); });
  more.join();
  QCoreApplication::processEvents();
  QCOMPARE(pending, 2);
  u = bridge.take();
  QCOMPARE(u.lines, QStringList{QStringLiteral("Histórico")});
}

void UnitTest::bridgeKeepsBarsAcrossTakes() {
  app::DisplayBridge bridge;
  QCOMPARE(bridge.take().overall, (app::BarModel{100, 0}));
  bridge.setBarMaximum(generator::Bar::Overall, 2);
  for (int i = 0; i < 5; ++i) bridge.advanceBar(generator::Bar::Overall);
  QCOMPARE(bridge.take().overall, (app::BarModel{2, 5}));
  // A new run sets only the upper bound: the position goes on.
  bridge.setBarMaximum(generator::Bar::Overall, 2);
  bridge.advanceBar(generator::Bar::Overall);
  QCOMPARE(bridge.take().overall, (app::BarModel{2, 6}));
  QCOMPARE(bridge.take().table, (app::BarModel{100, 0}));
}

void UnitTest::barView_data() {
  QTest::addColumn<qint64>("maximum");
  QTest::addColumn<qint64>("position");
  QTest::addColumn<int>("viewMaximum");
  QTest::addColumn<int>("viewValue");
  QTest::newRow("as the window opens") << qint64(100) << qint64(0) << 100 << 0;
  QTest::newRow("part way") << qint64(14) << qint64(7) << 14 << 7;
  QTest::newRow("beyond the bound shows full") << qint64(2) << qint64(7) << 2 << 2;
  QTest::newRow("empty range, nothing done") << qint64(0) << qint64(0) << 1 << 0;
  QTest::newRow("empty range, a step done") << qint64(0) << qint64(3) << 1 << 1;
  QTest::newRow("negative position") << qint64(10) << qint64(-1) << 10 << 0;
  QTest::newRow("beyond int, half way") << (qint64(1) << 40) << (qint64(1) << 39) << 0 << 0;
}

void UnitTest::barView() {
  QFETCH(qint64, maximum);
  QFETCH(qint64, position);
  QFETCH(int, viewMaximum);
  QFETCH(int, viewValue);
  const app::BarView v = app::barView({maximum, position});
  if (maximum > std::numeric_limits<int>::max()) {
    QVERIFY(v.maximum > 0);
    QVERIFY(std::abs(double(v.value) / v.maximum - double(position) / double(maximum)) < 1e-6);
  } else {
    QCOMPARE(v.maximum, viewMaximum);
    QCOMPARE(v.value, viewValue);
  }
}

void UnitTest::trailingSeparator_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("empty stays empty") << QString() << QString();
  QTest::newRow("slash kept") << QStringLiteral("/dados/ctb/") << QStringLiteral("/dados/ctb/");
#ifdef _WIN32
  QTest::newRow("added") << QStringLiteral("C:\\Tervik\\Ctb") << QStringLiteral("C:\\Tervik\\Ctb\\");
  QTest::newRow("backslash kept") << QStringLiteral("C:\\Tervik\\Ctb\\") << QStringLiteral("C:\\Tervik\\Ctb\\");
#else
  QTest::newRow("added") << QStringLiteral("/dados/ctb") << QStringLiteral("/dados/ctb/");
  QTest::newRow("a backslash is a name here") << QStringLiteral("C:\\Tervik\\Ctb\\") << QStringLiteral("C:\\Tervik\\Ctb\\/");
#endif
}

void UnitTest::trailingSeparator() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(app::withTrailingSeparator(in), out);
}

QTEST_GUILESS_MAIN(UnitTest)
#include "app_unit_test.moc"
