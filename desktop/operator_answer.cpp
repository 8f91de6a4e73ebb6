/*
 * Builds the message boxes and blocks the asking thread until its question is settled. ask() fills
 * the single slot current_, calls post_ and sleeps; the view reads a copy through current() and
 * frees the slot with answer(), while abandon() releases the waiting askers for good.
 * QuestionReporter turns error calls into such questions.
 */
#include "desktop/operator_answer.h"

#include "generator/display.h"

namespace desktop {

Question completionQuestion(std::int64_t warnings, const legacy::LossCount& losses) {
  Question q;
  q.kind = Question::Kind::Completion;
  q.title = generator::kCompletionTitle;
  q.text = generator::kCompletionText;
  if (warnings > 0) q.detail = std::to_string(warnings) + " aviso(s) durante a geração.";
  for (const std::string& line : legacy::lossSummary(losses)) q.detail += "\n" + line;
  if (losses.total() > 0) {
    q.detail += "\nCada perda (tabela, registro, campo e valor) é listada pelo botão \"Conferência\" e nas linhas "
                "\"Aviso: \" do log.";
  }
  return q;
}

bool OperatorQuestions::ask(Question question) {
  std::unique_lock lock(mutex_);
  // One question at a time: a second asker waits until the first has been answered.
  answered_.wait(lock, [&] { return abandoned_ || !current_; });
  if (abandoned_) return false;
  current_ = std::move(question);
  const std::uint64_t ticket = ++asked_;
  // post_ may call current() and answer() on this thread, which would deadlock if the lock were
  // still held.
  lock.unlock();
  if (post_) post_();
  lock.lock();
  // The ticket, not the slot, tells who was answered: if a second asker takes ticket 2 before the
  // first wakes, answeredCount_ is 1 and only the first returns.
  answered_.wait(lock, [&] { return abandoned_ || answeredCount_ >= ticket; });
  return answeredCount_ >= ticket;
}

std::optional<Question> OperatorQuestions::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void OperatorQuestions::answer() {
  {
    std::lock_guard lock(mutex_);
    if (!current_) return;
    current_.reset();
    answeredCount_ = asked_;
  }
  // Askers waiting for the slot and the one waiting for its answer share this condition, so all
  // are woken.
  answered_.notify_all();
}

void OperatorQuestions::abandon() {
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    current_.reset();
  }
  answered_.notify_all();
}

void QuestionReporter::notice(std::string_view title, std::string_view text) {
  questions_.ask({Question::Kind::Notice, std::string(title), std::string(text), {}});
}

void QuestionReporter::fatal(std::string_view title, std::string_view text) {
  questions_.ask({Question::Kind::Fatal, std::string(title), std::string(text), {}});
  if (fatalEnd_) fatalEnd_();
}

void QuestionReporter::runError(std::string_view title, std::string_view text) {
  questions_.ask({Question::Kind::RunError, std::string(title), std::string(text), {}});
}

}  // namespace desktop
