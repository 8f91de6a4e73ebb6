#include "tests/support/fixtures.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace fixtures {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("ctbgen-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only files and directories behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::root() const {
  std::string s = path_.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string tableImage(const legacy::TableDecl& decl, const std::vector<Row>& rows) {
  std::vector<std::string> records;
  for (const Row& row : rows) {
    std::string record;
    for (std::size_t i = 0; i < decl.columnCount; ++i) {
      const legacy::ColumnDecl& c = decl.columns[i];
      std::string value;
      if (auto it = row.find(std::string(c.name)); it != row.end()) value = it->second;
      const std::size_t width = static_cast<std::size_t>(c.width);
      if (value.size() > width) value.resize(width);
      if (c.kind == legacy::ColumnKind::Text) {
        record += value + std::string(width - value.size(), ' ');
      } else {
        record += std::string(width - value.size(), ' ') + value;
      }
    }
    records.push_back(std::move(record));
  }
  return legacy::DbfFile::image(decl.dbfColumns(), records);
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeTable(const std::filesystem::path& file, const legacy::TableDecl& decl, const std::vector<Row>& rows) {
  writeFile(file, tableImage(decl, rows));
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string sampleLine(char fill) {
  std::string s(1200, fill);
  s.front() = '0';
  s.back() = '9';
  return s;
}

}  // namespace fixtures
