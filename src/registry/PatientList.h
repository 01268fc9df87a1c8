// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QLabel;
class QTableView;
class Recordset;
class RecordsetTableModel;

// "Elenco": every card from the saved query IDFirst in a grid that can be sorted, printed and
// used to open a card.
class PatientList : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmElenco");
    explicit PatientList(App& app);

    void load() override;
    void activated() override;
    void closing() override;

    void sort(Qt::SortOrder order); // "&Crescente" / "&Decrescente"
    // A double-click on a cell: a number opens the card with that ID.
    void openCell(const QModelIndex& index);
    void goToSearch();
    void goToMenu();
    void paintGrid(bool cyan);

    QTableView* grid() const { return m_grid; }
    RecordsetTableModel* model() const { return m_model; }

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reopen();

    Recordset* m_source;
    RecordsetTableModel* m_model;
    QTableView* m_grid;
    QLabel* m_count;
    QLabel* m_picture;
    QWidget* m_side;
};
