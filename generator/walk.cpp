/*
 * Builds the paths of a run's tables as plain strings, each from the one above it: root, then
 * company directory, then table or journal year. The path builders take no FileIo; only the probe
 * goes through one, matching a built path to what stands on disk.
 */
#include "generator/walk.h"

#include "legacy/codepage.h"
#include "legacy/paths.h"

namespace generator {

bool directoryFits(std::string_view directory) {
  // The separator counts: 299 characters without one become 300 and are refused.
  return legacy::utf8Length(legacy::withTrailingSeparator(std::string(directory))) <= kDirectoryMaxLength;
}

}  // namespace generator

namespace generator::walk {

std::string outputPath(std::string_view root) { return legacy::joinPath(root, kOutputName); }

std::string rootTable(std::string_view root, const legacy::TableDecl& table) {
  return legacy::joinPath(root, table.fileName);
}

std::array<legacy::TableBase*, 5> rootTables(legacy::LegacyTables& t) {
  // The pointers lead into t, which must outlive the array.
  return {&t.DIARIO_DOS, &t.EMPRESAS_DOS, &t.HISTORICO_DOS, &t.LANCAMENTO_PADRAO_DOS, &t.PLANO_CONTAS};
}

bool keepsOwnChart(const QueEmpresa& entry) { return entry.PLANO.view() == "I"; }

std::string companyDirectory(std::string_view root, const QueEmpresa& entry) {
  return legacy::withTrailingSeparator(legacy::joinPath(root, companyDirectoryName(entry)));
}

std::string companyTable(std::string_view root, const QueEmpresa& entry, const legacy::TableDecl& table) {
  return legacy::joinPath(companyDirectory(root, entry), table.fileName);
}

std::string journal(std::string_view root, const QueEmpresa& entry, int year) {
  return legacy::joinPath(legacy::joinPath(companyDirectory(root, entry), journalYearName(year)),
                          legacy::DIADOS::kDecl.fileName);
}

Found probeBelow(legacy::FileIo& io, const std::string& root, std::string_view path) {
  // path must begin with root exactly as given, since only the length is cut: "/d/E1/" below "/d/"
  // leaves "E1/", then "E1".
  std::string_view relative = path.substr(root.size());
  if (!relative.empty() && legacy::isPathSeparator(relative.back())) relative.remove_suffix(1);
  Found found;
  found.path = legacy::resolvePath(io, root, relative);
  found.probe = io.probe(found.path);
  return found;
}

// Strict, so equal codes precede neither way, as a stable sort needs.
bool comesBefore(const QueEmpresa& a, const QueEmpresa& b) { return legacy::Decimal::compare(a.CODEMP, b.CODEMP) < 0; }

}  // namespace generator::walk
