// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class Binder;
class QAction;
class Recordset;

// The main menu: the hub every screen returns to, with the practice's notes panel.
class MainMenu : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmInizio");
    explicit MainMenu(App& app);

    void load() override;
    void activated() override;
    void deactivated() override;
    void closing() override;

    // "Chiudi": hide the menu, then end the program.
    void quit();
    // "Nuovo Paziente".
    void newPatient();
    void showSearch();    // "Cerca Paziente", F1
    void showList();      // "Elenco Pazienti"
    void showAgenda();    // "Agenda"
    void showPriceList(); // "&Tariffario"
    void showAccounts();  // "Query"
    void showCleanUp();   // "&Cancella"
    void showRegisters();
    void showSettings();
    void showHelp();
    void showAbout();
    void changeDatabaseLocation();
    // "Cambia password...": the user logged in sets a new password after typing the current one.
    void changeOwnPassword();

protected:
    void closeBoxClicked() override;

private:
    void buildMenus();
    // Reminds the first card, in storage order, whose recall date has come.
    void remindRecall();

    Recordset* m_setup;
    Binder* m_binder;
    QAction* m_deleteMenu = nullptr;
};
