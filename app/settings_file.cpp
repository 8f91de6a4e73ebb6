/*
 * Reads and rewrites one section of an INI file while carrying the other lines through. read()
 * fills sectors_ by way of parseSectors(); write() loads the file again and has withSectors() put
 * the section into that current text, so changes made to other sections in the meantime survive.
 * Both directions go through Latin-1, which maps each byte to one character and back.
 */
#include "app/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace app {
namespace {

#ifdef _WIN32
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

// "a\r\nb\n" gives "a" and "b": the empty piece after the final line end is dropped, while blank
// lines before it stay. An empty text gives no lines.
QStringList splitLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// The name of a "[name]" line, or a null string for any other line.
QString sectionName(const QString& line) {
  const QString t = line.trimmed();
  if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return {};
  return t.mid(1, t.size() - 2).trimmed();
}

bool isBookkeeping(const QString& section) {
  return section.compare(QLatin1String(kBookkeepingSection), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString SettingsFile::defaultPath() {
  // The folder depends on the application's name, which has to be set before this is called.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QLatin1String(kSettingsFileName));
}

void SettingsFile::read() {
  // Cleared first, so that a failed read leaves no values from an earlier one.
  sectors_.clear();
  QFile file(path_);
  if (!QFileInfo(path_).isFile() || !file.open(QIODevice::ReadOnly)) return;
  // Latin-1 keeps every byte as it is, whatever code page wrote the file.
  sectors_ = parseSectors(QString::fromLatin1(file.readAll()));
}

bool SettingsFile::write() const {
  QString existing;
  if (QFile file(path_); QFileInfo(path_).isFile() && file.open(QIODevice::ReadOnly)) {
    existing = QString::fromLatin1(file.readAll());
  }
  const QFileInfo info(path_);
  // QSaveFile does not create missing folders.
  if (!QDir().mkpath(info.absolutePath())) return false;
  QSaveFile out(path_);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(withSectors(existing, sectors_).toLatin1());
  // The new text replaces the old file only here; if an earlier write failed, commit() returns
  // false and the old file remains.
  return out.commit();
}

QStringList parseSectors(const QString& ini) {
  QString current;
  bool inSection = false;
  QHash<QString, QString> keys;  // lower-case key -> value, first occurrence wins
  for (const QString& line : splitLines(ini)) {
    if (const QString name = sectionName(line); !name.isNull()) {
      inSection = isBookkeeping(name);
      continue;
    }
    if (!inSection) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed().toLower();
    // Only the first "=" separates, so "Sectors_1 = a=b" yields "a=b".
    if (!keys.contains(key)) keys.insert(key, line.mid(eq + 1).trimmed());
  }
  bool ok = false;
  const int count = keys.value(QStringLiteral("sectors")).toInt(&ok);
  QStringList sectors;
  if (!ok || count <= 0) return sectors;
  // A missing number still takes its place: "Sectors=2" with only "Sectors_2=c" gives an empty
  // string and then "c".
  for (int i = 1; i <= count; ++i) sectors << keys.value(QStringLiteral("sectors_%1").arg(i));
  return sectors;
}

QString withSectors(const QString& ini, const QStringList& sectors) {
  QStringList entry;
  entry << QStringLiteral("[%1]").arg(QLatin1String(kBookkeepingSection));
  entry << QStringLiteral("Sectors=%1").arg(sectors.size());
  // The value is put in last, so a "%1" inside it is not taken for a placeholder.
  for (int i = 0; i < sectors.size(); ++i) entry << QStringLiteral("Sectors_%1=%2").arg(i + 1).arg(sectors[i]);

  QStringList out;
  bool inSection = false;
  bool written = false;
  for (const QString& line : splitLines(ini)) {
    if (const QString name = sectionName(line); !name.isNull()) {
      inSection = isBookkeeping(name);
      // The new entry takes the place of the first such section; later ones with the same name are
      // dropped.
      if (inSection && !written) {
        out << entry;
        written = true;
      }
      if (inSection) continue;
    }
    if (!inSection) out << line;
  }
  if (!written) out << entry;
  return out.join(QLatin1String(kLineEnd)) + QLatin1String(kLineEnd);
}

}  // namespace app
