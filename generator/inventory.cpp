#include "generator/inventory.h"

#include <algorithm>
#include <memory>

#include "generator/company.h"
#include "legacy/dbf.h"
#include "legacy/paths.h"
#include "legacy/tables.h"
#include "legacy/values.h"

namespace generator {

namespace {

using Why = legacy::Finding::JournalWhy;

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "EMP" and five digits, in any case: a company directory.
bool isCompanyDirectoryName(std::string_view name) {
  return name.size() == 8 && legacy::equalsIgnoringAsciiCase(name.substr(0, 3), "EMP") && isDigits(name.substr(3));
}

// The entry the walk takes for a name it forms, as legacy::resolvePath finds it: the exact name,
// else the smallest of those that differ from it only in case.
const std::string* walkedEntry(const std::vector<std::string>& names, std::string_view formed) {
  const std::string* found = nullptr;
  for (const std::string& n : names) {
    if (n == formed) return &n;
    if (legacy::equalsIgnoringAsciiCase(n, formed) && (found == nullptr || n < *found)) found = &n;
  }
  return found;
}

std::vector<std::string> listed(legacy::FileIo& io, const std::string& directory) {
  std::vector<std::string> names;
  if (!io.list(directory, names)) names.clear();
  std::sort(names.begin(), names.end());
  return names;
}

bool isJournalName(std::string_view name) { return legacy::equalsIgnoringAsciiCase(name, legacy::DIADOS::kDecl.fileName); }

bool isWalkedYear(std::string_view name) {
  if (name.size() != 4 || !isDigits(name)) return false;
  const int year = std::stoi(std::string(name));
  return year <= kFirstJournalYear && year >= kLastJournalYear;
}

}  // namespace

std::vector<UnwalkedJournal> unwalkedJournals(legacy::FileIo& io, const std::string& root,
                                              const std::set<std::string>& walked,
                                              const std::function<bool(const std::string&)>& deleted) {
  std::vector<UnwalkedJournal> out;
  const std::vector<std::string> rootNames = listed(io, root.empty() ? std::string(".") : root);
  for (const std::string& company : rootNames) {
    if (!isCompanyDirectoryName(company)) continue;
    const std::string formed = "EMP" + company.substr(3);
    const std::string directory = legacy::withTrailingSeparator(legacy::joinPath(root, company));
    const std::vector<std::string> names = listed(io, directory);
    if (names.empty()) continue;  // empty, or not a directory

    // Why nothing in this directory is read, when the walk does not enter it.
    std::optional<UnwalkedJournal> notEntered;
    if (walked.count(formed) == 0) {
      const std::string code = legacy::Decimal::fromInteger(std::stoll(company.substr(3))).text();
      notEntered = UnwalkedJournal{{}, deleted(formed) ? Why::DeletedRow : Why::NoRegisterRow, code};
    } else if (walkedEntry(rootNames, formed) != &company) {
      notEntered = UnwalkedJournal{{}, Why::CaseTwin, company};
    }
    const auto add = [&](std::string path, Why why, std::string what) {
      if (notEntered) {
        out.push_back({std::move(path), notEntered->why, notEntered->what});
      } else {
        out.push_back({std::move(path), why, std::move(what)});
      }
    };

    for (const std::string& name : names) {
      const std::string path = directory + name;
      if (isJournalName(name)) {
        if (io.probe(path).presence == legacy::Presence::File) add(path, Why::CompanyDirectory, {});
        continue;
      }
      // Only a directory lists; a table beside the years does not.
      const std::vector<std::string> inner = listed(io, path);
      const std::string* read = isWalkedYear(name) ? walkedEntry(inner, legacy::DIADOS::kDecl.fileName) : nullptr;
      for (const std::string& file : inner) {
        if (!isJournalName(file)) continue;
        // The journal the walk reads is passed over without a look: only the others are asked
        // whether they are files, one call each.
        const bool walkedYear = isWalkedYear(name);
        if (walkedYear && read == &file && !notEntered) continue;
        const std::string journal = legacy::joinPath(path, file);
        if (io.probe(journal).presence != legacy::Presence::File) continue;
        add(journal, walkedYear ? Why::CaseTwin : Why::OtherDirectory, name);
      }
    }
  }
  return out;
}

std::set<std::string> deletedRowDirectories(legacy::FileIo& io, const std::string& registerPath) {
  std::set<std::string> out;
  legacy::FileStatus status;
  const std::unique_ptr<legacy::DbfFile> table = legacy::DbfFile::open(io, registerPath, false, status);
  if (!table) return out;
  const int column = table->findColumn("CODEMP");
  if (column < 0) return out;
  const legacy::DbfColumn& c = table->columns()[static_cast<std::size_t>(column)];
  table->setDeliverDeleted(true);
  table->setStreaming(true);
  while (table->next(nullptr)) {
    if (table->record()[0] != '*') continue;
    QueEmpresa entry;
    if (!legacy::parseNumberColumn(std::string_view(table->record() + c.offset, static_cast<std::size_t>(c.width)),
                                   entry.CODEMP) ||
        !companyCodeFits(entry)) {
      continue;
    }
    out.insert(companyDirectoryName(entry));
  }
  return out;
}

std::optional<legacy::Finding> unwalkedJournalFinding(legacy::FileIo& io, const UnwalkedJournal& journal) {
  legacy::FileStatus status;
  const std::unique_ptr<legacy::DbfFile> table = legacy::DbfFile::open(io, journal.path, false, status);
  if (!table) return std::nullopt;
  table->setStreaming(true);
  std::uint64_t live = 0;
  while (table->next(nullptr)) ++live;
  return legacy::Finding{legacy::Finding::Kind::UnreadJournal,
                         journal.path,
                         0,
                         {},
                         journal.what,
                         std::string(1, static_cast<char>(journal.why)),
                         {table->count(), live, table->deletedRecords()}};
}

}  // namespace generator
