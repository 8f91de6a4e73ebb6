#include "app/gera_texto_contabilidade.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "app/help.h"
#include "app/log_model.h"
#include "app/look.h"
#include "generator/run.h"

namespace app {
namespace {

QPushButton* windowButton(const QString& name, const QString& text, const QIcon& icon, QWidget* parent) {
  auto* b = new QPushButton(icon, text, parent);
  b->setObjectName(name);
  b->setFont(buttonFont());
  b->setAutoDefault(false);
  b->setMinimumSize(dialogUnits(parent->font(), 70, 28));
  b->setIconSize(QSize(24, 24));
  return b;
}

QProgressBar* bar(const QString& name, QWidget* parent) {
  auto* p = new QProgressBar(parent);
  p->setObjectName(name);
  p->setRange(0, 100);
  p->setValue(0);
  p->setTextVisible(false);
  p->setMinimumWidth(dialogUnits(parent->font(), 296, 8).width());
  p->setFixedHeight(std::max(dialogUnits(parent->font(), 296, 8).height(), 10));
  return p;
}

void showBar(QProgressBar* p, const desktop::BarModel& model) {
  const desktop::BarView v = desktop::barView(model);
  if (p->maximum() != v.maximum) p->setRange(0, v.maximum);
  p->setValue(v.value);
}

}  // namespace

Gera_Texto_Contabilidade::Gera_Texto_Contabilidade(const QString& directory, FatalEnd fatalEnd, QWidget* parent)
    : QDialog(parent),
      directory_(directory),
      errors_(parent, std::move(fatalEnd)),
      display_([this] { QMetaObject::invokeMethod(this, [this] { scheduleUpdate(); }, Qt::QueuedConnection); },
               errors_.questions()) {
  setObjectName(QStringLiteral("Gera_Texto_Contabilidade"));
  errors_.setBeforeShow([this] { applyUpdate(); });
  setWindowTitle(QStringLiteral("Contabilidade DOS"));
  setWindowFlags((windowFlags() | Qt::WindowMinMaxButtonsHint) & ~Qt::WindowContextHelpButtonHint);
  setFont(windowFont());
  setWindowModality(Qt::WindowModal);

  // Rows at least as wide as the list and as wide as the longest entry: a long one is read with
  // the horizontal scroll bar, or whole in its tooltip.
  const int indent = dialogUnits(font(), 2, 0).width();
  model_ = new LogModel(state_.log(), fontMetrics(), dialogUnits(font(), 509, 0).width(), indent + 8, this);
  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("LIST"));
  list_->setModel(model_);
  list_->setUniformItemSizes(true);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setStyleSheet(QStringLiteral("QListView::item { padding-left: %1px; }").arg(indent));

  auto* geral = new QLabel(QStringLiteral("Geral"), this);
  geral->setObjectName(QStringLiteral("PROMPT1"));
  progress1_ = bar(QStringLiteral("PROGRESS1"), this);
  arquivo_ = new QLabel(this);
  arquivo_->setObjectName(QStringLiteral("LOC:ARQUIVO"));
  arquivo_->setMinimumWidth(dialogUnits(font(), 161, 10).width());
  arquivo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  progress2_ = bar(QStringLiteral("PROGRESS2"), this);

  gerar_ = windowButton(QStringLiteral("GERAR"), QStringLiteral("&Gerar"), generateIcon(), this);
  fechar_ = windowButton(QStringLiteral("FECHAR"), QStringLiteral("&Fechar"),
                         style()->standardIcon(QStyle::SP_DialogCancelButton), this);
  help_ = windowButton(QStringLiteral("HELP"), QStringLiteral("&Ajuda"),
                       style()->standardIcon(QStyle::SP_DialogHelpButton), this);

  // The reconciliation of the tables with the CTB.TXT just written, as a report in the browser.
  conferencia_ = new QPushButton(QStringLiteral("Co&nferência"), this);
  conferencia_->setObjectName(QStringLiteral("CONFERENCIA"));
  conferencia_->setAutoDefault(false);
  conferencia_->setToolTip(QStringLiteral("Confere as tabelas com o CTB.TXT gerado e abre o relatório no navegador"));

