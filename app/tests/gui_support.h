#pragma once
// What the window tests share: answering the modal boxes the application opens, finding widgets
// by their control names, the legacy trees the windows are driven over, and a run of the engine
// on its own for the windows' results to be compared with.

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "generator/run.h"
#include "tests/support/fixtures.h"

namespace guitest {

// Waits, while the test's event loop or a modal box's own loop runs, for the next modal widget of
// the given class to come up, hands it to `inspect` and then answers it with `answer` (for a message box:
// its OK button). Each answerer answers one box; seen() tells whether it has.
class ModalAnswerer : public QObject {
  Q_OBJECT
 public:
  using Inspect = std::function<void(QWidget*)>;
  ModalAnswerer(const char* className, Inspect inspect, Inspect answer);
  bool seen() const { return seen_; }

 private:
  void poll();
  QByteArray className_;
  Inspect inspect_;
  Inspect answer_;
  QTimer timer_;
  bool seen_ = false;
};

// Answers the next message box with OK after `inspect` has looked at it.
std::unique_ptr<ModalAnswerer> answerMessageBox(std::function<void(QMessageBox*)> inspect = {});

template <class T>
T* child(QObject* parent, const char* name) {
  return parent->findChild<T*>(QString::fromUtf8(name));
}

// A legacy tree: root tables with general rows, a register of two live companies (one of them of
// plan type "I" with its own chart and journals of two years) and deleted rows that the register's
// record count includes, so the overall bar does not fill up in one run.
struct TreeOptions {
  bool withRootJournal = true;
  std::string historyText = "Pagamento de fornecedor";
  std::string historyCode = "1";
};
void buildTree(const std::filesystem::path& root, const TreeOptions& options = {});
// Every regular file below root with its content.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root);

// What the engine reports for a directory when it runs without any window.
struct Reference {
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::RunResult result;
  std::string output;  // CTB.TXT after the last run
};
// Opens a session on `root`, runs it `runs` times and closes it; CTB.TXT is left as the last run
// wrote it unless `removeOutput`.
Reference referenceRun(const std::filesystem::path& root, int runs = 1,
                       legacy::Codepage codepage = legacy::Codepage::None, bool removeOutput = true);

QString qs(const std::string& s);

}  // namespace guitest
