// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/AgeLabels.h"
#include "ui/Screen.h"

#include <memory>

class Binder;
class QLabel;
class QTextEdit;
class Recordset;
class TabSet;

// "Cartella clinica": the clinical part of the patient in hand, a view of the patient record.
class ClinicalRecord : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmCartellaClinica");
    static inline const QString kFirstTab = QStringLiteral("Trattamento in corso");
    explicit ClinicalRecord(App& app);

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    void closing() override;

    Recordset& records() const { return *m_rows; }
    TabSet& tabs() const { return *m_tabs; }
    // The clinical notes ("Note").
    QTextEdit* notes() const { return m_notes; }

    // Menu commands; every one that leaves saves first and stays when the save fails.
    void backToCard();           // "&Scheda"
    void print();                // "Stam&pa"
    void openPeriodontalChart(); // "&Cartella parodontale"

protected:
    void closeBoxClicked() override;

private:
    void buildHeader();
    void buildMenus();
    void showAge();
    // Saves, then shows the target and hides this screen; false (the screen stays) on failure.
    bool leaveFor(Screen& target);

    Recordset* m_rows;
    Binder* m_binder;
    TabSet* m_tabs = nullptr;
    QTextEdit* m_notes = nullptr;
    std::unique_ptr<AgeLabels> m_age;
};
