#pragma once
// The sequences of the generation window Gera_Texto_Contabilidade, written once for both views: a
// run (input off, the worker asked, then on its result: the final state drawn, input back, the
// focus to "&Fechar"), the reconciliation report and the boxes of its result, the window's opening
// and closing, and each repaint (what changed drawn, the newest line selected and the focus given
// to the list), paced by RepaintPacer. A view implements GenerationView, which only draws, and
// forwards its input and the worker's results here, on its own thread.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/display_coalescer.h"
#include "desktop/generation_state.h"
#include "generator/run.h"
#include "legacy/codepage.h"
#include "reconcile/conferencia.h"

namespace desktop {

// What the controller asks of the worker thread (GenerationWorker; a recorder in the tests).
class GenerationTasks {
 public:
  virtual ~GenerationTasks() = default;
  virtual void open() = 0;
  virtual void run(legacy::Codepage codepage) = 0;
  // reportDirectory: where the reports go; beside CTB.TXT when empty.
  virtual void conferir(std::string reportDirectory) = 0;
  virtual void close() = 0;
};

// What a view does for the controller: drawing, the focus, a timer and the boxes of a report.
class GenerationView {
 public:
  virtual ~GenerationView() = default;
  // The log list has `count` entries (state.log()); when `changes.listReset` it was emptied first.
  virtual void showLines(const Changes& changes, std::size_t count) = 0;
  // The newest entry selected and brought into view.
  virtual void selectLine(std::size_t row) = 0;
  virtual void showCaption(const std::string& caption) = 0;
  virtual void showBar(generator::Bar bar, const BarView& view) = 0;
  // The buttons and the code page choice; "Conferência" separately.
  virtual void setInputEnabled(bool input, bool report) = 0;
  // List: the list; Fechar: "&Fechar", which becomes the default button too.
  virtual void giveFocus(Focus focus) = 0;
  // A single-shot timer after which the view calls draw(); cancelled when draw() comes first.
  virtual void startRepaintTimer(std::chrono::milliseconds wait) = 0;
  virtual void stopRepaintTimer() = 0;
  // The tables are open: the window shows. The window may go: it closes (or never showed).
  virtual void showWindow() = 0;
  virtual void endWindow() = 0;
  // The written report in the desktop's browser; false when it could not be opened.
  virtual bool openReport(const std::string& htmlPath) = 0;
  // A box of the report's result: the stop icon when it was not written, information otherwise.
  virtual void showReportBox(bool failure, std::string_view title, std::string_view text) = 0;
  // A folder chooser titled `title` for the reports, when their default place was refused: the
  // chosen directory (UTF-8), or nothing when the operator cancels.
  virtual std::optional<std::string> askReportPlace(std::string_view title) = 0;
};

class GenerationController {
 public:
  // tasks may be set later (setTasks), before the first input.
  // interval: the least time between two repaints (RepaintPacer::kInterval unless the view needs fewer).
  GenerationController(GenerationView& view, DisplayCoalescer& display,
                       std::chrono::milliseconds interval = RepaintPacer::kInterval)
      : view_(view), display_(display), pacer_(interval) {}
  void setTasks(GenerationTasks& tasks) { tasks_ = &tasks; }

  // Input the view forwards: "&Gerar", "Conferência", "&Fechar" (Escape, the close box). Each is
  // ignored unless the window is idle.
  void gerar(legacy::Codepage codepage);
  void conferir();
  void fechar();

  // The worker's results, on the view's thread.
  void opened(bool ok);
  void finished(generator::RunResult result);
  // True when the report is over; false while it is tried again where the operator chose.
  bool reported(const reconcile::ConferenciaResult& result);
  void closed();

  // The display woke the view: draws now, or starts the timer for the pacer's next slot.
  void wake();
  // The timer fired, or a box is about to show over the final state: draws what changed.
  void draw();

  const GenerationState& state() const { return state_; }
  // Whether the window has shown (a box before that belongs to the window under it).
  bool visible() const { return visible_; }

 private:
  void enableInput();

  GenerationView& view_;
  DisplayCoalescer& display_;
  GenerationTasks* tasks_ = nullptr;
  GenerationState state_;
  RepaintPacer pacer_;
  bool timerPending_ = false;
  bool visible_ = false;
  bool reportPlaceAsked_ = false;  // the reports of this press go where the operator chose
};

}  // namespace desktop
