// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QFrame;

// A tab set whose tabs may lie on several rows (the toolkit's tab bar has one). Every page covers
// the whole set, tab rows included, so the positions of a page's controls count from the set's
// corner. A tab is a button named by its caption.
class TabSet : public QWidget {
    Q_OBJECT
public:
    // Sizes in twips; the tabs fill each row, `tabsPerRow` to a row.
    TabSet(int width, int height, int tabsPerRow, QWidget* parent = nullptr);

    // A new page and its tab, after the others.
    QWidget* addPage(const QString& caption);
    QWidget* page(const QString& caption) const;
    QStringList captions() const;
    void setCurrent(const QString& caption);
    QString current() const;
    QWidget* currentPage() const;
    // Height of the tab rows in twips.
    int rowsHeight() const;

    static constexpr int kRowHeight = 360;

signals:
    void currentChanged(const QString& caption);

private:
    void placeTabs();

    int m_width;
    int m_height;
    int m_tabsPerRow;
    QButtonGroup* m_group;
    QList<QAbstractButton*> m_tabs;
    QList<QWidget*> m_pages;
    QList<QFrame*> m_bodies;
};
