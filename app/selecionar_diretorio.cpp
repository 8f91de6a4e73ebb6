/*
 * Lets the operator name a directory and runs the generation window over the dialog. The entry's
 * text is mirrored in GLO.DIRETORIO, which selecionar() has checked; a refusal shows a box and
 * returns to the entry, an accepted directory goes to openWindow(). From then on window_ is the
 * state the other methods look at: while it is set, a second selection and a cancel do nothing. It
 * is cleared when opening fails, which gives the dialog back to the operator, or when the window
 * closes, which ends the dialog too.
 */
#include "app/selecionar_diretorio.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/gera_texto_contabilidade.h"
#include "app/help.h"
#include "app/look.h"

namespace app {
namespace {

QPushButton* dialogButton(const QString& name, const QString& text, const QIcon& icon, QWidget* parent) {
  auto* b = new QPushButton(icon, text, parent);
  b->setObjectName(name);
  // A minimum only, so a longer text can still widen the button. The parent's font is the
  // dialog's, inherited through the panel.
  b->setMinimumSize(dialogUnits(parent->font(), 60, 16));
  return b;
}

QFrame* panel(const QString& name, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Raised);
  return f;
}

}  // namespace

SelecionarDiretorio::SelecionarDiretorio(legacy::FileIo& io, FatalEnd fatalEnd, QWidget* parent)
    : QDialog(parent), io_(io), fatalEnd_(std::move(fatalEnd)) {
  setObjectName(QStringLiteral("SelecionarDiretorio"));
  setWindowTitle(QStringLiteral("Selecionar Diretório"));
  makePlainDialog(this);
  // Set before any child is made or measured, because the dialog unit sizes below are computed
  // from font().
  setFont(windowFont());
  setWindowModality(Qt::WindowModal);

  auto* upper = panel(QStringLiteral("PANEL2"), this);
  auto* prompt = new QLabel(QStringLiteral("Diretório da contabilidade DOS"), upper);
  prompt->setObjectName(QStringLiteral("GLO:DIRETORIO:PROMPT"));
  diretorio_ = new QLineEdit(upper);
  diretorio_->setObjectName(QStringLiteral("GLO:DIRETORIO"));
  // No length limit in the entry: a pasted path that is too long must be refused whole on
  // "&Selecionar", never cut to one that may name its parent.
  diretorio_->setToolTip(QStringLiteral("Diretório"));
  diretorio_->setStatusTip(QStringLiteral("Diretório"));
  diretorio_->setMinimumWidth(dialogUnits(font(), 188, 8).width());
  prompt->setBuddy(diretorio_);
  pesquisa_ = new QToolButton(upper);
  pesquisa_->setObjectName(QStringLiteral("PESQUISA_DIRETORIO"));
  pesquisa_->setIcon(folderIcon());
  // With base units of 6 by 13 pixels, 13 by 13 units come to 20 by 21 pixels, which the lower
  // limit raises to 22 by 22.
  pesquisa_->setFixedSize(dialogUnits(font(), 13, 13).expandedTo(QSize(22, 22)));

  auto* entryRow = new QHBoxLayout;
  entryRow->addWidget(diretorio_, 1);
  entryRow->addWidget(pesquisa_);
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->addWidget(prompt);
  upperLayout->addLayout(entryRow);

  auto* lower = panel(QStringLiteral("PANEL1"), this);
  seleciona_ = dialogButton(QStringLiteral("SELECIONA"), QStringLiteral("&Selecionar"), tickIcon(), lower);
  cancela_ = dialogButton(QStringLiteral("CANCELA"), QStringLiteral("&Cancela"),
                          cancelIcon(), lower);
  ajuda_ = dialogButton(QStringLiteral("AJUDA"), QStringLiteral("&Ajuda"),
                        helpIcon(), lower);
  // Enter in the entry presses this button.
  seleciona_->setDefault(true);
  auto* buttons = new QHBoxLayout(lower);
  buttons->setContentsMargins(4, 3, 4, 3);
  buttons->addWidget(seleciona_);
  buttons->addStretch();
  buttons->addWidget(cancela_);
  buttons->addStretch();
  buttons->addWidget(ajuda_);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(3);
  root->addWidget(upper);
  root->addWidget(lower);

  setTabOrder(diretorio_, pesquisa_);
  setTabOrder(pesquisa_, seleciona_);
  setTabOrder(seleciona_, cancela_);
  setTabOrder(cancela_, ajuda_);
  // Must follow the layout, since sizeHint() takes from it the room the controls need; the larger
  // of the two sizes wins in each direction.
  resize(dialogUnits(font(), 216, 64).expandedTo(sizeHint()));

  // Connected before the default text is set below, so that this first change fills GLO.DIRETORIO
  // as well.
  connect(diretorio_, &QLineEdit::textChanged, this, [this](const QString& text) { GLO.DIRETORIO = text; });
  connect(seleciona_, &QPushButton::clicked, this, &SelecionarDiretorio::selecionar);
  connect(pesquisa_, &QToolButton::clicked, this, &SelecionarDiretorio::pesquisarDiretorio);
  // The call is virtual and reaches the override below, so the button too is refused while a
  // generation window exists.
  connect(cancela_, &QPushButton::clicked, this, &QDialog::reject);
  connect(ajuda_, &QPushButton::clicked, this, [this] { showHelp(this, desktop::HelpTopic::Directory); });

  // Nothing is remembered from an earlier opening: the default is proposed every time.
  diretorio_->setText(fromUtf8(desktop::kDefaultDirectory));
  diretorio_->setFocus();
}

