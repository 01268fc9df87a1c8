// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

class Dialogs;
class QLineEdit;
class QWidget;

// The checks the ledger's entry windows run on typed dates and amounts, with their messages. A
// failing box gets its message, is emptied (or keeps its text, when a save is refused) and takes
// the focus.
class EntryChecks {
public:
    static inline const QString kBadDate = QStringLiteral("Data errata!");
    static inline const QString kBadCharacters =
        QStringLiteral("I caratteri immessi non sono validi!");
    static inline const QString kComma =
        QStringLiteral("Prima dei decimali deve essere utilizzato il punto e non la virgola.");
    // A date or amount emptied, or given characters that are not valid, after it held a value.
    static inline const QString kCannotStore = QStringLiteral(
        "ATTENZIONE! Quando si modifica il contenuto di una caselle di input per valori  Data o "
        "Valuta  non è possibile assegnare come nuovo valore quello corrispondente ad una una "
        "casella vuota oppure utilizzare caratteri non validi. Utilizzare il pulsante 'Cancella' "
        "oppure controllare la validità dei caratteri inseriti.");

    // Empty, or a valid date.
    static bool dateAccepted(const QString& text);
    // Empty, or a number the store holds exactly: an optional sign, at most 14 whole digits and
    // four decimals. A comma passes here as the separator; its own check refuses it.
    static bool amountCharactersAccepted(const QString& text);
    static bool amountSeparatorAccepted(const QString& text);

    enum class OnFailure {
        Empty, // the checks on pointer movement and focus loss: every failing box is emptied
        Keep,  // a refused save: the first failing box keeps what was typed
    };

    EntryChecks(Dialogs& dialogs, QWidget* window);

    // False when the box failed; a required date fails when empty.
    bool checkDate(QLineEdit* box, OnFailure onFailure, bool required = false,
                   const QString& message = kBadDate);
    // The characters of every box in order, then the separator of every box in order.
    bool checkAmounts(const QList<QLineEdit*>& boxes, OnFailure onFailure);

    // Whether a check's message is open: checks started meanwhile (the pointer moving under the
    // message box) do nothing.
    bool busy() const { return m_busy; }

private:
    void fail(QLineEdit* box, const QString& message, OnFailure onFailure);

    Dialogs& m_dialogs;
    QWidget* m_window;
    bool m_busy = false;
};
