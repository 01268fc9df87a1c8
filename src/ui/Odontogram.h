// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/DrawnItems.h"
#include "ui/OdontogramPainter.h"

#include <QWidget>
#include <array>
#include <functional>

// The drawn mouth as a control. Each tooth is coloured by its slot's newest entry (the slots'
// own rule); a click or Enter activates a tooth, the arrows move between teeth, and each tooth is
// on the accessibility bus as a button named "Dente 16: Fatto: Otturazione", which is also its
// tooltip. The drawing fills the control at any size and screen scaling.
class Odontogram : public QWidget, public DrawnItems {
    Q_OBJECT
public:
    explicit Odontogram(QWidget* parent = nullptr);

    // Each tooth's slot text as the chart's box shows it.
    void setSlots(const std::function<QString(const QString& fdi)>& plainTextOf);
    teeth::Status status(const QString& fdi) const;
    // "Dente 16: Fatto: Otturazione", or "Dente 16" while the slot is empty.
    QString toothName(int index) const;

    // The tooth marked and written large in the middle; an empty or unknown number marks none.
    void choose(const QString& fdi);
    QString chosen() const;

    // The keyboard's tooth (an index in odontogram::places()), framed while the control has
    // the focus; -1 for none.
    int currentTooth() const { return m_current; }
    void setCurrentTooth(int index);
    // Where a tooth lies in the control, for pointing at it.
    QRect toothRect(const QString& fdi) const;
    // The picture as painted, without the keyboard's frame: for paper.
    odontogram::Picture picture() const;
    // A tooth activated: by a click, Enter, or an assistive tool pressing it.
    void activate(int index);

    QSize sizeHint() const override;

    int drawnItemCount() const override { return odontogram::kTeeth; }
    QString drawnItemName(int index) const override { return toothName(index); }
    QRect drawnItemRect(int index) const override;
    int drawnItemAt(const QPoint& local) const override;
    int focusedDrawnItem() const override { return m_current; }
    bool drawnItemSelected(int index) const override;
    void pressDrawnItem(int index) override { activate(index); }

signals:
    void toothActivated(const QString& fdi);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void announceFocus();

    odontogram::Picture m_picture;
    std::array<QString, odontogram::kTeeth> m_entries;
    int m_chosen = -1;
    int m_current = -1;
};
