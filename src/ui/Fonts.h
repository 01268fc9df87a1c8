// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QString>

// The font a layout names, on screen: the installed family standing in for it
// (common/FontSubstitutes) at the size in pixels the layout's points make at 15 twips a pixel, so
// text keeps its size against the layout's geometry whatever the desktop's font settings are; the
// screen's scaling enlarges both alike.
QFont layoutFont(const QString& family, double points, bool bold = false, bool italic = false);

namespace fonts {

// The layouts' dialog font, the windows' own.
inline const QString kDialogFamily = QStringLiteral("MS Sans Serif");
constexpr double kDialogPoints = 8.25;

// Makes the dialog font the application's, in place of the desktop's default.
void useLayoutFonts();

} // namespace fonts
