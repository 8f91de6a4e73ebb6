#pragma once
// The settings file gexlot.INI. The program keeps none of its own settings there; the file holds
// only the bookkeeping entry of recorded sections (section "__Dont_Touch_Me__": "Sectors", the
// number of sections, and "Sectors_1", "Sectors_2", ... with their values joined by commas), read
// at start-up and written back at shutdown. Everything else in the file is left as it is.

#include <string>
#include <string_view>
#include <vector>

#include "legacy/file_io.h"

namespace desktop {

inline constexpr std::string_view kSettingsFileName = "gexlot.INI";
inline constexpr std::string_view kBookkeepingSection = "__Dont_Touch_Me__";
// The folder below the user's configuration folder.
inline constexpr std::string_view kSettingsFolder = "ctbgen-gui";
// The temporary file of a write, beside the settings file: its name with this after it.
inline constexpr std::string_view kTemporarySuffix = ".tmp";

// Every effect on the disk goes through the file layer given (a test's fake, or the system's).
class SettingsFile {
 public:
  // path: UTF-8, like every path of the program.
  explicit SettingsFile(std::string path, legacy::FileIo& io = legacy::systemFileIo())
      : path_(std::move(path)), io_(&io) {}
  // gexlot.INI in the user's configuration folder: $XDG_CONFIG_HOME (else ~/.config) on POSIX,
  // %LOCALAPPDATA% (else %APPDATA%) on Windows, then kSettingsFolder.
  static std::string defaultPath();

  // Start-up: a missing or unreadable file counts as holding no entry.
  void read();
  // Shutdown: writes the entry, creating the folder and the file when missing. The text is
  // written to a temporary file beside it (kTemporarySuffix) that then takes the old one's place,
  // so that a shutdown cut short leaves the old file whole; the temporary such a shutdown leaves
  // is written over at the next one. Not ok() with the layer's reason if the file was not written.
  legacy::FileStatus write() const;

  const std::string& path() const { return path_; }
  // The recorded sections' values, in order (Sectors_1 first).
  const std::vector<std::string>& sectors() const { return sectors_; }

 private:
  std::string path_;
  legacy::FileIo* io_;
  std::vector<std::string> sectors_;
};

// The bookkeeping entry of an INI text (bytes kept as they are). Section and key names are matched
// case-insensitively; a count that is not a number records nothing.
std::vector<std::string> parseSectors(std::string_view ini);
// The INI text with the bookkeeping section replaced by one that records `sectors` (appended when
// the text has none); other sections and lines stay as they were. Lines end in CR LF on Windows,
// LF elsewhere.
std::string withSectors(std::string_view ini, const std::vector<std::string>& sectors);

}  // namespace desktop
