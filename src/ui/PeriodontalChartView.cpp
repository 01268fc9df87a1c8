// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PeriodontalChartView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using perio::probingPath;
using perio::SiteRef;

PeriodontalChartView::PeriodontalChartView(QWidget* parent)
    : QWidget(parent) {
    // The accessibility factory is installed before the widget can be asked for its drawn items.
    drawnitems::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void PeriodontalChartView::setExam(const std::optional<perio::Exam>& exam) {
    m_hasExam = exam.has_value();
    // Without an exam an empty one is held, so exam() and the drawing still have something to
    // read.
    m_picture.exam = exam.value_or(perio::Exam{});
    m_picture.worsened.clear();
    m_lastTyped = -1;
    m_prefix = QChar();
    // step(-1, 1) finds the first site of the path on a tooth present, or 0 when none is.
    m_cursor = step(-1, 1);
    update();
    emit cursorMoved();
}

void PeriodontalChartView::setTooth(int tooth, const perio::ToothValues& values) {
    m_picture.exam.teeth[tooth] = values;
    for (int i = 0; i < int(probingPath().size()); ++i)
        if (probingPath()[i].tooth == tooth)
            drawnitems::announceNameChanged(this, i);
    update();
}

void PeriodontalChartView::setWorsened(const QList<SiteRef>& sites) {
    m_picture.worsened = sites;
    update();
}

void PeriodontalChartView::setCursor(int pathIndex) {
    // Out-of-range indices are ignored, pending prefix included.
    if (pathIndex < 0 || pathIndex >= int(probingPath().size()))
        return;
    // A pending "+" or "-" is dropped even when the cursor stays, so clicking the current site
    // cancels it.
    m_prefix = QChar();
    if (pathIndex == m_cursor)
        return;
    m_cursor = pathIndex;
    update();
    drawnitems::announceFocus(this, m_cursor);
    emit cursorMoved();
}

void PeriodontalChartView::setPass(Pass pass) {
    if (pass == m_pass)
        return;
    m_pass = pass;
    m_prefix = QChar();
    emit passChanged();
}

periodontal::Picture PeriodontalChartView::picture() const {
    // A copy; without an exam it carries an empty one, whatever m_picture holds.
    periodontal::Picture shown = m_picture;
    if (!m_hasExam)
        shown.exam = perio::Exam{};
    return shown;
}

int PeriodontalChartView::drawnItemCount() const {
    return m_hasExam ? int(probingPath().size()) : 0;
}

QString PeriodontalChartView::drawnItemName(int index) const {
    if (index < 0 || index >= drawnItemCount())
        return QString();
    return periodontal::siteText(m_picture.exam, probingPath()[index]);
}

QRect PeriodontalChartView::drawnItemRect(int index) const {
    if (index < 0 || index >= drawnItemCount())
        return QRect();
    // The same toArea of the widget's rectangle as painting uses, so the accessible rectangle
    // matches what is drawn.
    return periodontal::toArea(rect())
        .mapRect(periodontal::siteBox(probingPath()[index]))
        .toAlignedRect();
}

int PeriodontalChartView::drawnItemAt(const QPoint& local) const {
    if (!m_hasExam)
        return -1;
    const std::optional<SiteRef> site = periodontal::siteAt(rect(), local);
    return site ? int(probingPath().indexOf(*site)) : -1;
}

int PeriodontalChartView::focusedDrawnItem() const {
    return m_hasExam ? m_cursor : -1;
}

QSize PeriodontalChartView::sizeHint() const {
    const QRectF extent = periodontal::bounds();
    // 960 wide, the height following the drawing's proportions.
    return QSize(960, int(960 * extent.height() / extent.width()));
}

bool PeriodontalChartView::event(QEvent* event) {
    // A tooltip event handled by drawnitems stops here; anything else goes to QWidget.
    return drawnitems::showToolTip(this, event) || QWidget::event(event);
}

void PeriodontalChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_hasExam) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("Nessun esame parodontale: «Nuovo esame» ne inizia uno "
                                        "con la data di oggi."));
        return;
    }
    periodontal::Picture shown = m_picture;
    // The cursor is set on a copy, so m_picture itself never holds it.
    shown.cursor = probingPath()[m_cursor];
    periodontal::paint(painter, rect(), shown);
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1));
        // Shrunk by one pixel so the right and bottom lines fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PeriodontalChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const int index = drawnItemAt(event->position().toPoint());
    if (index >= 0)
        setCursor(index);
}

void PeriodontalChartView::keyPressEvent(QKeyEvent* event) {
    // Keys with Ctrl, Alt or Meta pass on untouched, so shortcuts elsewhere still work.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QWidget::keyPressEvent(event);
    // Tab leaves the chart as everywhere else.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return QWidget::keyPressEvent(event);
    if (!m_hasExam) {
        refuse(QStringLiteral("Nessun esame aperto: «Nuovo esame» ne inizia uno."));
        return;
    }
    if (!handleKey(event))
        refuse(QStringLiteral("Tasto non valido. Cifre: valore del sito; + e una cifra: da 10 a "
                              "15; S o spazio: sanguinamento; P: placca; U: suppurazione; M: "
                              "margine/profondità; frecce e Backspace: spostarsi."));
}