Gera_Texto_Contabilidade* SelecionarDiretorio::generationWindow() const { return window_.data(); }

void SelecionarDiretorio::selecionar() {
  if (window_) return;
  const desktop::DirectoryChoice choice = desktop::selectDirectory(GLO.DIRETORIO.toStdString(), io_);
  if (!choice.accepted()) {
    refuse(*choice.refusal);
    return;
  }
  const QString directory = QString::fromStdString(choice.directory);
  // The check may return the directory in another form, for example with a trailing separator
  // added; the entry then shows what is really used, and textChanged updates GLO.DIRETORIO.
  if (directory != GLO.DIRETORIO) diretorio_->setText(directory);
  openWindow(directory);
}

void SelecionarDiretorio::refuse(const desktop::DirectoryRefusal& refusal) {
  // The object name follows from the text: any refusal other than "not found" gets the name for a
  // path that is too long.
  showBox(this, QMessageBox::Critical, refusal.title, refusal.text,
          refusal.text == desktop::kNotFoundText ? QStringLiteral("DIRETORIO_NAO_ENCONTRADO")
                                                 : QStringLiteral("DIRETORIO_LONGO_DEMAIS"));
  diretorio_->setFocus();
}

void SelecionarDiretorio::openWindow(const QString& directory) {
  window_ = new Gera_Texto_Contabilidade(io_, directory, fatalEnd_, this);
  setInputEnabled(false);
  // The window is its own receiver here, so the connection and the captured pointer end with it.
  connect(window_, &Gera_Texto_Contabilidade::ready, window_, [w = window_.data()] { w->open(); });
  connect(window_, &Gera_Texto_Contabilidade::openFailed, this, [this] {
    // The window is still emitting this signal, so it may only be deleted later. The pointer is
    // cleared by hand because until that deletion it would still count as an open window.
    window_->deleteLater();
    window_ = nullptr;
    setInputEnabled(true);
  });
  // Once the generation window has closed there is nothing left to do here.
  connect(window_, &Gera_Texto_Contabilidade::windowClosed, this, [this] {
    window_->deleteLater();
    window_ = nullptr;
    // Has to follow the clearing of window_; finished() then tells the frame that its menu command
    // is available again.
    accept();
  });
  // Started last, when the handlers for all three signals are in place.
  window_->start();
}

// Escape and the close box arrive here as well as the cancel button.
void SelecionarDiretorio::reject() {
  if (window_) return;
  QDialog::reject();
}

void SelecionarDiretorio::setInputEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{diretorio_, pesquisa_, seleciona_, cancela_, ajuda_}) {
    w->setEnabled(enabled);
  }
}

void SelecionarDiretorio::pesquisarDiretorio() {
  GLO.DIRETORIO = diretorio_->text();
  if (const std::optional<QString> folder =
          chooseFolder(this, desktop::kChooserTitle, QStringLiteral("SELECIONE_DIRETORIO"), GLO.DIRETORIO,
                       fromUtf8(desktop::kChooserFilter) + QStringLiteral(" (*)"))) {
    // Qt returns paths with forward slashes on every platform; the directory rules get the
    // platform's own form.
    const QString chosen = QDir::toNativeSeparators(*folder);
    const desktop::DirectoryChoice choice = desktop::chosenDirectory(chosen.toStdString());
    if (!choice.accepted()) {
      refuse(*choice.refusal);
      return;
    }
    // Reached only with an accepted folder, so a refused one leaves the entry as it was. The
    // folder is not opened yet: the operator still has to confirm it.
    diretorio_->setText(QString::fromStdString(choice.directory));
  }
  diretorio_->setFocus();
}

}  // namespace app
