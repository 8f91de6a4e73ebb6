/*
 * Turns display updates and button requests into the state the window draws. apply() folds an
 * update into the log, caption and bars and reports what differs, while the begin and finish
 * methods move a single phase along and refuse a step that doesn't fit it. Nothing here locks, so
 * calls must not overlap.
 */
#include "desktop/generation_state.h"

#include <algorithm>
#include <limits>

#include "legacy/codepage.h"

namespace desktop {

BarView barView(const BarModel& model) {
  std::int64_t maximum = std::max<std::int64_t>(model.maximum, 0);
  // The upper bound is at least 1 even for an empty range, so a position above 0 survives the
  // clamp for the test below.
  std::int64_t value = std::clamp<std::int64_t>(model.position, 0, std::max<std::int64_t>(maximum, 1));
  if (maximum == 0) {
    // An empty range: nothing to do shows empty, any step beyond it full.
    return {1, value > 0 ? 1 : 0};
  }
  constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
  if (maximum > kLimit) {
    // The quotient plus one makes the scaled range fit an int, and dividing both numbers keeps the
    // proportion: 1,500,000,000 of 3,000,000,000 gets scale 2 and becomes 750,000,000 of
    // 1,500,000,000.
    const std::int64_t scale = maximum / kLimit + 1;
    maximum /= scale;
    value /= scale;
  }
  return {static_cast<int>(maximum), static_cast<int>(value)};
}

Changes GenerationState::apply(DisplayUpdate update) {
  Changes changes;
  if (update.cleared) {
    log_.clear();
    changes.listReset = true;
  }
  // Taken after the clear, so a cleared log reports its new lines from entry 0.
  changes.firstNew = log_.size();
  changes.newLines = update.lines.size();
  for (std::string& line : update.lines) {
    const std::size_t keep = legacy::cutUtf8(line, kLogEntryChars).size();
    line.resize(keep);
    log_.push_back(std::move(line));
  }
  if (update.caption) {
    std::string caption(legacy::cutUtf8(*update.caption, kCaptionChars));
    changes.captionChanged = caption != caption_;
    caption_ = std::move(caption);
  }
  // Compared before the old models are overwritten, and as drawn: a step lost in the scaling asks
  // for no redraw.
  changes.overallChanged = barView(update.overall) != barView(overall_);
  changes.tableChanged = barView(update.table) != barView(table_);
  overall_ = update.overall;
  table_ = update.table;
  return changes;
}

std::string reportNotOpenedText(std::string_view htmlPath) {
  return "O relatório foi gravado em " + std::string(htmlPath) + ", mas não pôde ser aberto no navegador.";
}

Focus GenerationState::opened(bool ok) {
  if (phase_ != Phase::Opening) return Focus::Unchanged;
  phase_ = ok ? Phase::Idle : Phase::Closed;
  return ok ? Focus::List : Focus::Unchanged;
}

bool GenerationState::beginRun() {
  if (phase_ != Phase::Idle) return false;
  phase_ = Phase::Running;
  return true;
}

Focus GenerationState::finishRun(generator::RunResult::Status status) {
  if (phase_ != Phase::Running) return Focus::Unchanged;
  phase_ = Phase::Idle;
  // Counted whatever the status, so a failed run also enables the report.
  ++runs_;
  // After the notice (or the error box that replaced it) the operator's next step is usually to
  // close the window.
  return status == generator::RunResult::Status::Fatal ? Focus::Unchanged : Focus::Fechar;
}

bool GenerationState::beginReport() {
  if (!reportEnabled()) return false;
  phase_ = Phase::Reporting;
  return true;
}

void GenerationState::finishReport() {
  if (phase_ == Phase::Reporting) phase_ = Phase::Idle;
}

bool GenerationState::beginClose() {
  if (phase_ != Phase::Idle) return false;
  phase_ = Phase::Closing;
  return true;
}

void GenerationState::closed() { phase_ = Phase::Closed; }

}  // namespace desktop