  // The engine's choice of DOS code page for the legacy texts; none keeps the bytes as they are.
  auto* codepageLabel = new QLabel(QStringLiteral("Página de código"), this);
  codepageLabel->setObjectName(QStringLiteral("CODEPAGE:PROMPT"));
  codepage_ = new QComboBox(this);
  codepage_->setObjectName(QStringLiteral("CODEPAGE"));
  codepage_->addItem(QStringLiteral("Nenhuma"), static_cast<int>(legacy::Codepage::None));
  codepage_->addItem(QStringLiteral("CP 850"), static_cast<int>(legacy::Codepage::Cp850));
  codepage_->addItem(QStringLiteral("CP 437"), static_cast<int>(legacy::Codepage::Cp437));
  codepageLabel->setBuddy(codepage_);

  // The list on top; below it the bars with their label and the caption on the left, the buttons
  // on the right, in the order the operator reads them.
  auto* bars = new QGridLayout;
  bars->setContentsMargins(0, 0, 0, 0);
  bars->setVerticalSpacing(1);
  bars->addWidget(geral, 0, 0, Qt::AlignRight);
  bars->addWidget(progress1_, 1, 0);
  bars->addWidget(arquivo_, 2, 0, Qt::AlignRight);
  bars->addWidget(progress2_, 3, 0);

  auto* choice = new QVBoxLayout;
  choice->setSpacing(1);
  choice->addWidget(codepageLabel);
  choice->addWidget(codepage_);
  choice->addWidget(conferencia_);

  auto* bottom = new QHBoxLayout;
  bottom->addLayout(bars, 1);
  bottom->addWidget(gerar_, 0, Qt::AlignBottom);
  bottom->addWidget(fechar_, 0, Qt::AlignBottom);
  bottom->addWidget(help_, 0, Qt::AlignBottom);
  bottom->addLayout(choice);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(2);
  root->addWidget(list_, 1);
  root->addLayout(bottom);

  // The window table's order: the list, "&Fechar", "&Ajuda", then "&Gerar" (whatever the layout).
  setTabOrder(list_, fechar_);
  setTabOrder(fechar_, help_);
  setTabOrder(help_, gerar_);
  setTabOrder(gerar_, codepage_);
  setTabOrder(codepage_, conferencia_);
  resize(dialogUnits(font(), 516, 261));

  connect(gerar_, &QPushButton::clicked, this, &Gera_Texto_Contabilidade::gerar);
  connect(conferencia_, &QPushButton::clicked, this, &Gera_Texto_Contabilidade::conferir);
  openReport_ = [](const QString& htmlPath) { return QDesktopServices::openUrl(QUrl::fromLocalFile(htmlPath)); };
  conferencia_->setEnabled(false);
  connect(fechar_, &QPushButton::clicked, this, &QWidget::close);
  connect(help_, &QPushButton::clicked, this, [this] { showHelp(this, desktop::HelpTopic::Generation); });

  updateTimer_.setSingleShot(true);
  connect(&updateTimer_, &QTimer::timeout, this, &Gera_Texto_Contabilidade::applyUpdate);

  // The worker's results come back on its thread: each is posted to the window's. Calls queued
  // to a window that has gone are dropped with it.
  desktop::GenerationWorker::Callbacks callbacks;
  callbacks.opened = [this](bool ok) {
    QMetaObject::invokeMethod(this, [this, ok] { onOpened(ok); }, Qt::QueuedConnection);
  };
  callbacks.finished = [this](generator::RunResult r) {
    QMetaObject::invokeMethod(this, [this, r] { onFinished(r); }, Qt::QueuedConnection);
  };
  callbacks.closed = [this] { QMetaObject::invokeMethod(this, [this] { onClosed(); }, Qt::QueuedConnection); };
  callbacks.reported = [this](reconcile::ConferenciaResult r) {
    QMetaObject::invokeMethod(this, [this, r] { onReported(r); }, Qt::QueuedConnection);
  };
  worker_ = std::make_unique<desktop::GenerationWorker>(QFile::encodeName(directory_).toStdString(), display_,
                                                        errors_, std::move(callbacks));
}

Gera_Texto_Contabilidade::~Gera_Texto_Contabilidade() {
  // A run waiting for a box that will never be answered goes on; then the worker closes the
  // tables on its own thread and ends, before the display and the error manager go.
  errors_.abandon();
  worker_.reset();
}

