// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QAbstractButton;

// "Contabilità": the accounting sub-menu, hub of the money screens and of the clean-up.
class AccountingHub : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormSelect");
    static inline const QString kDelete = QStringLiteral("&Cancella dati");
    static inline const QString kQuit = QStringLiteral("C&hiudi");
    static inline const QString kHealthExpenses = QStringLiteral("&Spese sanitarie 730");
    explicit AccountingHub(App& app);

    void activated() override;

    void newCashRow();       // "&Inserimento dati"
    void patientsAccounts(); // "&Contabilità pazienti"
    void generalAccounts();  // "Contabilità &generale"
    void inflow();           // "&Afflussi"
    void callerLookup();     // "&Telefono"
    void recallList();       // "&Richiami"
    // "&Spese sanitarie 730": the file of the last year's (or month's) invoices for the Sistema
    // Tessera Sanitaria, written into the program folder's Spese730 after listing what cannot go.
    void healthExpenses();
    // "&Esporta per il commercialista": the period's figures as spreadsheet files.
    void accountantExports();
    void deleteOrQuit(); // "&Cancella dati" or "C&hiudi"
    void goToMenu();     // "&Menu"

protected:
    void closeBoxClicked() override;

private:
    // Hides the sub-menu and shows another screen.
    void moveTo(Screen& target);

    QAbstractButton* m_delete = nullptr;
};
