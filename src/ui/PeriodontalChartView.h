// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/DrawnItems.h"
#include "ui/PeriodontalDrawing.h"

#include <QWidget>

// The periodontal chart as a control, typed at the chair by keyboard alone. The cursor walks the
// probing path (perio::probingPath), skipping missing teeth: a digit enters the depth (or, in the
// margin pass, the margin) of the cursor's site and moves on; "+" before a digit gives 10 to 15,
// "-" a swelling in the margin pass. S (or the space bar), P and U mark bleeding, plaque and
// suppuration on the site just typed; the left arrow and Backspace go back a site to correct it,
// the right arrow forward, Home and End to the ends of the path, Delete empties the site; M
// switches between the depth and the margin pass. Anything else is refused (a short sound and a
// message). Each site is a child on the accessibility bus named by its values.
class PeriodontalChartView : public QWidget, public DrawnItems {
    Q_OBJECT
public:
    enum class Pass { Depth, Margin };

    explicit PeriodontalChartView(QWidget* parent = nullptr);

    // No exam: nothing is drawn but a hint, and every key is refused.
    void setExam(const std::optional<perio::Exam>& exam);
    bool hasExam() const { return m_hasExam; }
    const perio::Exam& exam() const { return m_picture.exam; }
    // A tooth as the store holds it after a write.
    void setTooth(int tooth, const perio::ToothValues& values);
    void setWorsened(const QList<perio::SiteRef>& sites);

    // The cursor as an index in the probing path.
    int cursor() const { return m_cursor; }
    perio::SiteRef cursorSite() const { return perio::probingPath()[m_cursor]; }
    void setCursor(int pathIndex);
    Pass pass() const { return m_pass; }
    void setPass(Pass pass);
    periodontal::Picture picture() const;

    int drawnItemCount() const override;
    QString drawnItemName(int index) const override;
    QRect drawnItemRect(int index) const override;
    int drawnItemAt(const QPoint& local) const override;
    int focusedDrawnItem() const override;
    QAccessible::Role drawnItemRole() const override { return QAccessible::Cell; }
    void pressDrawnItem(int index) override { setCursor(index); }

    QSize sizeHint() const override;

signals:
    // A value was typed on a tooth: `typed` is the tooth as shown with the change.
    void toothTyped(int tooth, const perio::ToothValues& typed);
    // A key was refused, with the reason.
    void refused(const QString& message);
    void cursorMoved();
    void passChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void typeDigit(int digit);
    void mark(bool perio::SiteValues::*flag);
    void clearSite();
    // The next (or previous) site of the path on a tooth present, or `from` at the path's end.
    int step(int from, int direction) const;
    void refuse(const QString& message);

    periodontal::Picture m_picture;
    bool m_hasExam = false;
    int m_cursor = 0;
    int m_lastTyped = -1;
    QChar m_prefix;
    Pass m_pass = Pass::Depth;
};
