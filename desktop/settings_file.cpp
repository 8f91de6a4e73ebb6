#include "desktop/settings_file.h"

#include "desktop/settings_file_platform.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "legacy/paths.h"

namespace desktop {
namespace {

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
  const std::string_view t = trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return trimmed(t.substr(1, t.size() - 2));
}

bool isBookkeeping(std::string_view section) { return lowered(section) == lowered(kBookkeepingSection); }

// The bytes of a file, or nothing when it is missing, not a file, or cannot be read.
std::optional<std::string> readAll(legacy::FileIo& io, const std::string& path) {
  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  if (!file) return std::nullopt;
  const std::int64_t size = file->size();
  if (size < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  const std::int64_t got = file->readAt(0, text.data(), text.size());
  if (got < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

// The temporary file is there already: written over when it is ours, left by a write cut short.
// What is written back is what was read at start-up, so such a write left the start of these same
// bytes, and writing them all over it loses nothing. Anything else there is someone's file, left
// alone (`taken`).
legacy::FileStatus overLeftOver(legacy::FileIo& io, const std::string& temporary, std::string_view text,
                                const legacy::FileStatus& taken) {
  const std::optional<std::string> there = readAll(io, temporary);
  if (!there || there->size() > text.size() || text.substr(0, there->size()) != *there) return taken;
  return io.rewrite(temporary, text);
}

}  // namespace

std::string SettingsFile::defaultPath() {
  const std::string folder = legacy::joinPath(settings_platform::configurationFolder(), kSettingsFolder);
  return legacy::joinPath(folder, kSettingsFileName);
}

void SettingsFile::read() {
  sectors_.clear();
  if (std::optional<std::string> text = readAll(*io_, path_)) sectors_ = parseSectors(*text);
}

legacy::FileStatus SettingsFile::write() const {
  const std::string text = withSectors(readAll(*io_, path_).value_or(std::string()), sectors_);
  // A directory of the file's name is refused before anything is made beside it.
  const legacy::Probe there = io_->probe(path_);
  if (!there.status.ok()) return there.status;
  if (there.presence == legacy::Presence::Directory) return {legacy::FileError::NotAFile, 0, "É um diretório"};
  if (const std::size_t name = legacy::fileNameStart(path_); name > 0) {
    const legacy::FileStatus folder = io_->makeDirectory(path_.substr(0, name));
    if (!folder.ok()) return folder;
  }
  const std::string temporary = path_ + std::string(kTemporarySuffix);
  legacy::FileStatus written = io_->create(temporary, text);
  if (written.error == legacy::FileError::Exists) written = overLeftOver(*io_, temporary, text, written);
  // A temporary that is not ours comes back as Exists and stays; one of ours is of no use once
  // its write or its move failed, and goes.
  if (!written.ok()) {
    if (written.error != legacy::FileError::Exists) io_->remove(temporary.c_str());
    return written;
  }
  const legacy::FileStatus replaced = io_->replace(temporary, path_);
  if (!replaced.ok()) io_->remove(temporary.c_str());
  return replaced;
}

std::vector<std::string> parseSectors(std::string_view ini) {
  bool inSection = false;
  std::map<std::string, std::string> keys;  // lower-case key -> value, first occurrence wins
  for (std::string_view line : splitLines(ini)) {
    if (const auto name = sectionName(line)) {
      inSection = isBookkeeping(*name);
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    keys.emplace(lowered(trimmed(line.substr(0, eq))), std::string(trimmed(line.substr(eq + 1))));
  }
  std::vector<std::string> sectors;
  const std::string& countText = keys["sectors"];
  int count = 0;
  const auto [end, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
  if (ec != std::errc() || end != countText.data() + countText.size() || count <= 0) return sectors;
  for (int i = 1; i <= count; ++i) sectors.push_back(keys["sectors_" + std::to_string(i)]);
  return sectors;
}

std::string withSectors(std::string_view ini, const std::vector<std::string>& sectors) {
  std::vector<std::string> entry;
  entry.push_back("[" + std::string(kBookkeepingSection) + "]");
  entry.push_back("Sectors=" + std::to_string(sectors.size()));
  for (std::size_t i = 0; i < sectors.size(); ++i) entry.push_back("Sectors_" + std::to_string(i + 1) + "=" + sectors[i]);

  std::string out;
  const auto put = [&](std::string_view line) {
    out += line;
    out += settings_platform::kLineEnd;
  };
  bool inSection = false;
  bool written = false;
  for (std::string_view line : splitLines(ini)) {
    if (const auto name = sectionName(line)) {
      inSection = isBookkeeping(*name);
      if (inSection && !written) {
        for (const std::string& e : entry) put(e);
        written = true;
      }
      if (inSection) continue;
    }
    if (!inSection) put(line);
  }
  if (!written) {
    for (const std::string& e : entry) put(e);
  }
  return out;
}

}  // namespace desktop
