/*
 * Builds the icons, fonts and pixel measures the windows share. An icon function either names an
 * icon file among the resources or hands a paint function to drawn(), which runs it once for each
 * of four pixel sizes. The paint functions work on a grid of 16 by 16 units and scale it by the
 * size, so one set of coordinates serves all four. The dialog unit conversion takes its scale from
 * the font passed in, so a caller has to pass the font its window really uses.
 */
#include "app/look.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace app {
namespace {

using Painter = void (*)(QPainter&, int);

QIcon drawn(Painter paint) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    // A new pixmap holds undefined pixels; cleared first, whatever the paint function leaves alone
    // stays transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, size);
    // The painter has to be finished before the pixmap is copied into the icon.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

// A ledger sheet with an arrow leaving it: tables turned into a file.
void paintApplication(QPainter& p, int s) {
  // One unit is 1 pixel at size 16 and 1.5 pixels at size 24.
  const qreal u = s / 16.0;
  p.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), u));
  p.setBrush(QColor(0xf4, 0xf1, 0xe6));
  p.drawRect(QRectF(1.5 * u, 1.5 * u, 10 * u, 13 * u));
  p.setPen(QPen(QColor(0x6a, 0x7f, 0x99), 0.8 * u));
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(3.5 * u, (4.5 + 2.5 * i) * u), QPointF(9.5 * u, (4.5 + 2.5 * i) * u));
  QPainterPath arrow;
  arrow.moveTo(8 * u, 9 * u);
  arrow.lineTo(12 * u, 9 * u);
  arrow.lineTo(12 * u, 6.5 * u);
  arrow.lineTo(15.5 * u, 10.5 * u);
  arrow.lineTo(12 * u, 14.5 * u);
  arrow.lineTo(12 * u, 12 * u);
  arrow.lineTo(8 * u, 12 * u);
  arrow.closeSubpath();
  // Drawn last, so that its opaque fill covers the sheet's right edge at 11.5 units.
  p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 0.6 * u));
  p.setBrush(QColor(0x43, 0xa0, 0x47));
  p.drawPath(arrow);
}

// An open door with an arrow pointing out of it.
void paintExit(QPainter& p, int s) {
  const qreal u = s / 16.0;
  p.setPen(QPen(QColor(0x5d, 0x40, 0x37), u));
  p.setBrush(QColor(0xa1, 0x88, 0x7f));
  p.drawRect(QRectF(2 * u, 1.5 * u, 7 * u, 13 * u));
  p.setBrush(QColor(0x4e, 0x34, 0x2e));
  p.drawEllipse(QPointF(7.3 * u, 8 * u), 0.7 * u, 0.7 * u);
  p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(8 * u, 8 * u), QPointF(14.5 * u, 8 * u));
  p.drawLine(QPointF(12 * u, 5.5 * u), QPointF(14.5 * u, 8 * u));
  p.drawLine(QPointF(12 * u, 10.5 * u), QPointF(14.5 * u, 8 * u));
}

// A text file with lines being written into it.
void paintGenerate(QPainter& p, int s) {
  const qreal u = s / 16.0;
  QPainterPath sheet;
  sheet.moveTo(3 * u, 1.5 * u);
  sheet.lineTo(10 * u, 1.5 * u);
  sheet.lineTo(13 * u, 4.5 * u);
  sheet.lineTo(13 * u, 14.5 * u);
  sheet.lineTo(3 * u, 14.5 * u);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(0x26, 0x32, 0x38), u));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  p.setPen(QPen(QColor(0x15, 0x65, 0xc0), 1.2 * u));
  // The lines lie at 6, 8.2, 10.4 and 12.6 units; the last stops at 8 instead of 11, half as long
  // as the others.
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(5 * u, (6 + 2.2 * i) * u), QPointF((i == 3 ? 8 : 11) * u, (6 + 2.2 * i) * u));
}

// The round ends reach 1.2 units past the points, to 14.7 at most, so the 16-unit edge cuts
// nothing off.
void paintTick(QPainter& p, int s) {
  const qreal u = s / 16.0;
  p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(2.5 * u, 8.5 * u), QPointF(6.5 * u, 12.5 * u), QPointF(13.5 * u, 3.5 * u)}));
}

}  // namespace

QFont windowFont() { return QFont(QStringLiteral("Arial"), 8); }

QFont buttonFont() {
  QFont f(QStringLiteral("Arial"), 10);
  f.setBold(true);
  return f;
}

// An alphabet 340 pixels wide gives 340 / 26 = 13 and a base width of (13 + 1) / 2 = 7, so x = 60
// becomes (420 + 2) / 4 = 105. The added 2 and 4 round to the nearest pixel for values from zero
// up.
QSize dialogUnits(const QFont& font, int x, int y) {
  const QFontMetrics m(font);
  static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int baseX = (m.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
  const int baseY = m.height();
  return {(x * baseX + 2) / 4, (y * baseY + 4) / 8};
}

// With a base width of 6, x = 1 and width = 1 become 2 pixels each, a right edge at 4, while 2
// units converted at once give 3.
QRect dialogRect(const QFont& font, const desktop::DialogRect& r) {
  const QSize position = dialogUnits(font, r.x, r.y);
  return {QPoint(position.width(), position.height()), dialogUnits(font, r.width, r.height)};
}

// The length is passed along because a string_view need not end in a zero byte.
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QIcon applicationIcon() { return drawn(paintApplication); }
QIcon exitIcon() { return drawn(paintExit); }
QIcon generateIcon() { return drawn(paintGenerate); }
QIcon tickIcon() { return drawn(paintTick); }
QIcon helpIcon() { return QIcon(QStringLiteral(":/icons/help.ico")); }
QIcon cancelIcon() { return QIcon(QStringLiteral(":/icons/cancel.ico")); }
QIcon folderIcon() { return QIcon(QStringLiteral(":/icons/folder.ico")); }

}  // namespace app
