#include "desktop/settings_file.h"

#include "desktop/settings_file_platform.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

namespace desktop {
namespace {

namespace fs = std::filesystem;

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

std::optional<std::string> readAll(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace

namespace settings_platform {

fs::path fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  fs::path p(value);
  return p.is_absolute() ? p : fs::path();
}

}  // namespace settings_platform

fs::path SettingsFile::defaultPath() {
  return settings_platform::configurationFolder() / kSettingsFolder / kSettingsFileName;
}

void SettingsFile::read() {
  sectors_.clear();
  if (std::optional<std::string> text = readAll(path_)) sectors_ = parseSectors(*text);
}

bool SettingsFile::write() const {
  const std::string text = withSectors(readAll(path_).value_or(std::string()), sectors_);
  std::error_code ec;
  if (fs::is_directory(path_, ec)) return false;
  const fs::path folder = path_.parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return false;
  }
  // A file written beside it and renamed over it: a shutdown cut short leaves the old file whole.
  fs::path temporary = path_;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, path_, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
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
