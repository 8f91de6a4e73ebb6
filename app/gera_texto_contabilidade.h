#pragma once
// Gera_Texto_Contabilidade, the generation window: the log list, the caption of the table being
// read, the overall and table bars, and "&Gerar", "&Fechar", "&Ajuda", and after a run
// "Co&nferência", the reconciliation report opened in the browser. It draws what the core's
// GenerationController says and forwards the buttons to it: the tables are opened on the core's worker thread
// before the window is shown and closed there before it goes away; each "&Gerar" runs one
// generation on that thread while the window stays painted but takes no input.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/message_box_reporter.h"
#include "desktop/display_coalescer.h"
#include "desktop/generation_controller.h"
#include "desktop/generation_state.h"
#include "desktop/generation_worker.h"

class QButtonGroup;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;

namespace app {

class LogModel;

class Gera_Texto_Contabilidade : public QDialog, private desktop::GenerationView {
  Q_OBJECT

 public:
  // directory: the chosen root directory, with its trailing separator; io: the file layer the
  // worker reaches the tables, CTB.TXT and the reports through.
  Gera_Texto_Contabilidade(legacy::FileIo& io, const QString& directory, FatalEnd fatalEnd, QWidget* parent = nullptr);
  ~Gera_Texto_Contabilidade() override;

  // Opens the tables on the worker thread; emits ready() when the window can be shown, or
  // openFailed() after a fatal table error that did not end the application.
  void start();
  bool isRunning() const { return controller_.state().phase() == desktop::GenerationState::Phase::Running; }
  const QString& directory() const { return directory_; }
  const desktop::GenerationState& state() const { return controller_.state(); }
  // How the report of "Conferência" is shown: by default in the desktop's browser.
  using ReportOpener = std::function<bool(const QString& htmlPath)>;
  void setReportOpener(ReportOpener opener) { openReport_ = std::move(opener); }

 signals:
  void ready();
  void openFailed();
  // A run has ended and its box has been answered.
  void runFinished();
  // The reconciliation report has been written (or could not be) and shown.
  void reportFinished(bool written);
  // The tables are closed and the window is gone.
  void windowClosed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // desktop::GenerationView: drawing only; the sequences are the controller's.
  void showLines(const desktop::Changes& changes, std::size_t count) override;
  void selectLine(std::size_t row) override;
  void showCaption(const std::string& caption) override;
  void showBar(generator::Bar bar, const desktop::BarView& view) override;
  void setInputEnabled(bool input, bool report) override;
  void giveFocus(desktop::Focus focus) override;
  void startRepaintTimer(std::chrono::milliseconds wait) override { updateTimer_.start(wait); }
  void stopRepaintTimer() override { updateTimer_.stop(); }
  void showWindow() override;
  void endWindow() override;
  bool openReport(const std::string& htmlPath) override;
  void showReportBox(bool failure, std::string_view title, std::string_view text) override;
  std::optional<std::string> askReportPlace(std::string_view title) override;

  QString directory_;
  MessageBoxReporter errors_;
  desktop::DisplayCoalescer display_;
  desktop::GenerationController controller_;
  QTimer updateTimer_;
  std::unique_ptr<desktop::GenerationWorker> worker_;
  ReportOpener openReport_;

  LogModel* model_;
  QListView* list_;
  QProgressBar* progress1_;
  QProgressBar* progress2_;
  QLabel* arquivo_;
  QPushButton* gerar_;
  QPushButton* fechar_;
  QPushButton* help_;
  QPushButton* conferencia_;
  QLabel* codepagePrompt_;
  QButtonGroup* codepage_;  // the code page's radio buttons, each with its legacy::Codepage as id
  QLabel* codepageSuggestion_;
  QLabel* codepageTables_;
};

}  // namespace app
