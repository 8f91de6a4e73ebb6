#include "app/gera_texto_contabilidade.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/generation_worker.h"
#include "app/look.h"
#include "generator/run.h"

namespace app {
namespace {

// About 30 repaints a second at most while a run reports.
constexpr int kUpdateIntervalMs = 33;
// The list shows up to 255 characters of an entry (its column picture), the caption 30.
constexpr int kListColumnChars = 255;
constexpr int kCaptionChars = 30;

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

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

void showBar(QProgressBar* p, const BarModel& model) {
  const BarView v = barView(model);
  if (p->maximum() != v.maximum) p->setRange(0, v.maximum);
  p->setValue(v.value);
}

}  // namespace

Gera_Texto_Contabilidade::Gera_Texto_Contabilidade(const QString& directory, FatalEnd fatalEnd, QWidget* parent)
    : QDialog(parent), directory_(directory), errors_(parent, std::move(fatalEnd)) {
  setObjectName(QStringLiteral("Gera_Texto_Contabilidade"));
  errors_.setBeforeShow([this] { applyUpdate(); });
  setWindowTitle(QStringLiteral("Contabilidade DOS"));
  setWindowFlags((windowFlags() | Qt::WindowMinMaxButtonsHint) & ~Qt::WindowContextHelpButtonHint);
  setFont(windowFont());
  setWindowModality(Qt::WindowModal);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("LIST"));
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setStyleSheet(QStringLiteral("QListWidget::item { padding-left: %1px; }")
                           .arg(dialogUnits(font(), 2, 0).width()));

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

  setTabOrder(list_, gerar_);
  setTabOrder(gerar_, fechar_);
  setTabOrder(fechar_, help_);
  setTabOrder(help_, codepage_);
  resize(dialogUnits(font(), 516, 261));

  connect(gerar_, &QPushButton::clicked, this, &Gera_Texto_Contabilidade::gerar);
  connect(fechar_, &QPushButton::clicked, this, &QWidget::close);
  // "&Ajuda" has no action.

  updateTimer_.setSingleShot(true);
  connect(&updateTimer_, &QTimer::timeout, this, &Gera_Texto_Contabilidade::applyUpdate);
  connect(&bridge_, &DisplayBridge::pending, this, &Gera_Texto_Contabilidade::scheduleUpdate,
          Qt::QueuedConnection);
  connect(&bridge_, &DisplayBridge::completionRequested, this, &Gera_Texto_Contabilidade::showCompletion,
          Qt::BlockingQueuedConnection);

  thread_.setObjectName(QStringLiteral("Gera_Texto_Contabilidade"));
  worker_ = new GenerationWorker(QFile::encodeName(directory_).toStdString(), bridge_, errors_);
  worker_->moveToThread(&thread_);
  connect(worker_, &GenerationWorker::opened, this, &Gera_Texto_Contabilidade::onOpened, Qt::QueuedConnection);
  connect(worker_, &GenerationWorker::finished, this, &Gera_Texto_Contabilidade::onFinished,
          Qt::QueuedConnection);
  connect(worker_, &GenerationWorker::closed, this, &Gera_Texto_Contabilidade::onClosed, Qt::QueuedConnection);
}

