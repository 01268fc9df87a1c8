// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/PriceListCategories.h"

#include "app/App.h"
#include "practice/ConsentForms.h"
#include "practice/PriceList.h"
#include "store/Database.h"
#include "store/StoreError.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Column 0 holds each price list description, read-only. Column 1 holds a combo box for each row,
// and refresh() fills both.
PriceListCategories::PriceListCategories(App& app)
    : Screen(app, kName, QStringLiteral("Categorie del tariffario")) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(centralWidget());
    auto* hint = new QLabel(QStringLiteral("La categoria di ogni voce del tariffario: quando se ne "
                                           "addebita una, l'inserimento dati avvisa se manca il "
                                           "consenso informato firmato per quella categoria."),
                            centralWidget());
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_grid = new QTableWidget(0, 2, centralWidget());
    m_grid->setObjectName(QStringLiteral("grdCategorie"));
    m_grid->setAccessibleName(QStringLiteral("Categorie del tariffario"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Voce"), QStringLiteral("Categoria")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
    auto* commands = new QHBoxLayout;
    layout->addLayout(commands);
    commands->addStretch();
    // Each button's object name is its caption, "&" included. Esci leaves through closeBoxClicked
    // without saving.
    for (const QString& caption : {QStringLiteral("&Salva"), QStringLiteral("&Esci")}) {
        auto* b = new QPushButton(caption, centralWidget());
        b->setObjectName(caption);
        commands->addWidget(b);
        if (caption == u"&Salva")
            connect(b, &QPushButton::clicked, this, &PriceListCategories::save);
        else
            connect(b, &QPushButton::clicked, this, &PriceListCategories::closeBoxClicked);
    }
    resize(820, 600);
}

// The grid is read again on every activation, so it follows changes made in the price list editor.
void PriceListCategories::activated() {
    refresh();
}

// Everything is read from the database before the grid is touched, so a StoreError leaves the
// previous rows on screen.
void PriceListCategories::refresh() {
    QStringList lines;
    consentforms::CategoryMap map;
    QStringList categories;
    try {
        Database& db = *Database::open(app().databasePath());
        // Only each entry's description is kept. removeDuplicates then folds entries that share a
        // description but differ in fee into one row.
        for (const QString& entry : pricelist::readStored(db))
            lines << pricelist::description(entry);
        map = consentforms::categoryMap(db);
        categories = consentforms::knownCategories(db);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    lines.removeDuplicates();
    m_grid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        auto* line = new QTableWidgetItem(lines[r]);
        line->setFlags(line->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(r, 0, line);
        auto* category = new QComboBox(m_grid);
        category->setEditable(true);
        // The empty first item lets a line have no category, and the box is editable so a new
        // category can be typed. A description missing from the map shows the empty text.
        category->addItem(QString());
        category->addItems(categories);
        category->setCurrentText(map.value(lines[r]));
        category->setAccessibleName(QStringLiteral("Categoria di ") + lines[r]);
        m_grid->setCellWidget(r, 1, category);
    }
}

// The map is keyed by each row's description and takes the trimmed category, empty ones included.
// Rows without a combo box are skipped. On failure the error is reported, false is returned, and
// the grid keeps what was typed.
bool PriceListCategories::save() {
    consentforms::CategoryMap map;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (auto* category = qobject_cast<QComboBox*>(m_grid->cellWidget(r, 1)))
            map.insert(m_grid->item(r, 0)->text(), category->currentText().trimmed());
    try {
        consentforms::setCategoryMap(*Database::open(app().databasePath()), map);
        return true;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
}

// Goes back to the practice settings without saving.
void PriceListCategories::closeBoxClicked() {
    leaveFor(ScreenId::PracticeSettings);
}
