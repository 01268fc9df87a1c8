// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Odontogram.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using odontogram::kTeeth;
using odontogram::places;

// The accessibility factory is installed before the teeth are announced. Strong focus lets both
// Tab and a click give the arrow keys to the control. With opaque painting off, the toolkit paints
// the background beneath the drawing.
Odontogram::Odontogram(QWidget* parent)
    : QWidget(parent) {
    drawnitems::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Every tooth's status is refreshed, but a name change is announced only for the teeth whose
// newest entry changed, and the control repaints once at the end.
void Odontogram::setSlots(const std::function<QString(const QString& fdi)>& plainTextOf) {
    for (int i = 0; i < kTeeth; ++i) {
        const QString text = plainTextOf(places()[i].fdi);
        const QString entry = teeth::newestEntry(text);
        m_picture.status[i] = teeth::statusOf(text);
        if (entry == m_entries[i])
            continue;
        m_entries[i] = entry;
        drawnitems::announceNameChanged(this, i);
    }
    update();
}

// An unknown number reads as no status.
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

// Choosing the tooth already chosen, or none again, does nothing. The old mark and the middle text
// are cleared first, so an unknown number leaves nothing marked; a known one also becomes the
// keyboard's tooth.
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

// Out-of-range and unchanged indexes are ignored, so an arrow at the end of a row, where neighbour
// returns the same tooth, changes nothing.
void Odontogram::setCurrentTooth(int index) {
    if (index < 0 || index >= kTeeth || index == m_current)
        return;
    m_current = index;
    update();
    announceFocus();
}

void Odontogram::announceFocus() {
    drawnitems::announceFocus(this, m_current);
}

QRect Odontogram::drawnItemRect(int index) const {
    return toothRect(places()[index].fdi);
}

int Odontogram::drawnItemAt(const QPoint& local) const {
    return odontogram::toothAt(rect(), local);
}

bool Odontogram::drawnItemSelected(int index) const {
    return places()[index].fdi == chosen();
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

// When the tooltip helper takes the event, the base class does not see it.
bool Odontogram::event(QEvent* event) {
    return drawnitems::showToolTip(this, event) || QWidget::event(event);
}

void Odontogram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The focus frame is set on a copy, so m_picture, which picture() hands out for paper, never
    // carries it.
    odontogram::Picture shown = m_picture;
    shown.focused = hasFocus() ? m_current : -1;
    odontogram::paint(painter, rect(), shown);
}

void Odontogram::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A click outside every tooth gives -1, which activate ignores.
    activate(odontogram::toothAt(rect(), event->position()));
}

void Odontogram::keyPressEvent(QKeyEvent* event) {
    using odontogram::Direction;
    // Before any tooth is current, the keys start from tooth 11; Enter or Space then activates 11.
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
    // The first focus starts on the chosen tooth, or on 11 when none is chosen.
    if (m_current < 0)
        m_current = m_chosen >= 0 ? m_chosen : odontogram::indexOf(QStringLiteral("11"));
    update();
    announceFocus();
}

void Odontogram::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Repaints to take away the focus frame.
    update();
}