Gera_Texto_Contabilidade::~Gera_Texto_Contabilidade() {
  if (thread_.isRunning()) {
    // The tables belong to the worker thread: close them there before it stops. Nothing of the
    // window may be waited for at this point, so a run still under way is not waited on here;
    // the window refuses to close while one is.
    if (!running_) QMetaObject::invokeMethod(worker_, [w = worker_] { w->close(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  delete worker_;
}

void Gera_Texto_Contabilidade::start() {
  thread_.start();
  QMetaObject::invokeMethod(worker_, [w = worker_] { w->open(); }, Qt::QueuedConnection);
}

void Gera_Texto_Contabilidade::onOpened(bool ok) {
  tablesOpen_ = ok;
  if (!ok) {
    thread_.quit();
    thread_.wait();
    emit openFailed();
    return;
  }
  // Until now a message was about the dialog's choice; from here on it is about this window.
  errors_.setParent(this);
  list_->setFocus();
  emit ready();
}

void Gera_Texto_Contabilidade::gerar() {
  if (running_ || closing_ || !tablesOpen_) return;
  running_ = true;
  setInputEnabled(false);
  const auto cp = static_cast<legacy::Codepage>(codepage_->currentData().toInt());
  QMetaObject::invokeMethod(worker_, [w = worker_, cp] { w->run(cp); }, Qt::QueuedConnection);
}

void Gera_Texto_Contabilidade::onFinished(int status, qint64 /*warnings*/) {
  applyUpdate();
  running_ = false;
  setInputEnabled(true);
  // After the completion notice (or the error box that replaced it) the operator's next step is
  // usually to close the window.
  if (status != static_cast<int>(generator::RunResult::Status::Fatal)) fechar_->setFocus();
}

void Gera_Texto_Contabilidade::scheduleUpdate() {
  if (updateTimer_.isActive()) return;
  const qint64 elapsed = sinceUpdate_.isValid() ? sinceUpdate_.elapsed() : kUpdateIntervalMs;
  if (elapsed >= kUpdateIntervalMs) {
    applyUpdate();
  } else {
    updateTimer_.start(static_cast<int>(kUpdateIntervalMs - elapsed));
  }
}

void Gera_Texto_Contabilidade::applyUpdate() {
  updateTimer_.stop();
  sinceUpdate_.start();
  const DisplayUpdate u = bridge_.take();
  if (u.cleared) list_->clear();
  if (!u.lines.isEmpty()) {
    for (const QString& line : u.lines) {
      auto* item = new QListWidgetItem(line.left(kListColumnChars));
      item->setData(Qt::UserRole, line);
      list_->addItem(item);
    }
    // The newest line is selected and in view, and the list has the focus, as after every line.
    list_->setCurrentRow(list_->count() - 1);
    list_->scrollToItem(list_->currentItem());
    list_->setFocus();
  }
  if (u.caption) arquivo_->setText(u.caption->left(kCaptionChars));
  showBar(progress1_, u.overall);
  showBar(progress2_, u.table);
}

void Gera_Texto_Contabilidade::showCompletion(qint64 warnings) {
  // The notice comes after the last display call of the run: what the window shows under it is
  // the run's final state.
  applyUpdate();
  QApplication::beep();
  QMessageBox box(this);
  box.setObjectName(QStringLiteral("COMPLETION"));
  box.setWindowTitle(fromUtf8(generator::kCompletionTitle));
  box.setText(fromUtf8(generator::kCompletionText));
  box.setIconPixmap(tickIcon().pixmap(32, 32));
  if (warnings > 0) box.setInformativeText(QStringLiteral("%1 aviso(s) durante a geração.").arg(warnings));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

void Gera_Texto_Contabilidade::setInputEnabled(bool enabled) {
  gerar_->setEnabled(enabled);
  fechar_->setEnabled(enabled);
  help_->setEnabled(enabled);
  codepage_->setEnabled(enabled);
}

void Gera_Texto_Contabilidade::closeEvent(QCloseEvent* event) {
  // The window goes away only once the worker has closed the tables (onClosed).
  event->ignore();
  requestClose();
}

void Gera_Texto_Contabilidade::reject() { requestClose(); }

void Gera_Texto_Contabilidade::requestClose() {
  if (running_ || closing_) return;
  closing_ = true;
  setInputEnabled(false);
  if (!thread_.isRunning()) {
    onClosed();
    return;
  }
  QMetaObject::invokeMethod(worker_, [w = worker_] { w->close(); }, Qt::QueuedConnection);
}

void Gera_Texto_Contabilidade::onClosed() {
  tablesOpen_ = false;
  thread_.quit();
  thread_.wait();
  QDialog::done(QDialog::Accepted);
  emit windowClosed();
}

}  // namespace app
