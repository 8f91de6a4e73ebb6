#pragma once
// The journals the walk does not read: every DIARIO.DBF in a company directory (EMPnnnnn) or one
// of its subdirectories that is not the journal of a year 2010 down to 2000 of a company in the
// register. They are found by listing only the company directories and their subdirectories,
// never the whole disk, and only read: the run and the reconciliation both name each as a loss.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/file_io.h"
#include "legacy/findings.h"

namespace generator {

struct UnwalkedJournal {
  std::string path;  // as found: the root, then the names the listings gave
  legacy::Finding::JournalWhy why;
  std::string what;  // the directory's name, or the company code, that `why` names
};

// root: the chosen directory with its trailing separator. walked: the directory names
// ("EMP00012") of the register's live rows whose code fits five digits, the ones the walk enters.
// deleted: whether a directory name without a live row is that of a deleted register row; asked
// only for such directories. In path order.
std::vector<UnwalkedJournal> unwalkedJournals(legacy::FileIo& io, const std::string& root,
                                              const std::set<std::string>& walked,
                                              const std::function<bool(const std::string&)>& deleted);

// The directory names of the register's deleted rows whose code fits five digits: read from the
// register's file itself, the deleted rows being what the table reads pass over.
std::set<std::string> deletedRowDirectories(legacy::FileIo& io, const std::string& registerPath);

// The loss one such journal is: its record counts (the header's, the live records a read delivers,
// the deleted ones). Nothing for a file that does not open as a table: not the books.
std::optional<legacy::Finding> unwalkedJournalFinding(legacy::FileIo& io, const UnwalkedJournal& journal);

}  // namespace generator
