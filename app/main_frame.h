#pragma once
// Main, the application frame: its caption, the menu "&Contabilidade DOS" with "Gerar Arquivo
// Magnético" and "&Sair", and the toolbar's exit button. The menu command opens the directory
// dialog modal to the frame, so no second dialog (and no second run) can start while one is open.

#include <QMainWindow>
#include <QPointer>

#include "app/message_box_reporter.h"
#include "legacy/file_io.h"

class QAction;
class QToolButton;

namespace app {

class SelecionarDiretorio;

class Main : public QMainWindow {
  Q_OBJECT

 public:
  // io: the file layer of the windows it opens.
  Main(legacy::FileIo& io, FatalEnd fatalEnd, QWidget* parent = nullptr);

  // The directory dialog while one is open.
  SelecionarDiretorio* directoryDialog() const;

 signals:
  // The frame has closed: "&Sair", the toolbar button and the close box all end here.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void gerarArquivoMagnetico();

  legacy::FileIo& io_;
  FatalEnd fatalEnd_;
  QAction* gerar_;
  QPointer<SelecionarDiretorio> dialog_;
};

}  // namespace app
