#pragma once
// The log list's model over the window's state: one row per entry of LOC:QUEUE_DESCRICAO, shown
// up to the column's 255 characters, the whole entry as its tooltip. Rows are added in batches, as
// the window takes them from the run, so a long run costs the list one insertion per repaint.
// Every row is as wide as the longest entry shown, at least the list's width: a long entry (a
// warning with a full path) is read with the horizontal scroll bar. Rows are kept no wider than
// that because painting rows much wider than the list costs a run's repaints dearly.

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QSize>

#include "desktop/generation_state.h"

namespace app {

class LogModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // log: the state's entries, which outlive the model. metrics: the list's font; minimumWidth:
  // the narrowest row; padding: what the row needs beside its text.
  LogModel(const std::vector<std::string>& log, const QFontMetrics& metrics, int minimumWidth, int padding,
           QObject* parent = nullptr);

  // The state has changed: shows the entries it says are new, or all again after a clear or when
  // a new entry widens the rows.
  void update(const desktop::Changes& changes);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole: up to 255 characters; ToolTipRole and Qt::UserRole: the whole entry.
  QVariant data(const QModelIndex& index, int role) const override;
  QSize rowSize() const { return rowSize_; }

 private:
  // The row width that shows entries [first, end) whole, never less than the current one.
  int widthFor(std::size_t first) const;

  const std::vector<std::string>& log_;
  QFontMetrics metrics_;
  int minimumWidth_;
  int padding_;
  QSize rowSize_;
  int rows_ = 0;  // what the view has been told of
};

}  // namespace app
