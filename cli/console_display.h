#pragma once
// The console's display of a generation run: the log on stdout, one line each, the completion
// notice as the last line; the two progress bars and the caption on one line of stderr, redrawn
// in place, when stderr is a terminal. The run advances a bar once per line it writes, so a step
// costs a clock check and the line is redrawn at most about twenty times a second.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "generator/display.h"
#include "generator/display_pace.h"

namespace cli {

class ConsoleDisplay : public generator::Display {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = Clock::time_point (*)();

  // out receives the log, err the progress line (only with showProgress, for a terminal of
  // `columns` columns). outIsTerminal: out shares the terminal, so the progress line is taken
  // away before a log line goes out.
  ConsoleDisplay(std::FILE* out, std::FILE* err, bool showProgress, bool outIsTerminal = false,
                 int columns = 80, Now now = &Clock::now);
  ~ConsoleDisplay() override;

  void clearLog() override {}
  void addLogLine(std::string_view line) override;
  void setCaption(std::string_view caption) override;
  void setBarMaximum(generator::Bar bar, std::int64_t maximum) override;
  void setBarPosition(generator::Bar bar, std::int64_t position) override;
  void advanceBar(generator::Bar bar) override;
  void completionNotice(std::int64_t warnings, const legacy::LossCount& losses) override;

  // Flushes the log and takes the progress line off the terminal, so that a message written to
  // stderr now comes after both; the next step draws the line again.
  void hideProgress();
  // The end of the run: the progress line is cleared and the log flushed.
  void finish();

  // The progress line as it would be drawn now (for tests).
  std::string progressLine() const;

  static constexpr Clock::duration kRedrawInterval = generator::RepaintPacer::kInterval;

 private:
  generator::BarModel& state(generator::Bar bar) { return bar == generator::Bar::Overall ? overall_ : table_; }
  // Redraws when the pacer allows it; a step in between is only counted.
  void maybeRedraw() {
    if (!showProgress_) return;
    const Clock::time_point t = now_();
    if (pacer_.due(t).count() > 0) return;
    pacer_.drawn(t);
    draw();
  }
  void draw();

  std::FILE* out_;
  std::FILE* err_;
  bool showProgress_;
  bool outIsTerminal_;
  int columns_;
  Now now_;
  generator::RepaintPacer pacer_;
  generator::BarModel overall_, table_;
  std::string caption_;
  std::size_t shownWidth_ = 0;  // columns of the progress line on the terminal now; 0: none shown
};

// The system's side of the console (console_display_posix.cpp, console_display_win32.cpp).

// Sets up the standard streams before ctbgen writes anything: everything it prints is UTF-8, and
// a log reader that goes away makes a write fail rather than end the run.
void prepareStandardStreams();
// The width of a terminal in columns, or `fallback` when the stream is not one.
int terminalColumns(std::FILE* stream, int fallback = 80);
// Whether the stream is a terminal (a person reads it) rather than a file or a pipe.
bool isTerminal(std::FILE* stream);

}  // namespace cli
