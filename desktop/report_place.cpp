#include "desktop/report_place.h"

namespace desktop {

ReportStep reportStep(const reconcile::ConferenciaResult& result, bool askedAlready) {
  if (result.written) return {ReportStep::Kind::Open, result.htmlPath};
  // Every refusal of the report files is one of their place (a file of the user's there, a
  // directory that cannot be written): another directory may serve.
  if (!result.error.ok() && !askedAlready) return {ReportStep::Kind::AskWhere, kReportPlaceTitle};
  return {ReportStep::Kind::Error, result.error.text};
}

}  // namespace desktop
