#include "desktop/generation_controller.h"

#include "desktop/report_place.h"

namespace desktop {

void GenerationController::enableInput() { view_.setInputEnabled(state_.inputEnabled(), state_.reportEnabled()); }

void GenerationController::gerar(legacy::Codepage codepage) {
  if (!state_.beginRun()) return;
  enableInput();
  tasks_->run(codepage);
}

void GenerationController::conferir() {
  if (!state_.beginReport()) return;
  enableInput();
  tasks_->conferir({});
}

void GenerationController::fechar() {
  // Not while a run lasts, nor while the tables are being opened or closed.
  if (!state_.beginClose()) return;
  enableInput();
  tasks_->close();
}

void GenerationController::opened(bool ok) {
  const Focus focus = state_.opened(ok);
  if (!ok) {
    // A fatal error ends the program from the worker; any other failure just ends the window.
    view_.endWindow();
    return;
  }
  enableInput();
  visible_ = true;
  view_.showWindow();
  view_.giveFocus(focus);
}

void GenerationController::finished(generator::RunResult result) {
  draw();
  const Focus focus = state_.finishRun(result.status);
  enableInput();
  view_.giveFocus(focus);
}

bool GenerationController::reported(const reconcile::ConferenciaResult& result) {
  // Refused beside CTB.TXT: the operator says where, once; the report state lasts until then.
  ReportStep step = reportStep(result, reportPlaceAsked_);
  if (step.kind == ReportStep::Kind::AskWhere) {
    reportPlaceAsked_ = true;
    if (const std::optional<std::string> place = view_.askReportPlace(step.text)) {
      tasks_->conferir(*place);
      return false;
    }
    step = reportStep(result, true);  // cancelled: the refusal is shown
  }
  reportPlaceAsked_ = false;
  state_.finishReport();
  enableInput();
  if (step.kind == ReportStep::Kind::Error) {
    view_.showReportBox(true, kReportTitle, step.text);
  } else if (!view_.openReport(step.text)) {
    view_.showReportBox(false, kReportTitle, reportNotOpenedText(step.text));
  }
  return true;
}

void GenerationController::closed() {
  state_.closed();
  view_.endWindow();
}

void GenerationController::wake() {
  if (timerPending_) return;
  const std::chrono::milliseconds wait = pacer_.due(RepaintPacer::Clock::now());
  if (wait.count() <= 0) {
    draw();
    return;
  }
  timerPending_ = true;
  view_.startRepaintTimer(wait);
}

void GenerationController::draw() {
  if (timerPending_) {
    view_.stopRepaintTimer();
    timerPending_ = false;
  }
  const Changes changes = state_.apply(display_.take());
  pacer_.drawn(RepaintPacer::Clock::now());
  const std::size_t count = state_.log().size();
  if (changes.listReset || changes.linesAdded()) view_.showLines(changes, count);
  if (changes.linesAdded() && count > 0) {
    // The newest entry selected and in view, and the list has the focus, as after every line.
    view_.selectLine(count - 1);
    if (visible_) view_.giveFocus(Focus::List);
  }
  if (changes.captionChanged) view_.showCaption(state_.caption());
  if (changes.overallChanged) view_.showBar(generator::Bar::Overall, barView(state_.overall()));
  if (changes.tableChanged) view_.showBar(generator::Bar::Table, barView(state_.table()));
}

}  // namespace desktop
