#pragma once
// The figures read apart put together: the legacy side of each reader's companies added by code,
// and the file side, read on a thread of its own, moved beside the legacy side.

#include "reconcile/figures.h"

namespace reconcile {

// Adds the legacy side of `from` (one part of the companies, read alone) to `into`.
void addLegacySide(CompanyFigures& into, CompanyFigures&& from);
// Adds the inventory of `from` (read alone) to `into`: a table already there keeps its records
// and adds the lines; a new one comes after.
void addTablesFound(std::vector<TableFound>& into, std::vector<TableFound>&& from);
// Moves the file side of `from` (read alone) into `into`.
void mergeFileSide(Reconciliation& into, Reconciliation&& from);

}  // namespace reconcile
