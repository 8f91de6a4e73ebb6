/*
 * Presents a log that grows outside the model as list rows of one common width. rows_ holds what
 * the view was last told, so rowCount() and data() ignore newer entries until update() announces
 * them, either as inserted rows or by a full reset.
 */
#include "app/log_model.h"

#include "legacy/codepage.h"

namespace app {
namespace {

QString shown(const std::string& entry) {
  const std::string_view s = legacy::cutUtf8(entry, desktop::kListColumnChars);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

LogModel::LogModel(const std::vector<std::string>& log, const QFontMetrics& metrics, int minimumWidth, int padding,
                   QObject* parent)
    : QAbstractListModel(parent),
      log_(log),
      metrics_(metrics),
      minimumWidth_(minimumWidth),
      padding_(padding),
      rowSize_(minimumWidth, metrics.height() + 2) {}

int LogModel::widthFor(std::size_t first) const {
  int width = rowSize_.width();
  // Only an entry that might not fit is measured: most lines are far shorter than the list.
  const int widest = metrics_.maxWidth();
  for (std::size_t i = first; i < log_.size(); ++i) {
    const std::size_t chars = std::min(legacy::utf8Length(log_[i]), desktop::kListColumnChars);
    // The widest character bounds the text: with width 800, a widest character of 20 and padding
    // 8, 39 characters need at most 788 and are skipped, while 40 could need 808 and are measured.
    if (static_cast<int>(chars) * widest + padding_ <= width) continue;
    width = std::max(width, metrics_.horizontalAdvance(shown(log_[i])) + padding_);
  }
  return width;
}

void LogModel::update(const desktop::Changes& changes) {
  const int size = static_cast<int>(log_.size());
  // widthFor() starts from the current width and only grows it, so the minimum is put back first;
  // otherwise the rows would stay as wide as a long entry that has been cleared.
  if (changes.listReset || size < rows_) rowSize_.setWidth(minimumWidth_);
  const int width = widthFor(changes.listReset || size < rows_ ? 0 : static_cast<std::size_t>(rows_));
  if (changes.listReset || size < rows_ || width != rowSize_.width()) {
    // A new width: every row changes its size, which the list takes only from a reset.
    beginResetModel();
    rowSize_.setWidth(width);
    rows_ = size;
    endResetModel();
    return;
  }
  if (size == rows_) return;
  // With 10 rows told and 13 entries, rows 10 to 12 are announced. rows_ changes between the begin
  // and end calls, so that rowCount() agrees with the view once the insertion is complete.
  beginInsertRows(QModelIndex(), rows_, size - 1);
  rows_ = size;
  endInsertRows();
}

int LogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant LogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const std::string& entry = log_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return shown(entry);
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
