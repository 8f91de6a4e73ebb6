#include "app/log_model.h"

#include "desktop/text.h"

namespace app {

void LogModel::update(const desktop::Changes& changes) {
  const int size = static_cast<int>(log_.size());
  if (changes.listReset || size < rows_) {
    beginResetModel();
    rows_ = size;
    endResetModel();
    return;
  }
  if (size == rows_) return;
  beginInsertRows(QModelIndex(), rows_, size - 1);
  rows_ = size;
  endInsertRows();
}

int LogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant LogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const std::string& entry = log_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: {
      const std::string_view shown = desktop::leftChars(entry, desktop::kListColumnChars);
      return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    }
    case Qt::ToolTipRole:
    case Qt::UserRole:
      return QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
    case Qt::SizeHintRole:
      return rowSize_;
    default:
      return {};
  }
}

}  // namespace app
