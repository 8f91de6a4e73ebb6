#include "generator/walk.h"

#include "legacy/paths.h"

namespace generator::walk {

std::string outputPath(std::string_view root) { return legacy::joinPath(root, kOutputName); }

std::string rootTable(std::string_view root, const legacy::TableDecl& table) {
  return legacy::joinPath(root, table.fileName);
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

bool comesBefore(const QueEmpresa& a, const QueEmpresa& b) { return legacy::Decimal::compare(a.CODEMP, b.CODEMP) < 0; }

}  // namespace generator::walk
