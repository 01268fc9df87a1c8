// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Every caption and value a window shows is shown whole: a control too small for its text in the
// window's fonts grows to the right, the controls to its right on the same rows move along, and the
// window grows when they pass its edge. Nothing is elided or cut.
namespace textfit {

// The size the control needs to show its whole text (a label's, a button's, a check box's or an
// option's caption, a frame's title, the tabs of a tab bar, a read-only box's value, and the widest
// text reserved for it); its own size when it shows none or has room for it. Only the width and
// height that fall short grow.
QSize needed(const QWidget* control);

// The control will show texts up to this one (a total's box the largest amount): it is given room
// for it as for its own text.
void reserveRoomFor(QWidget* control, const QString& widestText);
QString reservedText(const QWidget* control);

// A widget drawn as one control (a button, a box, a list, a drop-down, a calendar, a tab bar): its
// parts are its own to arrange.
bool isWhole(const QWidget* widget);

// Grows each visible control of the window that is too small for its text, as above, moving what
// lies to its right on its rows and widening what holds it, up to the window itself.
void fit(QWidget* window);

} // namespace textfit
