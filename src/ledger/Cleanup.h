// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QPlainTextEdit;

// "ATTENZIONE!!!!": the clean-up window. Either erasure first writes the other screens' pending
// edits and makes a backup copy of the database; both end the program.
class Cleanup : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormDel");
    static inline const QString kIrregular =
        QStringLiteral("CANCELLA SOLO LE SCHEDE CON IRREGOLARITA' FISCALI");
    static inline const QString kEverything = QStringLiteral("CANCELLA TUTTI I DATI MEMORIZZATI");
    explicit Cleanup(App& app);

    void removeIrregularCards();
    void eraseEverything();
    void cancel(); // "&Annulla"

private:
    enum class Erasure { IrregularCards, Everything };
    // The question, the pending edits, the backup copy and the erasure; false when nothing was
    // erased.
    bool erase(Erasure kind);

    QPlainTextEdit* m_text;
};
