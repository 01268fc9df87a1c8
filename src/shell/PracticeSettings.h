// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class Binder;
class QCheckBox;
class QLabel;
class QLineEdit;
class Recordset;

// "Impostazioni generali": the practice's own data in the one Setup row, and the switches other
// screens read through its check boxes.
class PracticeSettings : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmInput");
    explicit PracticeSettings(App& app);

    void load() override;
    void activated() override;
    void closing() override;

    // The switches, as their check boxes show them. Setting one changes the check box; the value
    // is written with this window's row.
    bool annualRecall();
    bool rememberPosition();
    void setRememberPosition(bool on);
    bool deletionDisabled();

    // Writes the row now; a failure is reported and gives false.
    bool save();
    // The database this window edits.
    QString databaseName() const;

    // "Esci".
    void leave();

protected:
    void closeBoxClicked() override;

private:
    void buildMenus();
    // The letterhead's lines and the practice's codes and contacts.
    void buildPracticeFields(QWidget* client);
    // The health-expense export's certificate, device number and stamp-duty line.
    void buildHealthExpenseFields(QWidget* client);
    // The practice switches and the texts of the invoices and the end-of-cycle sheet.
    void buildSwitchesAndTexts(QWidget* client);
    // Opens the Setup row on the program's database when it is not open yet (the database may
    // have been created after this window was first read).
    bool ensureOpen();
    // "Sfoglia...": the certificate of the Sistema Tessera Sanitaria, chosen with a file dialog.
    void chooseCertificate();
    // Says whether the practice asks for users.
    void showAccess();
    // The second folder of the safety copies, and the date of the last good copy.
    void buildCopyFields(QWidget* client);
    void showLastGoodCopy();

    Recordset* m_setup;
    Binder* m_binder;
    QCheckBox* m_annualRecall;
    QCheckBox* m_remember;
    QCheckBox* m_disabled;
    QLineEdit* m_certificate;
    QLabel* m_access;
    QLabel* m_lastGoodCopy;
};
