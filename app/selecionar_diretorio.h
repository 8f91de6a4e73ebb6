#pragma once
// SelecionarDiretorio, the dialog in which the operator names the root directory of the legacy
// tables. It proposes the system's default at every opening, checks the directory by the core's
// rules (it must exist and fit, it is never cut), and opens the generation window over it; when that window has closed, the dialog closes too.

#include <QDialog>
#include <QPointer>

#include "app/message_box_reporter.h"
#include "desktop/directory_rules.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class Gera_Texto_Contabilidade;

class SelecionarDiretorio : public QDialog {
  Q_OBJECT

 public:
  // io: the file layer of the admission and of the generation window.
  SelecionarDiretorio(legacy::FileIo& io, FatalEnd fatalEnd, QWidget* parent = nullptr);

  // GLO:DIRETORIO, the directory as the dialog holds it now.
  struct Glo {
    QString DIRETORIO;
  } GLO;

  // The generation window while one is open over the dialog.
  Gera_Texto_Contabilidade* generationWindow() const;

 protected:
  // While a generation window exists the dialog stays: it closes when that window has closed.
  void reject() override;

 private:
  void selecionar();
  // Shows why a directory was refused; the focus goes back to the entry.
  void refuse(const desktop::DirectoryRefusal& refusal);
  void setInputEnabled(bool enabled);
  void pesquisarDiretorio();
  void openWindow(const QString& directory);

  legacy::FileIo& io_;
  FatalEnd fatalEnd_;
  QLineEdit* diretorio_;
  QToolButton* pesquisa_;
  QPushButton* seleciona_;
  QPushButton* cancela_;
  QPushButton* ajuda_;
  QPointer<Gera_Texto_Contabilidade> window_;
};

}  // namespace app
