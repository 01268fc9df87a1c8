// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TabSet.h"

#include "ui/Twips.h"

#include <QButtonGroup>
#include <QFrame>
#include <QToolButton>

namespace {

// Grey tabs with rounded top corners and no bottom border; the checked tab takes the window's
// background and a bold font.
const QString kTabStyle = QStringLiteral(
    "QToolButton { border: 1px solid #8c8c8c; border-bottom: none; border-top-left-radius: 3px;"
    " border-top-right-radius: 3px; background: #dcdcdc; padding: 1px 4px; }"
    "QToolButton:checked { background: palette(window); font-weight: bold; }");

} // namespace

TabSet::TabSet(int width, int height, int tabsPerRow, QWidget* parent)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
    , m_tabsPerRow(tabsPerRow)
    , m_group(new QButtonGroup(this)) {
    // The widget's size is converted to pixels, while m_width and m_height stay in twips for
    // placeTabs and addPage.
    resize(twips::toPixels(width), twips::toPixels(height));
    // Exclusive, so checking one tab unchecks the tab that was checked before.
    m_group->setExclusive(true);
}

int TabSet::rowsHeight() const {
    // Rounds up: 7 tabs at 3 to a row give (7 + 2) / 3 = 3 rows, 1080 twips; no tabs give 0.
    const int rows = (int(m_tabs.size()) + m_tabsPerRow - 1) / m_tabsPerRow;
    return rows * kRowHeight;
}

QWidget* TabSet::addPage(const QString& caption) {
    auto* page = new QWidget(this);
    page->setObjectName(caption + QStringLiteral("_page"));
    // Each page starts at the set's corner and covers it whole, so its controls are placed in the
    // set's own coordinates.
    page->setGeometry(0, 0, twips::toPixels(m_width), twips::toPixels(m_height));
    // The page's body, under the tab rows; the page's controls lie over it.
    auto* body = new QFrame(page);
    body->setFrameShape(QFrame::StyledPanel);
    // Kept so that placeTabs can fit every body under the tab rows again when another tab adds a
    // row.
    m_bodies << body;

    auto* tab = new QToolButton(this);
    tab->setText(caption);
    tab->setObjectName(caption);
    tab->setAccessibleName(caption);
    tab->setCheckable(true);
    tab->setStyleSheet(kTabStyle);
    m_group->addButton(tab);
    // Reacts only when the tab becomes checked; setCurrent blocks this signal when it checks a tab
    // itself, so the two never call each other in a loop.
    connect(tab, &QToolButton::toggled, this, [this, caption](bool on) {
        if (on)
            setCurrent(caption);
    });
    m_tabs << tab;
    m_pages << page;
    // Placed after the new tab joins m_tabs, so the row count and the bodies' top include it.
    placeTabs();
    if (m_pages.size() == 1)
        setCurrent(caption);
    else
        page->hide();
    return page;
}

void TabSet::placeTabs() {
    const int rowsTop = rowsHeight();
    // Integer division: a width of 6000 with 4 tabs to a row gives tabs of 1500 twips.
    const int tabWidth = m_width / m_tabsPerRow;
    for (int i = 0; i < m_tabs.size(); ++i) {
        // Tab i goes to column i % m_tabsPerRow and row i / m_tabsPerRow: with 4 to a row, tab 5
        // lies in column 1 of row 1.
        twips::place(m_tabs[i], (i % m_tabsPerRow) * tabWidth, (i / m_tabsPerRow) * kRowHeight,
                     tabWidth, kRowHeight);
        // Pages added later are stacked over earlier tabs; raising keeps every tab above every
        // page.
        m_tabs[i]->raise();
    }
    for (QFrame* body : m_bodies)
        body->setGeometry(twips::rect(0, rowsTop, m_width, m_height - rowsTop));
}

QWidget* TabSet::page(const QString& caption) const {
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i]->text() == caption)
            return m_pages[i];
    return nullptr;
}

QStringList TabSet::captions() const {
    QStringList list;
    for (const QAbstractButton* tab : m_tabs)
        list << tab->text();
    return list;
}

void TabSet::setCurrent(const QString& caption) {
    for (int i = 0; i < m_tabs.size(); ++i) {
        // Shows only the page whose tab has this caption; with an unknown caption every page is
        // hidden.
        const bool on = m_tabs[i]->text() == caption;
        m_pages[i]->setVisible(on);
        if (on) {
            const QSignalBlocker quiet(m_tabs[i]);
            m_tabs[i]->setChecked(true);
        }
    }
    for (QAbstractButton* tab : m_tabs)
        tab->raise();
    // Emitted on every call, even when the caption was already current.
    emit currentChanged(caption);
}

QString TabSet::current() const {
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_pages[i]->isVisibleTo(const_cast<TabSet*>(this)))
            return m_tabs[i]->text();
    return {};
}

QWidget* TabSet::currentPage() const {
    const QString caption = current();
    return caption.isEmpty() ? nullptr : page(caption);
}
