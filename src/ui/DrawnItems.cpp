// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DrawnItems.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {

// A control carries drawn items when it implements DrawnItems; null otherwise.
DrawnItems* itemsOf(QWidget* widget) {
    return dynamic_cast<DrawnItems*>(widget);
}

// One drawn item on the accessibility bus.
class ItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The control is held through a QPointer, so once it is deleted isValid turns false and every
    // query returns an empty answer.
    ItemInterface(QWidget* control, int index)
        : m_control(control)
        , m_index(index) {}

    bool isValid() const override { return m_control; }
    // No QObject backs an item; it exists only as an index into its control.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_control ? m_control->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_control);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!m_control || t != QAccessible::Name)
            return QString();
        return itemsOf(m_control)->drawnItemName(m_index);
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The item's rectangle comes in control coordinates and is mapped to screen coordinates for
    // the accessibility bus.
    QRect rect() const override {
        if (!m_control)
            return QRect();
        const QRect local = itemsOf(m_control)->drawnItemRect(m_index);
        return QRect(m_control->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        return m_control ? itemsOf(m_control)->drawnItemRole() : QAccessible::NoRole;
    }
    // An item counts as focused only while the control has keyboard focus and its focused item is
    // this index.
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_control)
            return s;
        const DrawnItems* items = itemsOf(m_control);
        s.focusable = true;
        s.invisible = !m_control->isVisible();
        s.focused = m_control->hasFocus() && items->focusedDrawnItem() == m_index;
        s.selected = items->drawnItemSelected(m_index);
        return s;
    }
    // Only the action interface is offered, whose press action forwards to pressDrawnItem.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (m_control && name == pressAction())
            itemsOf(m_control)->pressDrawnItem(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_control;
    int m_index;
};

// The control on the accessibility bus, with a child for each item.
class ControlInterface : public QAccessibleWidget {
public:
    explicit ControlInterface(QWidget* control)
        : QAccessibleWidget(control, QAccessible::Grouping) {}
    // The item interfaces were registered with QAccessible by id; they are deleted here together
    // with the control's interface.
    ~ControlInterface() override {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return items()->drawnItemCount(); }
    // Item interfaces are made lazily and cached by index, so one index always answers with the
    // same registered interface; the cache is mutable because child is const. Indices out of range
    // give null.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto it = m_children.constFind(index);
        if (it == m_children.cend())
            it = m_children.insert(index, QAccessible::registerAccessibleInterface(
                                              new ItemInterface(widget(), index)));
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    // The screen point is mapped into the control; a point on no item gives a negative index,
    // which child turns into null.
    QAccessibleInterface* childAt(int x, int y) const override {
        return child(items()->drawnItemAt(widget()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override {
        return widget()->hasFocus() ? child(items()->focusedDrawnItem()) : nullptr;
    }

private:
    DrawnItems* items() const { return itemsOf(widget()); }

    mutable QHash<int, QAccessible::Id> m_children;
};

// Answers only for widgets implementing DrawnItems; any other object gets null from this factory.
QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return itemsOf(widget) ? new ControlInterface(widget) : nullptr;
}

} // namespace

namespace drawnitems {

// The static initializer runs once, so repeated calls install the factory a single time.
void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

// Nothing is sent unless the control has focus, the index names an item and an assistive tool is
// listening; the event names the control with the item as its child.
void announceFocus(QWidget* control, int index) {
    if (!control->hasFocus() || index < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(control, QAccessible::Focus);
    focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
}

// Any tooltip event is handled and returns true: over an item its name is shown, tied to the
// item's rectangle; off every item the tooltip is hidden. Other events return false for the caller
// to handle.
bool showToolTip(QWidget* control, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    const DrawnItems* items = itemsOf(control);
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = items->drawnItemAt(help->pos());
    if (index >= 0)
        QToolTip::showText(help->globalPos(), items->drawnItemName(index), control,
                           items->drawnItemRect(index));
    else
        QToolTip::hideText();
    return true;
}

// Tells the accessibility bus an item's name changed, only while an assistive tool is active.
void announceNameChanged(QWidget* control, int index) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(control, QAccessible::NameChanged);
    changed.setChild(index);
    QAccessible::updateAccessibility(&changed);
}

} // namespace drawnitems
