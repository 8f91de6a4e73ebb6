#pragma once
// The protocol by which the run's thread waits for the operator: a message box (a table notice, a
// fatal error, a run error, the completion notice) is asked for on the worker thread, shown by the
// view on its own thread, and the worker goes on only when the operator has answered it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "legacy/reporter.h"

namespace desktop {

// One message box, as the view shows it.
struct Question {
  enum class Kind {
    Notice,      // a table notice: exclamation icon, the open goes on
    Fatal,       // exclamation icon; after it the application ends
    RunError,    // stop icon, in place of the completion notice
    Completion,  // tick icon and the system's exclamation sound; after it the focus goes to "&Fechar"
  };
  Kind kind = Kind::Notice;
  std::string title;   // UTF-8
  std::string text;    // UTF-8
  std::string detail;  // a second paragraph, possibly empty (the completion's warning count)
};

// The completion notice of a run that logged `warnings` warnings, `losses` of them losses: the
// text as always, and a second paragraph with the counts and where each loss is listed.
Question completionQuestion(std::int64_t warnings, const legacy::LossCount& losses = {});

class OperatorQuestions {
 public:
  // post: called on the asking thread, outside the lock, after a question was queued. The view
  // arranges to call current() on its own thread, show the box modal and then call answer(). When
  // the asker is the view's own thread, post may show the box at once and answer before returning.
  explicit OperatorQuestions(std::function<void()> post) : post_(std::move(post)) {}

  // Asking thread: queues `question`, posts, and blocks until answer() or abandon(). True when the
  // operator answered it; false when the questions were abandoned (it is then not shown).
  bool ask(Question question);
  // View thread: the question waiting for its answer, if any.
  std::optional<Question> current() const;
  // View thread: the operator dismissed the current question.
  void answer();
  // The window is going away: a waiting asker is released and later questions are refused.
  void abandon();

 private:
  std::function<void()> post_;
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<Question> current_;
  std::uint64_t asked_ = 0;
  std::uint64_t answeredCount_ = 0;
  bool abandoned_ = false;
};

// The desktop program's error manager: every table or run error becomes a question. After a fatal
// one has been answered, fatalEnd runs on the asking thread (the application's version ends the
// process after giving back the drag setting).
class QuestionReporter : public legacy::ErrorReporter {
 public:
  QuestionReporter(OperatorQuestions& questions, std::function<void()> fatalEnd)
      : questions_(questions), fatalEnd_(std::move(fatalEnd)) {}
  void notice(std::string_view title, std::string_view text) override;
  void fatal(std::string_view title, std::string_view text) override;
  void runError(std::string_view title, std::string_view text) override;

 private:
  OperatorQuestions& questions_;
  std::function<void()> fatalEnd_;
};

}  // namespace desktop
