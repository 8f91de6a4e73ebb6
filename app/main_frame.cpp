#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include "app/look.h"
#include "app/selecionar_diretorio.h"

namespace app {

Main::Main(legacy::FileIo& io, FatalEnd fatalEnd, QWidget* parent)
    : QMainWindow(parent), io_(io), fatalEnd_(std::move(fatalEnd)) {
  setObjectName(QStringLiteral("Main"));
  setWindowTitle(QStringLiteral("Gerador de aquivo texto para integração"));
  setFont(windowFont());
  if (windowIcon().isNull()) setWindowIcon(applicationIcon());

  QMenu* menu = menuBar()->addMenu(QStringLiteral("&Contabilidade DOS"));
  menu->setObjectName(QStringLiteral("CONTABILIDADEDOS"));
  gerar_ = menu->addAction(QStringLiteral("Gerar Arquivo Magnético"));
  gerar_->setObjectName(QStringLiteral("ARQUIVOGERARARQUIVOMAGNÉTICO"));
  QAction* sair = menu->addAction(QStringLiteral("&Sair"));
  sair->setObjectName(QStringLiteral("SAIR"));

  QToolBar* toolbar = addToolBar(QStringLiteral("Ferramentas"));
  toolbar->setObjectName(QStringLiteral("TOOLBAR"));
  toolbar->setMovable(false);
  auto* exitButton = new QToolButton(toolbar);
  exitButton->setObjectName(QStringLiteral("SAIR:2"));
  exitButton->setIcon(exitIcon());
  exitButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
  exitButton->setFixedSize(dialogUnits(font(), 16, 15).expandedTo(QSize(22, 22)));
  exitButton->setAutoRaise(true);
  toolbar->addWidget(exitButton);
  auto* line = new QFrame(toolbar);
  line->setObjectName(QStringLiteral("LINE1"));
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  toolbar->addWidget(line);

  setCentralWidget(new QWidget(this));
  // No remembered geometry: the size a new window gets from the desktop.
  if (QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableSize() * 3 / 4);

  connect(gerar_, &QAction::triggered, this, &Main::gerarArquivoMagnetico);
  connect(sair, &QAction::triggered, this, &QWidget::close);
  connect(exitButton, &QToolButton::clicked, this, &QWidget::close);
}

SelecionarDiretorio* Main::directoryDialog() const { return dialog_.data(); }

void Main::gerarArquivoMagnetico() {
  if (dialog_) return;
  auto* dialog = new SelecionarDiretorio(io_, fatalEnd_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  gerar_->setEnabled(false);
  // When the dialog ends the frame takes the focus back, so that Alt+C works at once again.
  connect(dialog, &QDialog::finished, this, [this] {
    gerar_->setEnabled(true);
    activateWindow();
    raise();
    setFocus(Qt::ActiveWindowFocusReason);
  });
  dialog->open();
}

void Main::closeEvent(QCloseEvent* event) {
  // While the dialog is open its generation window may hold the tables or be running: the frame
  // stays until the operator has closed them.
  if (dialog_) {
    event->ignore();
    return;
  }
  event->accept();
  emit closed();
}

}  // namespace app
