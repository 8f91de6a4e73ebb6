#pragma once
// The settings file gexlot.INI. The program keeps none of its own settings there; the file holds
// only the bookkeeping entry of recorded sections (section "__Dont_Touch_Me__": "Sectors", the
// number of sections, and "Sectors_1", "Sectors_2", ... with their values joined by commas), read
// at start-up and written back at shutdown. Everything else in the file is left as it is.

#include <QString>
#include <QStringList>

namespace app {

inline constexpr char kSettingsFileName[] = "gexlot.INI";
inline constexpr char kBookkeepingSection[] = "__Dont_Touch_Me__";

class SettingsFile {
 public:
  explicit SettingsFile(QString path) : path_(std::move(path)) {}
  // gexlot.INI in the user's configuration folder for this application.
  static QString defaultPath();

  // Start-up: a missing or unreadable file counts as holding no entry.
  void read();
  // Shutdown: writes the entry, creating the folder and the file when missing. False if the file
  // could not be written.
  bool write() const;

  const QString& path() const { return path_; }
  // The recorded sections' values, in order (Sectors_1 first).
  const QStringList& sectors() const { return sectors_; }

 private:
  QString path_;
  QStringList sectors_;
};

// The bookkeeping entry of an INI text. Section and key names are matched case-insensitively.
QStringList parseSectors(const QString& ini);
// The INI text with the bookkeeping section replaced by one that records `sectors` (appended when
// the text has none); other sections and lines stay as they were.
QString withSectors(const QString& ini, const QStringList& sectors);

}  // namespace app
