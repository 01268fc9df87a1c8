// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/EntryChecks.h"
#include "ui/Screen.h"

class Binder;
class QLineEdit;
class Recordset;

// "Inserimento dati": the cash entry. Records the practice's own money movements as ledger rows
// and edits any row opened from the general accounting. Leaving without "&Salva " discards.
class CashEntry : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmInsertBis");
    explicit CashEntry(App& app);

    void load() override;
    void activated() override;
    void closing() override;
    // A row being entered is stored only by "&Salva ".
    bool writePendingEdits() override { return true; }

    // A new row dated today, shown with the focus in "Riferimento:".
    void startNewRow();
    // The ledger row with this ID, shown; false (reported) when it cannot be read.
    bool openRow(qint64 id);

    void save();      // "&Salva "
    void deleteRow(); // "Cancella"
    void discard();   // "&Annulla"

    // The checks of a box losing the focus (the date) and of the pointer moving over the window
    // (the date, then the four amounts).
    void checkOnFocusLoss();
    void checkOnPointer();

    // Set when a row is saved here; the general accounting then lists the newest rows first.
    bool newestFirst() const { return m_newestFirst; }
    void clearNewestFirst() { m_newestFirst = false; }

    Recordset& records() const { return *m_row; }

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Closes the window and shows the accounting sub-menu.
    void leave();
    // The row's source: at most one row of Fatti (none for a new row).
    void openSource(qint64 id);
    // An amount box emptied on a stored row that holds an amount there; null when none.
    QLineEdit* emptiedAmount() const;

    Recordset* m_row;
    Binder* m_binder;
    EntryChecks m_checks;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_reference = nullptr;
    QList<QLineEdit*> m_amounts;
    QLineEdit* m_dayNumber = nullptr;
    bool m_newestFirst = false;
};
