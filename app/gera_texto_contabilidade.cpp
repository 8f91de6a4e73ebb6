#include "app/gera_texto_contabilidade.h"

#include <QApplication>
#include <QCloseEvent>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include "app/help.h"
#include "app/log_model.h"
#include "app/look.h"
#include "desktop/codepage_choice.h"
#include "desktop/report_place.h"
#include "desktop/window_layout.h"
#include "generator/run.h"

namespace app {
namespace {

QPushButton* windowButton(const QString& name, const QString& text, const QIcon& icon, QWidget* parent) {
  auto* b = new QPushButton(icon, text, parent);
  b->setObjectName(name);
  b->setFont(buttonFont());
  b->setAutoDefault(false);
  b->setIconSize(QSize(24, 24));
  return b;
}

QProgressBar* bar(const QString& name, QWidget* parent) {
  auto* p = new QProgressBar(parent);
  p->setObjectName(name);
  p->setRange(0, 100);
  p->setValue(0);
  p->setTextVisible(false);
  return p;
}

void drawBar(QProgressBar* p, const desktop::BarView& v) {
  if (p->maximum() != v.maximum) p->setRange(0, v.maximum);
  p->setValue(v.value);
}

}  // namespace

Gera_Texto_Contabilidade::Gera_Texto_Contabilidade(legacy::FileIo& io, const QString& directory, FatalEnd fatalEnd,
                                                   QWidget* parent)
    : QDialog(parent),
      directory_(directory),
      errors_(parent, std::move(fatalEnd)),
      display_([this] { QMetaObject::invokeMethod(this, [this] { controller_.wake(); }, Qt::QueuedConnection); },
               errors_.questions()),
      controller_(*this, display_) {
  setObjectName(QStringLiteral("Gera_Texto_Contabilidade"));
  errors_.setBeforeShow([this] { controller_.draw(); });
  setWindowTitle(QStringLiteral("Contabilidade DOS"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFont(windowFont());
  setWindowModality(Qt::WindowModal);

  // Rows at least as wide as the list and as wide as the longest entry: a long one is read with
  // the horizontal scroll bar, or whole in its tooltip.
  const int indent = dialogUnits(font(), 2, 0).width();
  model_ = new LogModel(controller_.state().log(), fontMetrics(), dialogUnits(font(), 509, 0).width(), indent + 8, this);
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
  arquivo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  progress2_ = bar(QStringLiteral("PROGRESS2"), this);

  gerar_ = windowButton(QStringLiteral("GERAR"), QStringLiteral("&Gerar"), generateIcon(), this);
  fechar_ = windowButton(QStringLiteral("FECHAR"), QStringLiteral("&Fechar"), cancelIcon(), this);
  help_ = windowButton(QStringLiteral("HELP"), QStringLiteral("&Ajuda"), helpIcon(), this);

  // The engine's choice of DOS code page for the legacy texts, one radio button each; "Nenhuma"
  // keeps the bytes as they are.
  codepagePrompt_ = new QLabel(QStringLiteral("&Página de código:"), this);
  codepagePrompt_->setObjectName(QStringLiteral("CODEPAGE:PROMPT"));
  codepage_ = new QButtonGroup(this);
  for (std::size_t i = 0; i < std::size(desktop::kCodepageEntries); ++i) {
    const desktop::CodepageEntry& e = desktop::kCodepageEntries[i];
    auto* radio = new QRadioButton(fromUtf8(e.label), this);
    radio->setObjectName(fromUtf8(desktop::kCodepageControls[i]));
    // The label close to its circle, as the Windows control draws it, so that it fits its width.
    radio->setStyleSheet(QStringLiteral("QRadioButton { spacing: 1px; }"));
    radio->setChecked(e.codepage == legacy::Codepage::None);
    codepage_->addButton(radio, static_cast<int>(e.codepage));
  }
  codepagePrompt_->setBuddy(codepage_->checkedButton());

  // The reconciliation of the tables with the CTB.TXT just written, as a report in the browser.
  conferencia_ = new QPushButton(QStringLiteral("Co&nferência"), this);
  conferencia_->setObjectName(QStringLiteral("CONFERENCIA"));
  conferencia_->setAutoDefault(false);
  conferencia_->setToolTip(QStringLiteral("Confere as tabelas com o CTB.TXT gerado e abre o relatório no navegador"));
  // What the texts of the tables look like, once surveyed: the suggestion beside the choice and,
  // under it, the tables that look to be in other pages. The choice stays the operator's.
  codepageSuggestion_ = new QLabel(this);
  codepageSuggestion_->setObjectName(QStringLiteral("CODEPAGE:SUGESTAO"));
  codepageTables_ = new QLabel(this);
  codepageTables_->setObjectName(QStringLiteral("CODEPAGE:TABELAS"));
  for (QLabel* l : {codepageSuggestion_, codepageTables_}) l->setTextFormat(Qt::PlainText);

  // Every control where the window's table puts it, in dialog units of the window's font, and
  // the window of the table's size: the Windows view's template says the same.
  for (const desktop::PlacedControl& c : desktop::kGenerationControls) {
    if (auto* w = findChild<QWidget*>(fromUtf8(c.name), Qt::FindDirectChildrenOnly)) w->setGeometry(dialogRect(font(), c.rect));
  }
  setFixedSize(dialogRect(font(), desktop::kGenerationWindowSize).size());

  // The window table's order: the list, "&Fechar", "&Ajuda", then "&Gerar"; then the choice.
  setTabOrder(list_, fechar_);
  setTabOrder(fechar_, help_);
  setTabOrder(help_, gerar_);
  QWidget* previous = gerar_;
  for (QAbstractButton* radio : codepage_->buttons()) {
    setTabOrder(previous, radio);
    previous = radio;
  }
  setTabOrder(previous, conferencia_);

  connect(gerar_, &QPushButton::clicked, this,
          [this] { controller_.gerar(static_cast<legacy::Codepage>(codepage_->checkedId())); });
  connect(conferencia_, &QPushButton::clicked, this, [this] { controller_.conferir(); });
  openReport_ = [](const QString& htmlPath) { return QDesktopServices::openUrl(QUrl::fromLocalFile(htmlPath)); };
  conferencia_->setEnabled(false);  // not before a run has ended
  connect(fechar_, &QPushButton::clicked, this, &QWidget::close);
  connect(help_, &QPushButton::clicked, this, [this] { showHelp(this, desktop::HelpTopic::Generation); });

  updateTimer_.setSingleShot(true);
  connect(&updateTimer_, &QTimer::timeout, this, [this] { controller_.draw(); });

  // The worker's results come back on its thread: each is posted to the window's. Calls queued
  // to a window that has gone are dropped with it.
  desktop::GenerationWorker::Callbacks callbacks;
  callbacks.opened = [this](bool ok) {
    QMetaObject::invokeMethod(this, [this, ok] { controller_.opened(ok); }, Qt::QueuedConnection);
  };
  callbacks.finished = [this](generator::RunResult r) {
    QMetaObject::invokeMethod(
        this,
        [this, r] {
          controller_.finished(r);
          emit runFinished();
        },
        Qt::QueuedConnection);
  };
  callbacks.detected = [this](legacy::CodepageGuess g) {
    const QString text = QString::fromStdString(desktop::suggestionText(g));
    const QString tables = QString::fromStdString(desktop::otherPagesText(g));
    // The whole reason, every table named, as a paragraph the tooltip wraps to its width.
    const QString detail =
        QStringLiteral("<p>%1</p>").arg(QString::fromStdString(desktop::suggestionDetail(g)).toHtmlEscaped());
    QMetaObject::invokeMethod(this, [this, text, tables, detail] {
      codepageSuggestion_->setText(text);
      codepageTables_->setText(tables);
      codepageSuggestion_->setToolTip(detail);
      codepageTables_->setToolTip(detail);
    }, Qt::QueuedConnection);
  };
  callbacks.closed = [this] { QMetaObject::invokeMethod(this, [this] { controller_.closed(); }, Qt::QueuedConnection); };
  callbacks.reported = [this](reconcile::ConferenciaResult r) {
    QMetaObject::invokeMethod(
        this,
        [this, r] {
          if (controller_.reported(r)) emit reportFinished(r.written);
        },
        Qt::QueuedConnection);
  };
  worker_ = std::make_unique<desktop::GenerationWorker>(io, QFile::encodeName(directory_).toStdString(), display_,
                                                        errors_, std::move(callbacks));
  controller_.setTasks(*worker_);
}

Gera_Texto_Contabilidade::~Gera_Texto_Contabilidade() {
  // A run waiting for a box that will never be answered goes on; then the worker closes the
  // tables on its own thread and ends, before the display and the error manager go.
  errors_.abandon();
  worker_.reset();
}

void Gera_Texto_Contabilidade::start() { worker_->open(); }

void Gera_Texto_Contabilidade::showWindow() {
  // Until now a message was about the dialog's choice; from here on it is about this window.
  errors_.setParent(this);
  emit ready();
}

void Gera_Texto_Contabilidade::endWindow() {
  if (!controller_.visible()) {
    emit openFailed();
    return;
  }
  QDialog::done(QDialog::Accepted);
  emit windowClosed();
}

bool Gera_Texto_Contabilidade::openReport(const std::string& htmlPath) {
  return openReport_ && openReport_(QFile::decodeName(QByteArray::fromStdString(htmlPath)));
}

void Gera_Texto_Contabilidade::showReportBox(bool failure, std::string_view title, std::string_view text) {
  showBox(this, failure ? QMessageBox::Critical : QMessageBox::Information, title, text,
          failure ? QStringLiteral("CONFERENCIA_ERRO") : QStringLiteral("CONFERENCIA_SEM_NAVEGADOR"));
}

std::optional<std::string> Gera_Texto_Contabilidade::askReportPlace(std::string_view title) {
  const std::optional<QString> chosen = chooseFolder(this, title, QStringLiteral("LOCAL_RELATORIO"));
  if (!chosen) return std::nullopt;
  return QFile::encodeName(*chosen).toStdString();
}

void Gera_Texto_Contabilidade::giveFocus(desktop::Focus focus) {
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

void Gera_Texto_Contabilidade::showLines(const desktop::Changes& changes, std::size_t) { model_->update(changes); }

void Gera_Texto_Contabilidade::selectLine(std::size_t row) {
  const QModelIndex last = model_->index(static_cast<int>(row), 0);
  list_->setCurrentIndex(last);
  list_->scrollTo(last);
}

void Gera_Texto_Contabilidade::showCaption(const std::string& caption) { arquivo_->setText(fromUtf8(caption)); }

void Gera_Texto_Contabilidade::showBar(generator::Bar bar, const desktop::BarView& view) {
  drawBar(bar == generator::Bar::Overall ? progress1_ : progress2_, view);
}

void Gera_Texto_Contabilidade::setInputEnabled(bool input, bool report) {
  gerar_->setEnabled(input);
  fechar_->setEnabled(input);
  help_->setEnabled(input);
  codepagePrompt_->setEnabled(input);
  for (QAbstractButton* radio : codepage_->buttons()) radio->setEnabled(input);
  conferencia_->setEnabled(report);
}

void Gera_Texto_Contabilidade::closeEvent(QCloseEvent* event) {
  // The window goes away only once the worker has closed the tables (onClosed).
  event->ignore();
  controller_.fechar();
}

void Gera_Texto_Contabilidade::reject() { controller_.fechar(); }

}  // namespace app
