#include "cli/console_display.h"

#include <algorithm>

#include "legacy/codepage.h"

namespace cli {

namespace {

int percentOf(std::int64_t position, std::int64_t maximum) {
  if (maximum <= 0 || position <= 0) return 0;
  if (position >= maximum) return 100;  // a position beyond the bound shows a full bar
  return static_cast<int>(position * 100 / maximum);
}

void appendBar(std::string& line, std::string_view label, std::int64_t position, std::int64_t maximum, int width) {
  const int percent = percentOf(position, maximum);
  const int filled = percent * width / 100;
  line += label;
  line += " [";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(width - filled), '-');
  line += "] ";
  const std::string number = std::to_string(percent);
  line.append(3 - number.size(), ' ');
  line += number;
  line += '%';
}

// "Geral [" "] 100%" "  Tabela [" "] 100%" "  " around the two bars.
constexpr int kFixedColumns = 7 + 6 + 10 + 6 + 2;
constexpr int kCaptionColumns = static_cast<int>(generator::kCaptionLength);

}  // namespace

ConsoleDisplay::ConsoleDisplay(std::FILE* out, std::FILE* err, bool showProgress, bool outIsTerminal, int columns,
                               Now now)
    : out_(out), err_(err), showProgress_(showProgress), outIsTerminal_(outIsTerminal), columns_(columns), now_(now) {}

ConsoleDisplay::~ConsoleDisplay() { hideProgress(); }

void ConsoleDisplay::addLogLine(std::string_view line) {
  if (outIsTerminal_) hideProgress();
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
}

void ConsoleDisplay::setCaption(std::string_view caption) {
  caption_.assign(caption);
  maybeRedraw();
}

void ConsoleDisplay::setBarMaximum(generator::Bar bar, std::int64_t maximum) {
  state(bar).maximum = maximum;
  maybeRedraw();
}

void ConsoleDisplay::setBarPosition(generator::Bar bar, std::int64_t position) {
  state(bar).position = position;
  maybeRedraw();
}

void ConsoleDisplay::advanceBar(generator::Bar bar) {
  ++state(bar).position;
  maybeRedraw();
}

// The summary of warnings and losses is in the log just before: the notice is its last line.
void ConsoleDisplay::completionNotice(std::int64_t, const legacy::LossCount&) {
  finish();
  std::fwrite(generator::kCompletionText.data(), 1, generator::kCompletionText.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

void ConsoleDisplay::hideProgress() {
  std::fflush(out_);
  if (shownWidth_ == 0) return;
  std::string blank = "\r";
  blank.append(shownWidth_, ' ');
  blank += '\r';
  std::fwrite(blank.data(), 1, blank.size(), err_);
  std::fflush(err_);
  shownWidth_ = 0;
}

void ConsoleDisplay::finish() { hideProgress(); }

std::string ConsoleDisplay::progressLine() const {
  // The line stays shorter than the terminal, or it would wrap and \r could not bring it back.
  const int usable = std::max(columns_ - 1, 20);
  const int barWidth = std::clamp((usable - kFixedColumns - kCaptionColumns) / 2, 5, 30);
  std::string line;
  appendBar(line, "Geral", overall_.position, overall_.maximum, barWidth);
  line += "  ";
  appendBar(line, "Tabela", table_.position, table_.maximum, barWidth);
  line += "  ";
  line += caption_;
  line.resize(legacy::cutUtf8(line, static_cast<std::size_t>(usable)).size());
  return line;
}

void ConsoleDisplay::draw() {
  if (outIsTerminal_) std::fflush(out_);  // log lines first, or they would land after the bars
  const std::string line = progressLine();
  const std::size_t width = legacy::utf8Length(line);
  std::string text = "\r" + line;
  // Blank out what a longer earlier line left behind.
  if (shownWidth_ > width) text.append(shownWidth_ - width, ' ');
  std::fwrite(text.data(), 1, text.size(), err_);
  std::fflush(err_);
  shownWidth_ = std::max(width, shownWidth_);
}

}  // namespace cli
