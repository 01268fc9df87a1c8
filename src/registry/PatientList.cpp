// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/PatientList.h"

#include "app/App.h"
#include "common/ItalianFormats.h"
#include "registry/PatientSearch.h"
#include "store/Recordset.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Logo.h"
#include "ui/RecordsetTableModel.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableView>

// The recordset reads IDFirst, but its database is set only in load, so the grid stays empty until
// then.
PatientList::PatientList(App& app)
    : Screen(app, kName, QStringLiteral("Elenco"))
    , m_source(new Recordset(this))
    , m_model(new RecordsetTableModel(*m_source, this)) {
    resize(twips::toPixels(11985 - 90), twips::toPixels(8310 - 435));
    twips::centreOnScreen(this);
    m_source->setRecordSource(QStringLiteral("IDFirst"));

    m_grid = new QTableView(centralWidget());
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Elenco dei pazienti"));
    m_grid->setToolTip(
        QStringLiteral("Fare doppio click nella cella ID per visualizzare la scheda relativa."));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    // This is only the first layout. resizeEvent recomputes the grid and the side panel on every
    // resize.
    twips::place(m_grid, 0, 0, 8895, 8040 - 435 - 300);
    connect(m_grid, &QTableView::doubleClicked, this, &PatientList::openCell);

    // The count, the buttons and the picture stay at the grid's right as the window is resized.
    m_side = new QWidget(centralWidget());
    twips::place(m_side, 9120, 0, 2400, 4200);
    auto* countLabel = new QLabel(QStringLiteral("Schede complessive:"), m_side);
    twips::place(countLabel, 0, 240, 2200, 300);
    m_count = new QLabel(m_side);
    m_count->setObjectName(QStringLiteral("lblTotale"));
    m_count->setAccessibleName(QStringLiteral("Schede complessive"));
    twips::place(m_count, 0, 600, 2200, 300);

    const QFont font = layoutFont(QStringLiteral("MS Sans Serif"), 12, true);
    // Both buttons get the same bold font and green text. The connects below find them again by
    // their captions.
    for (const auto& [caption, top] : {std::pair{"Cerca", 1200}, std::pair{"Menu", 1920}}) {
        QAbstractButton* b = addButton(QString::fromLatin1(caption), 0, top, 2200, 600, m_side);
        b->setFont(font);
        b->setStyleSheet(QStringLiteral("QPushButton { color: green; }"));
    }
    connect(findChild<QAbstractButton*>(QStringLiteral("Cerca")), &QAbstractButton::clicked, this,
            &PatientList::goToSearch);
    connect(findChild<QAbstractButton*>(QStringLiteral("Menu")), &QAbstractButton::clicked, this,
            &PatientList::goToMenu);

    m_picture = new QLabel(m_side);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    m_picture->setPixmap(logoPixmap(twips::toPixels(1215), twips::toPixels(1215)));
    // Clicks on the picture are handled in eventFilter, where they recolour the grid.
    m_picture->installEventFilter(this);
    twips::place(m_picture, 480, 2880, 1215, 1215);

    QMenu* sortMenu = menuBar()->addMenu(QStringLiteral("&Ordina"));
    sortMenu->setObjectName(QStringLiteral("&Ordina"));
    QAction* up = sortMenu->addAction(QStringLiteral("&Crescente"));
    connect(up, &QAction::triggered, this, [this] { sort(Qt::AscendingOrder); });
    QAction* down = sortMenu->addAction(QStringLiteral("&Decrescente"));
    connect(down, &QAction::triggered, this, [this] { sort(Qt::DescendingOrder); });
    QAction* print = menuBar()->addAction(QStringLiteral("&Stampa"));
    connect(print, &QAction::triggered, this, [this] { printWindow(); });
}

// The database is set, then the data is read. Widths are given in twips for at most five columns
// and are capped by the model's column count, so a query with fewer columns is handled. Column 4
// is aligned left.
void PatientList::load() {
    m_source->setDatabaseName(app().databasePath());
    reopen();
    const int widths[] = {1000, 2100, 2100, 1200, 1200};
    for (int c = 0; c < 5 && c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, twips::toPixels(widths[c]));
    m_model->setAlignment(4, Qt::AlignLeft | Qt::AlignVCenter);
}

// A refresh error is reported, but the model is still reloaded and the total is recounted from
// whatever rows the model holds.
void PatientList::reopen() {
    try {
        m_source->refresh();
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    m_model->reload();
    m_count->setText(QString::number(m_model->rowCount()));
}

void PatientList::activated() {
    // The list is re-read each time the screen comes forward, so cards added or deleted elsewhere
    // show up.
    reopen();
}

void PatientList::closing() {
    m_source->close();
}

// The sort keys are the distinct columns of the selection, in index order. For example, cells
// selected in columns 3, 1 and 3 give [1, 3]. With no selection the current cell's column is used.
// With neither, an empty list is passed on.
void PatientList::sort(Qt::SortOrder order) {
    QList<int> columns;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
        if (!columns.contains(index.column()))
            columns << index.column();
    if (columns.isEmpty() && m_grid->currentIndex().isValid())
        columns << m_grid->currentIndex().column();
    std::sort(columns.begin(), columns.end());
    m_model->sortBy(columns, order);
}

void PatientList::openCell(const QModelIndex& index) {
    const QString text = index.data().toString().trimmed();
    // Only whole numbers open a card. "12" opens card 12, while "12.5", "12,5" and names are
    // ignored.
    if (!fmt::isNumberText(text) || text.contains(u'.') || text.contains(u','))
        return;
    leaveForCard(text.toLongLong());
}

void PatientList::goToSearch() {
    leaveFor(ScreenId::PatientSearch);
}

void PatientList::goToMenu() {
    leaveFor(ScreenId::MainMenu);
}

void PatientList::paintGrid(bool cyan) {
    m_grid->setStyleSheet(cyan ? QStringLiteral("QTableView { background: #80ffff; }")
                               : QStringLiteral("QTableView { background: white; }"));
}

void PatientList::closeBoxClicked() {
    leaveFor(ScreenId::MainMenu);
}

void PatientList::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    // The grid takes the window's room, left of the buttons.
    const QRect client = centralWidget()->rect();
    // The grid keeps 3000 twips on its right for the side panel but is never narrower than 200 px.
    // The panel sits 225 twips past the grid's edge.
    const int gridWidth = std::max(200, client.width() - twips::toPixels(3000));
    m_grid->setGeometry(0, 0, gridWidth, client.height());
    m_side->move(gridWidth + twips::toPixels(225), 0);
}

bool PatientList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture) {
        // A double-click paints the grid cyan and a single press restores white. Both events are
        // consumed. A double-click comes after its own press, so the grid passes through white
        // first.
        if (event->type() == QEvent::MouseButtonDblClick) {
            paintGrid(true);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            paintGrid(false);
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}
