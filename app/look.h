#pragma once
// What every window shares: the fonts, the conversion of dialog units (the measures the windows
// were designed in) to pixels, and the icons, all our own drawings: painted here, or the icon
// files the Windows view carries, built in as resources.

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>
#include <string_view>

#include "desktop/window_layout.h"

class QWidget;

namespace app {

// Arial 8, every window's font; Arial 10 bold, the generation window's buttons.
QFont windowFont();
QFont buttonFont();

// Dialog units of `font`: a quarter of the average character width across, an eighth of the
// character height down.
QSize dialogUnits(const QFont& font, int x, int y);
// A rectangle in dialog units in pixels, position and size each converted on its own, as the
// Windows dialog manager places a control.
QRect dialogRect(const QFont& font, const desktop::DialogRect& rect);

// The core's texts are UTF-8.
QString fromUtf8(std::string_view text);

QIcon applicationIcon();  // the frame's and every window's icon
QIcon exitIcon();         // the toolbar's exit button
QIcon generateIcon();     // "&Gerar"
QIcon tickIcon();         // "&Selecionar" and the completion notice
QIcon helpIcon();         // "&Ajuda"
QIcon cancelIcon();       // "&Cancela" and "&Fechar"
QIcon folderIcon();       // the folder chooser's button

}  // namespace app
