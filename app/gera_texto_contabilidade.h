#pragma once
// Gera_Texto_Contabilidade, the generation window: the log list, the caption of the table being
// read, the overall and table bars, and "&Gerar", "&Fechar", "&Ajuda". The tables are opened on a
// worker thread before the window is shown and closed there before it goes away; each "&Gerar"
// runs one generation on that thread while the window stays painted but takes no input.

#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "app/display_bridge.h"
#include "app/message_box_reporter.h"

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace app {

class GenerationWorker;

class Gera_Texto_Contabilidade : public QDialog {
  Q_OBJECT

 public:
  // directory: the chosen root directory, with its trailing separator.
  Gera_Texto_Contabilidade(const QString& directory, FatalEnd fatalEnd, QWidget* parent = nullptr);
  ~Gera_Texto_Contabilidade() override;

  // Opens the tables on the worker thread; emits ready() when the window can be shown, or
  // openFailed() after a fatal table error that did not end the application.
  void start();
  bool isRunning() const { return running_; }
  const QString& directory() const { return directory_; }

 signals:
  void ready();
  void openFailed();
  // The tables are closed and the window is gone.
  void windowClosed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void gerar();
  void requestClose();
  void onOpened(bool ok);
  void onFinished(int status, qint64 warnings);
  void onClosed();
  void scheduleUpdate();
  void applyUpdate();
  void showCompletion(qint64 warnings);
  void setInputEnabled(bool enabled);

  QString directory_;
  DisplayBridge bridge_;
  MessageBoxReporter errors_;
  QThread thread_;
  GenerationWorker* worker_ = nullptr;
  bool tablesOpen_ = false;
  bool running_ = false;
  bool closing_ = false;

  // At most one repaint per frame interval, however fast the run reports.
  QTimer updateTimer_;
  QElapsedTimer sinceUpdate_;

  QListWidget* list_;
  QProgressBar* progress1_;
  QProgressBar* progress2_;
  QLabel* arquivo_;
  QPushButton* gerar_;
  QPushButton* fechar_;
  QPushButton* help_;
  QComboBox* codepage_;
};

}  // namespace app
