#pragma once
// The display interface through which a generation run reports: the log list, the caption of the
// table being read, the overall and table progress bars, and the completion notice. The generation
// window implements it with widgets, the console front end with stdout/stderr, tests with a recorder.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "legacy/findings.h"

namespace generator {

enum class Bar {
  Overall,  // ?PROGRESS1
  Table,    // ?PROGRESS2
};

// The lengths of the window's log entries and caption, in characters: longer texts are cut.
inline constexpr std::size_t kLogLineLength = 300;   // LOC:QUEUE_DESCRICAO:LINHA
inline constexpr std::size_t kCaptionLength = 30;    // LOC:ARQUIVO

inline constexpr std::string_view kCompletionText = "Geração do arquivo texto concluída com sucesso!!!";
inline constexpr std::string_view kCompletionTitle = "Conclusão";

class Display {
 public:
  virtual ~Display() = default;
  virtual void clearLog() = 0;
  // A log line, UTF-8, at most kLogLineLength characters and without the list's blank padding. The newest
  // line is the one to show and select.
  virtual void addLogLine(std::string_view line) = 0;
  // The caption LOC:ARQUIVO, UTF-8, at most kCaptionLength characters.
  virtual void setCaption(std::string_view caption) = 0;
  virtual void setBarMaximum(Bar bar, std::int64_t maximum) = 0;
  virtual void setBarPosition(Bar bar, std::int64_t position) = 0;
  virtual void advanceBar(Bar bar) = 0;
  // kCompletionText under kCompletionTitle; the run waits until it returns. `warnings` is how many
  // "Aviso: " lines the run logged (0 for a clean run), `losses` how many of them are losses.
  virtual void completionNotice(std::int64_t warnings, const legacy::LossCount& losses) = 0;
};

}  // namespace generator
