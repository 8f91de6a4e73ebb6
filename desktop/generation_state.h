#pragma once
// What the generation window Gera_Texto_Contabilidade shows and in which state it is, without any
// toolkit: the log list LOC:QUEUE_DESCRICAO, the caption LOC:ARQUIVO, the overall and table bars,
// idle or running, and where the focus goes. A view feeds it the display updates it takes from the
// DisplayCoalescer and the worker's results, and draws only what apply() says has changed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generator/display_pace.h"
#include "generator/run.h"

namespace desktop {

inline constexpr std::size_t kLogEntryChars = generator::kLogLineLength;  // LOC:QUEUE_DESCRICAO:LINHA
inline constexpr std::size_t kListColumnChars = 255;  // the list's column shows up to 255 of them
inline constexpr std::size_t kCaptionChars = generator::kCaptionLength;   // LOC:ARQUIVO, picture @s30

// The boxes of "Conferência": its title, and the text when the report was written but the
// desktop's browser could not be asked to show it (a failure to write says its own reason).
inline constexpr std::string_view kReportTitle = "Conferência";
std::string reportNotOpenedText(std::string_view htmlPath);

// A bar as the run sets it (the window opens with both bars at 0 of 100): the engine's model,
// which the console shares.
using generator::BarModel;

// A bar as a 32-bit progress control shows it (QProgressBar, PBM_SETRANGE32): the range scaled
// into an int, the value clamped into the range, an empty range drawn as empty or full.
struct BarView {
  int maximum = 100;
  int value = 0;
  bool operator==(const BarView&) const = default;
};
BarView barView(const BarModel& model);

// What the run changed since the view last looked (DisplayCoalescer::take): whether the log was
// emptied (before `lines` were added), the lines added, the newest caption, both bars as they are.
struct DisplayUpdate {
  bool cleared = false;
  std::vector<std::string> lines;
  std::optional<std::string> caption;
  BarModel overall;
  BarModel table;
};

// What a view has to redraw after GenerationState::apply().
struct Changes {
  bool listReset = false;       // the list was emptied: redraw it from entry 0
  std::size_t firstNew = 0;     // entries [firstNew, log().size()) are new; select the last, focus the list
  bool captionChanged = false;
  bool overallChanged = false;  // barView(overall()) differs from what was drawn
  bool tableChanged = false;
  std::size_t newLines = 0;
  bool linesAdded() const { return newLines > 0; }
};

// Where the keyboard focus belongs after a step of the window's life.
enum class Focus {
  Unchanged,
  List,    // ?LIST: when the window opens and after every log line
  Fechar,  // "&Fechar", also the default button (Enter closes): after the completion notice
};

class GenerationState {
 public:
  // Opening: tables being opened; Idle: waiting for a button; Running: inside a run, input
  // ignored; Reporting: the reconciliation report being written, input ignored; Closing: tables
  // being closed; Closed: the window can go.
  enum class Phase { Opening, Idle, Running, Reporting, Closing, Closed };

  // Applies an update: entries cut to kLogEntryChars, caption to kCaptionChars.
  Changes apply(DisplayUpdate update);

  // The worker opened the tables (ok) or could not (the window never shows). Focus::List or Unchanged.
  Focus opened(bool ok);
  // "&Gerar": true when a run may start now (idle); the phase becomes Running.
  bool beginRun();
  // The run returned: idle again. The focus goes to "&Fechar" after the notice or the error box
  // that replaced it, and stays where it is after a fatal error.
  Focus finishRun(generator::RunResult::Status status);
  // "Conferência": true when the report may be written now (idle, after a run); the phase
  // becomes Reporting until finishReport().
  bool beginReport();
  void finishReport();
  bool reportEnabled() const { return inputEnabled() && hasRun(); }
  // "&Fechar", the close box or Escape: true when the tables may be closed now (idle). A close
  // asked for while running or opening is not acted upon.
  bool beginClose();
  void closed();

  Phase phase() const { return phase_; }
  // Buttons and the code page choice take input only while idle.
  bool inputEnabled() const { return phase_ == Phase::Idle; }
  bool hasRun() const { return runs_ > 0; }  // at least one run has ended since the window opened

  const std::vector<std::string>& log() const { return log_; }
  const std::string& caption() const { return caption_; }
  const BarModel& overall() const { return overall_; }
  const BarModel& table() const { return table_; }

 private:
  Phase phase_ = Phase::Opening;
  int runs_ = 0;
  std::vector<std::string> log_;
  std::string caption_;
  BarModel overall_;
  BarModel table_;
};

}  // namespace desktop
