// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/MoneyFigures.h"
#include "ui/Screen.h"

class QGroupBox;
class QLabel;
class QTableView;
class Recordset;
class RecordsetTableModel;

// "Contabilità generale": every ledger row of the period chosen on AccountsPeriodPicker, with the
// period's ten totals. Only reads; rows are written in the cash entry.
class GeneralAccounts : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormContab");
    explicit GeneralAccounts(App& app);

    void load() override;
    void activated() override;
    void closing() override;

    // A double-click on a grid line opens that line's row in the cash entry.
    void openLine(const QModelIndex& index);
    void goToMenu();   // "&Menu"
    void goToQuery();  // "&Query"
    void newCashRow(); // "&Inserimento dati"

    QTableView* grid() const { return m_grid; }
    RecordsetTableModel* model() const { return m_model; }
    // The value shown under a total's caption ("Incassato", "Da fatturare", ...).
    QString total(const QString& caption) const;
    QString rowCountText() const;

protected:
    void closeBoxClicked() override;

private:
    Recordset* m_rows;
    RecordsetTableModel* m_model;
    QTableView* m_grid;
    QGroupBox* m_frame;
    QHash<QString, QLabel*> m_totals;
    QLabel* m_count;
    moneyfigures::UnreadableNotice m_unreadable;
};