bool PeriodontalChartView::handleKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Backspace:
        // Moving back forgets the site just typed, so a mark then goes to the cursor's site.
        setCursor(step(m_cursor, -1));
        m_lastTyped = -1;
        return true;
    case Qt::Key_Right:
        setCursor(step(m_cursor, 1));
        m_lastTyped = -1;
        return true;
    case Qt::Key_Home:
        // Home and End search from beyond each end, so they land on the first or last site on a
        // tooth present.
        setCursor(step(-1, 1));
        return true;
    case Qt::Key_End:
        setCursor(step(int(probingPath().size()), -1));
        return true;
    case Qt::Key_Delete:
        clearSite();
        return true;
    default:
        break;
    }
    const QString text = event->text().toUpper();
    // Keys without exactly one character of text, such as function keys, are refused.
    if (text.size() != 1)
        return false;
    const QChar key = text.at(0);
    if (key.isDigit()) {
        typeDigit(key.digitValue());
        return true;
    }
    // "-" is a prefix only in the margin pass; in the depth pass it is refused.
    if (key == u'+' || (key == u'-' && m_pass == Pass::Margin)) {
        m_prefix = key;
        return true;
    }
    if (key == u'S' || key == u' ') {
        mark(&perio::SiteValues::bleeding);
        return true;
    }
    if (key == u'P') {
        mark(&perio::SiteValues::plaque);
        return true;
    }
    if (key == u'U') {
        mark(&perio::SiteValues::suppuration);
        return true;
    }
    if (key == u'M') {
        setPass(m_pass == Pass::Depth ? Pass::Margin : Pass::Depth);
        return true;
    }
    return false;
}

void PeriodontalChartView::typeDigit(int digit) {
    const SiteRef site = cursorSite();
    const QChar prefix = m_prefix;
    // A prefix serves a single digit and is consumed even when the digit is refused.
    m_prefix = QChar();
    if (m_picture.exam.teeth[site.tooth].missing)
        return refuse(
            QStringLiteral("Dente %1: è segnato come assente.").arg(perio::teeth()[site.tooth]));
    // "+" then 3 gives 13, "-" then 4 gives -4, a bare 7 gives 7.
    const int value = prefix == u'+' ? 10 + digit : prefix == u'-' ? -digit : digit;
    const QString problem = m_pass == Pass::Depth
                                ? perio::checkDepth(site.tooth, site.site, value)
                                : perio::checkMargin(site.tooth, site.site, value);
    if (!problem.isEmpty())
        return refuse(problem);
    // The change is only emitted: the view's exam changes when setTooth brings the tooth back.
    perio::ToothValues typed = m_picture.exam.teeth[site.tooth];
    if (m_pass == Pass::Depth)
        typed.sites[site.site].depth = value;
    else
        typed.sites[site.site].margin = value;
    // Recorded before the cursor moves on, so S, P and U then mark this site and not the next.
    m_lastTyped = m_cursor;
    const int next = step(m_cursor, 1);
    emit toothTyped(site.tooth, typed);
    setCursor(next);
}

void PeriodontalChartView::mark(bool perio::SiteValues::*flag) {
    // The site just typed; before anything is typed, the cursor's.
    const SiteRef site = probingPath()[m_lastTyped >= 0 ? m_lastTyped : m_cursor];
    perio::ToothValues typed = m_picture.exam.teeth[site.tooth];
    bool& on = typed.sites[site.site].*flag;
    // Each key toggles its flag, so pressing it twice takes the mark off again.
    on = !on;
    emit toothTyped(site.tooth, typed);
}

void PeriodontalChartView::clearSite() {
    const SiteRef site = cursorSite();
    perio::ToothValues typed = m_picture.exam.teeth[site.tooth];
    // Only the current pass's value is emptied; the other value and the flags stay.
    if (m_pass == Pass::Depth)
        typed.sites[site.site].depth.reset();
    else
        typed.sites[site.site].margin.reset();
    emit toothTyped(site.tooth, typed);
}

int PeriodontalChartView::step(int from, int direction) const {
    const int size = int(probingPath().size());
    // The first site in `direction` on a tooth not marked missing.
    for (int i = from + direction; i >= 0 && i < size; i += direction)
        if (!m_picture.exam.teeth[probingPath()[i].tooth].missing)
            return i;
    // With no such site the cursor stays put, clamped into the path: from -1 it gives 0, from the
    // path's size its last index.
    return std::clamp(from, 0, size - 1);
}

void PeriodontalChartView::refuse(const QString& message) {
    // A beep and the message; the refused signal carries the reason for whatever shows it.
    QApplication::beep();
    emit refused(message);
}

void PeriodontalChartView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // Announces the cursor's site, or -1 without an exam.
    drawnitems::announceFocus(this, focusedDrawnItem());
}

void PeriodontalChartView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Repainted so the focus frame goes away.
    update();
}
