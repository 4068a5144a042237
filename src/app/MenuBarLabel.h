#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The menu-bar extra's label in the system tray. A tray icon has no text beside it, so the unread
// count is cut out of a pill in the icon's corner, in the one ink of the icon, and spelt in the tooltip.
namespace MenuBarLabel {

// A side x side picture: the mail icon alone without unread mail, else with the count ("99+" above 99).
QImage image(int unread, const QColor &ink, int side);

// "Wrenfield", then " · N unread" when there is unread mail.
QString toolTip(int unread);

} // namespace MenuBarLabel
