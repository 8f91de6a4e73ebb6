#pragma once
// The log list's model over the window's state: one row per entry of LOC:QUEUE_DESCRICAO, shown
// up to the column's 255 characters, the whole entry as its tooltip. Rows are added in batches, as
// the window takes them from the run, so a long run costs the list one insertion per repaint.

#include <QAbstractListModel>
#include <QSize>

#include "desktop/generation_state.h"

namespace app {

class LogModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // log: the state's entries, which outlive the model. rowSize: every row's size (the column is
  // wider than the list, so a long entry is read with the horizontal scroll bar).
  LogModel(const std::vector<std::string>& log, QSize rowSize, QObject* parent = nullptr)
      : QAbstractListModel(parent), log_(log), rowSize_(rowSize) {}

  // The state has changed: shows the entries it says are new, or all again after a clear.
  void update(const desktop::Changes& changes);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole: up to 255 characters; ToolTipRole and Qt::UserRole: the whole entry.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const std::vector<std::string>& log_;
  QSize rowSize_;
  int rows_ = 0;  // what the view has been told of
};

}  // namespace app
