// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/MoneyFigures.h"
#include "ui/Screen.h"

class QGroupBox;
class QLabel;
class QTableView;
class Recordset;
class RecordsetTableModel;

// "Riepiloghi": the ledger rows of the period chosen on SummaryPeriodPicker, newest day first, with
// what was charged, collected and invoiced. Closed whenever it is left, so it loads afresh each
// time.
class Summaries : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormList");
    explicit Summaries(App& app);

    void load() override;
    void activated() override;
    void closing() override;

    void goToMenu(); // "&Menu"

    QTableView* grid() const { return m_grid; }
    RecordsetTableModel* model() const { return m_model; }
    // The value under a caption ("Totale maturato", ..., "Totale righe:").
    QString total(const QString& caption) const;

private:
    Recordset* m_rows;
    RecordsetTableModel* m_model;
    QTableView* m_grid;
    QGroupBox* m_frame;
    QHash<QString, QLabel*> m_totals;
    moneyfigures::UnreadableNotice m_unreadable;
};
