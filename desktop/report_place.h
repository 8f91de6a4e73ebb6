#pragma once
// Where the reconciliation's reports go, for both windows. By default beside CTB.TXT; when they
// cannot be written there (a file of that name is the user's, or the directory cannot be written)
// the window asks the operator for another directory once, and tries there.

#include <string>

#include "reconcile/conferencia.h"

namespace desktop {

struct ReportStep {
  enum class Kind {
    Open,      // written: open htmlPath in the browser
    AskWhere,  // ask for another directory (a folder chooser titled `text`), then conferir(chosen)
    Error,     // show `text` in a box; nothing more to try
  };
  Kind kind = Kind::Error;
  std::string text;
};

// What the window does after a reconciliation. askedAlready: the result is of the directory the
// operator chose; a second refusal is shown, not asked again.
ReportStep reportStep(const reconcile::ConferenciaResult& result, bool askedAlready);

// The folder chooser's title when the default place is refused.
inline constexpr const char* kReportPlaceTitle = "Onde gravar o relatório de conferência?";

}  // namespace desktop
