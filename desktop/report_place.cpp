#include "desktop/report_place.h"

namespace desktop {

ReportStep reportStep(const reconcile::ConferenciaResult& result, bool askedAlready) {
  if (result.written) return {ReportStep::Kind::Open, result.htmlPath};
  if (result.placeRefused && !askedAlready) return {ReportStep::Kind::AskWhere, kReportPlaceTitle};
  return {ReportStep::Kind::Error, result.error};
}

}  // namespace desktop
