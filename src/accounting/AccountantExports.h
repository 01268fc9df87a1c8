// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/AccountantExport.h"
#include "ui/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;

// "Esporta per il commercialista", from the accounting sub-menu: the figures of a period (the
// register of issued invoices, the ledger's rows, the cash movements, the totals) or the cards,
// written as a spreadsheet file into the program folder's "Commercialista"; the invoice register
// also printed.
class AccountantExports : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormCommercialista");
    explicit AccountantExports(App& app);

    void activated() override;

    // "&Esporta": the file written, its path told; nothing written with a message when the
    // period is not two dates in order.
    void exportChosen();
    // "&Stampa registro": the invoice register of the period through the print dialog.
    void printRegister();
    // "&Esci": back to the accounting sub-menu.
    void leave();

    void choose(accountantexport::Kind kind);
    void setPeriod(const QString& from, const QString& to);
    // The file the last export wrote, empty before the first.
    QString lastFile() const { return m_lastFile; }

protected:
    void closeBoxClicked() override;

private:
    // The period typed, or nothing after telling the user what is wrong with it.
    std::optional<std::pair<QDate, QDate>> period();

    QComboBox* m_kind;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLabel* m_outcome;
    QString m_lastFile;
};
