// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Odontogram.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

using odontogram::kTeeth;
using odontogram::places;

namespace {

// One tooth on the accessibility bus: a button with the tooth's name.
class ToothInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ToothInterface(Odontogram* drawing, int index)
        : m_drawing(drawing)
        , m_index(index) {}

    bool isValid() const override { return m_drawing; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_drawing ? m_drawing->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_drawing);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!m_drawing || t != QAccessible::Name)
            return QString();
        return m_drawing->toothName(m_index);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_drawing)
            return QRect();
        const QRect local = m_drawing->toothRect(places()[m_index].fdi);
        return QRect(m_drawing->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_drawing)
            return s;
        s.focusable = true;
        s.invisible = !m_drawing->isVisible();
        s.focused = m_drawing->hasFocus() && m_drawing->currentTooth() == m_index;
        s.selected = places()[m_index].fdi == m_drawing->chosen();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (m_drawing && name == pressAction())
            m_drawing->activate(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<Odontogram> m_drawing;
    int m_index;
};

// The drawing on the accessibility bus, with a child for each tooth.
class OdontogramInterface : public QAccessibleWidget {
public:
    explicit OdontogramInterface(Odontogram* drawing)
        : QAccessibleWidget(drawing, QAccessible::Grouping) {}
    ~OdontogramInterface() override {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return kTeeth; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= kTeeth)
            return nullptr;
        auto it = m_children.constFind(index);
        if (it == m_children.cend())
            it = m_children.insert(index, QAccessible::registerAccessibleInterface(
                                              new ToothInterface(drawing(), index)));
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = drawing()->mapFromGlobal(QPoint(x, y));
        return child(odontogram::toothAt(drawing()->rect(), local));
    }
    QAccessibleInterface* focusChild() const override {
        return drawing()->hasFocus() ? child(drawing()->currentTooth()) : nullptr;
    }

private:
    Odontogram* drawing() const { return static_cast<Odontogram*>(widget()); }

    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    if (className == QLatin1String("Odontogram") && object && object->isWidgetType())
        return new OdontogramInterface(static_cast<Odontogram*>(object));
    return nullptr;
}

} // namespace

Odontogram::Odontogram(QWidget* parent)
    : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void Odontogram::setSlots(const std::function<QString(const QString& fdi)>& plainTextOf) {
    for (int i = 0; i < kTeeth; ++i) {
        const QString text = plainTextOf(places()[i].fdi);
        const QString entry = teeth::newestEntry(text);
        m_picture.status[i] = teeth::statusOf(text);
        if (entry == m_entries[i])
            continue;
        m_entries[i] = entry;
        if (QAccessible::isActive()) {
            QAccessibleEvent changed(this, QAccessible::NameChanged);
            changed.setChild(i);
            QAccessible::updateAccessibility(&changed);
        }
    }
    update();
}

teeth::Status Odontogram::status(const QString& fdi) const {
    const int index = odontogram::indexOf(fdi);
    return index >= 0 ? m_picture.status[index] : teeth::Status::None;
}

QString Odontogram::toothName(int index) const {
    if (index < 0 || index >= kTeeth)
        return QString();
    const QString name = QStringLiteral("Dente ") + places()[index].fdi;
    return m_entries[index].isEmpty() ? name : name + QStringLiteral(": ") + m_entries[index];
}

void Odontogram::choose(const QString& fdi) {
    const int index = odontogram::indexOf(fdi);
    if (index == m_chosen)
        return;
    if (m_chosen >= 0)
        m_picture.marked[m_chosen] = false;
    m_chosen = index;
    m_picture.middleText.clear();
    if (index >= 0) {
        m_picture.marked[index] = true;
        m_picture.middleText = fdi;
        setCurrentTooth(index);
    }
    update();
}

QString Odontogram::chosen() const {
    return m_chosen >= 0 ? places()[m_chosen].fdi : QString();
}

void Odontogram::setCurrentTooth(int index) {
    if (index < 0 || index >= kTeeth || index == m_current)
        return;
    m_current = index;
    update();
    announceFocus();
}

void Odontogram::announceFocus() {
    if (!hasFocus() || m_current < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_current);
    QAccessible::updateAccessibility(&focus);
}

QRect Odontogram::toothRect(const QString& fdi) const {
    const int index = odontogram::indexOf(fdi);
    if (index < 0)
        return QRect();
    return odontogram::toArea(rect())
        .mapRect(odontogram::outline(index).boundingRect())
        .toAlignedRect();
}

odontogram::Picture Odontogram::picture() const {
    return m_picture;
}

void Odontogram::activate(int index) {
    if (index < 0 || index >= kTeeth)
        return;
    setCurrentTooth(index);
    emit toothActivated(places()[index].fdi);
}

QSize Odontogram::sizeHint() const {
    const QRectF extent = odontogram::bounds();
    return QSize(480, int(480 * extent.height() / extent.width()));
}

bool Odontogram::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = odontogram::toothAt(rect(), help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), toothName(index), this,
                               toothRect(places()[index].fdi));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void Odontogram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    odontogram::Picture shown = m_picture;
    shown.focused = hasFocus() ? m_current : -1;
    odontogram::paint(painter, rect(), shown);
}

void Odontogram::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    activate(odontogram::toothAt(rect(), event->position()));
}

void Odontogram::keyPressEvent(QKeyEvent* event) {
    using odontogram::Direction;
    const int from = m_current >= 0 ? m_current : odontogram::indexOf(QStringLiteral("11"));
    switch (event->key()) {
    case Qt::Key_Left:
        return setCurrentTooth(odontogram::neighbour(from, Direction::Left));
    case Qt::Key_Right:
        return setCurrentTooth(odontogram::neighbour(from, Direction::Right));
    case Qt::Key_Up:
        return setCurrentTooth(odontogram::neighbour(from, Direction::Up));
    case Qt::Key_Down:
        return setCurrentTooth(odontogram::neighbour(from, Direction::Down));
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return activate(from);
    default:
        QWidget::keyPressEvent(event);
    }
}

void Odontogram::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_current < 0)
        m_current = m_chosen >= 0 ? m_chosen : odontogram::indexOf(QStringLiteral("11"));
    update();
    announceFocus();
}

void Odontogram::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
