// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

class QWidget;

// A control that draws items a screen reader must find one by one (the teeth of the mouth, the
// sites of the periodontal chart): each item is a child of the control on the accessibility bus,
// with its name, place, focus and a press action. A control derives from this as well as from
// QWidget and calls `drawnitems::installFactory` once.
class DrawnItems {
public:
    virtual ~DrawnItems() = default;
    virtual int drawnItemCount() const = 0;
    virtual QString drawnItemName(int index) const = 0;
    // In the control's coordinates.
    virtual QRect drawnItemRect(int index) const = 0;
    // The item at a point of the control, or -1.
    virtual int drawnItemAt(const QPoint& local) const = 0;
    // The keyboard's item, or -1.
    virtual int focusedDrawnItem() const = 0;
    virtual bool drawnItemSelected(int) const { return false; }
    virtual QAccessible::Role drawnItemRole() const { return QAccessible::Button; }
    // An assistive tool pressed the item.
    virtual void pressDrawnItem(int) {}
};

namespace drawnitems {

// Makes every widget that is also DrawnItems a group of its items on the accessibility bus.
void installFactory();
// Tells a screen reader that the keyboard's item changed (while the control has the focus).
void announceFocus(QWidget* control, int index);
// Tells a screen reader that an item's name changed.
void announceNameChanged(QWidget* control, int index);
// A control's tooltip event: the name of the item under the pointer. False for other events.
bool showToolTip(QWidget* control, QEvent* event);

} // namespace drawnitems
