// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

#include <QPointer>

class Binder;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class Recordset;

// "Ricettario": a prescription on the practice's letterhead, for the diary's patient or for a
// name typed for the occasion. The prescription itself is never stored.
class Prescriptions : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormRicett");
    static constexpr int kPrintedCharacters = 3000;
    static constexpr int kDateColumn = 75;
    static constexpr int kNameColumn = 50;
    explicit Prescriptions(App& app);

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    void activated() override;
    void closing() override;

    // The diary's "&Ricettario": hides the diary and shows the prescription for this patient,
    // all four menus shown.
    void openForPatient(Screen& diary, qint64 id);
    // The main menu's "&Ricettario": the names are typed for this prescription and never stored.
    void startNew() override;
    bool namesUnbound() const { return m_unbound; }

    Recordset& records() const { return *m_cards; }
    QTextEdit* prescription() const { return m_text; }
    // The first name and surname boxes in use.
    QLineEdit* firstNameBox() const;
    QLineEdit* surnameBox() const;

    void print();       // "&Stampa"
    void backToCard();  // "&Scheda"
    void backToDiary(); // "&Diario"
    void backToMenu();  // "&Menu"

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void useUnboundNames(bool unbound);
    bool leaveTo(Screen& target);

    Recordset* m_cards;
    Recordset* m_setup;
    Binder* m_cardBinder;
    Binder* m_setupBinder;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_surname = nullptr;
    QLineEdit* m_typedFirstName = nullptr;
    QLineEdit* m_typedSurname = nullptr;
    QTextEdit* m_text = nullptr;
    QList<QPlainTextEdit*> m_phrases;
    QList<QLineEdit*> m_header;
    QAction* m_card = nullptr;
    QAction* m_diary = nullptr;
    QAction* m_menu = nullptr;
    QPointer<Screen> m_diaryScreen;
    bool m_unbound = false;
};
