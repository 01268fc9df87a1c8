// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class Binder;
class QTextEdit;
class Recordset;

// "Appunti": the free notes page of a card.
class CardNotes : public Screen {
    Q_OBJECT
public:
    // The screen's name, passed to Screen with the "Appunti" title.
    static inline const QString kName = QStringLiteral("FormImport");
    // The limit print() applies: characters past the first 10000 are not printed.
    static constexpr int kPrintedCharacters = 10000;
    explicit CardNotes(App& app);

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    void closing() override;

    Recordset& records() const { return *m_cards; }
    // Gives outside callers the text box bound to the "Appunti" column.
    QTextEdit* notes() const { return m_notes; }

    void backToCard(); // "&Scheda"
    void print();      // "&Stampa"
    void showHint();   // "&?"

protected:
    void closeBoxClicked() override;

private:
    Recordset* m_cards;
    Binder* m_binder;
    // Created in the constructor and owned by the central widget.
    QTextEdit* m_notes;
};