void Gera_Texto_Contabilidade::start() { worker_->open(); }

void Gera_Texto_Contabilidade::onOpened(bool ok) {
  const desktop::Focus focus = state_.opened(ok);
  if (!ok) {
    emit openFailed();
    return;
  }
  // Until now a message was about the dialog's choice; from here on it is about this window.
  errors_.setParent(this);
  applyFocus(focus);
  emit ready();
}

void Gera_Texto_Contabilidade::gerar() {
  if (!state_.beginRun()) return;
  setInputEnabled(false);
  worker_->run(static_cast<legacy::Codepage>(codepage_->currentData().toInt()));
}

void Gera_Texto_Contabilidade::onFinished(generator::RunResult result) {
  applyUpdate();
  const desktop::Focus focus = state_.finishRun(result.status);
  setInputEnabled(true);
  applyFocus(focus);
  emit runFinished();
}

void Gera_Texto_Contabilidade::conferir() {
  if (!state_.beginReport()) return;
  setInputEnabled(false);
  worker_->conferir();
}

void Gera_Texto_Contabilidade::onReported(reconcile::ConferenciaResult result) {
  state_.finishReport();
  setInputEnabled(true);
  if (!result.written) {
    showBox(this, QMessageBox::Critical, desktop::kReportTitle, result.error, QStringLiteral("CONFERENCIA_ERRO"));
  } else if (!openReport_ || !openReport_(QFile::decodeName(QByteArray::fromStdString(result.htmlPath)))) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(result.htmlPath));
    showBox(this, QMessageBox::Information, desktop::kReportTitle, desktop::reportNotOpenedText(path.toStdString()),
            QStringLiteral("CONFERENCIA_SEM_NAVEGADOR"));
  }
  emit reportFinished(result.written);
}

void Gera_Texto_Contabilidade::applyFocus(desktop::Focus focus) {
  switch (focus) {
    case desktop::Focus::List:
      list_->setFocus();
      break;
    case desktop::Focus::Fechar:
      // The default button too, so that Enter closes the window from wherever the focus is.
      fechar_->setDefault(true);
      fechar_->setFocus();
      break;
    case desktop::Focus::Unchanged:
      break;
  }
}

void Gera_Texto_Contabilidade::scheduleUpdate() {
  if (updateTimer_.isActive()) return;
  const std::chrono::milliseconds due = pacer_.due(desktop::RepaintPacer::Clock::now());
  if (due.count() == 0) {
    applyUpdate();
  } else {
    updateTimer_.start(due);
  }
}

void Gera_Texto_Contabilidade::applyUpdate() {
  updateTimer_.stop();
  pacer_.drawn(desktop::RepaintPacer::Clock::now());
  const desktop::Changes changes = state_.apply(display_.take());
  model_->update(changes);
  if (changes.linesAdded()) {
    // The newest line is selected and in view, and the list has the focus, as after every line.
    const QModelIndex last = model_->index(model_->rowCount() - 1, 0);
    list_->setCurrentIndex(last);
    list_->scrollTo(last);
    list_->setFocus();
  }
  if (changes.captionChanged) arquivo_->setText(fromUtf8(state_.caption()));
  if (changes.overallChanged) showBar(progress1_, state_.overall());
  if (changes.tableChanged) showBar(progress2_, state_.table());
}

void Gera_Texto_Contabilidade::setInputEnabled(bool enabled) {
  gerar_->setEnabled(enabled);
  fechar_->setEnabled(enabled);
  help_->setEnabled(enabled);
  codepage_->setEnabled(enabled);
  conferencia_->setEnabled(enabled && state_.reportEnabled());
}

void Gera_Texto_Contabilidade::closeEvent(QCloseEvent* event) {
  // The window goes away only once the worker has closed the tables (onClosed).
  event->ignore();
  requestClose();
}

void Gera_Texto_Contabilidade::reject() { requestClose(); }

void Gera_Texto_Contabilidade::requestClose() {
  if (!state_.beginClose()) return;
  setInputEnabled(false);
  worker_->close();
}

void Gera_Texto_Contabilidade::onClosed() {
  state_.closed();
  QDialog::done(QDialog::Accepted);
  emit windowClosed();
}

}  // namespace app
