// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/CardNotes.h"

#include "app/App.h"
#include "common/PrintSurface.h"
#include "practice/PatientInHand.h"
#include "registry/PatientCard.h"
#include "store/Recordset.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QMenuBar>
#include <QTextEdit>

// Fixed window of 11880 by 8070 twips holding one text box bound to the "Appunti" column, with a
// menu bar whose three items run backToCard, print and showHint.
CardNotes::CardNotes(App& app)
    : Screen(app, kName, QStringLiteral("Appunti"))
    , m_cards(&patientRecord().rows())
    , m_binder(bindToPatientRecord()) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    twips::fixWindowSize(this, 11880, 8070);
    m_notes = new QTextEdit(centralWidget());
    m_notes->setAccessibleName(QStringLiteral("Appunti"));
    // The box height is 7815 - 435 - 300 = 7080 twips, leaving room under it inside the fixed
    // window.
    twips::place(m_notes, 60, 60, 11535, 7815 - 435 - 300);
    m_binder->bind(m_notes, QStringLiteral("Appunti"));

    // Each menu item's object name is its caption, ampersand included, for example "&Stampa".
    auto item = [this](const QString& caption, void (CardNotes::*slot)()) {
        QAction* a = menuBar()->addAction(caption);
        a->setObjectName(caption);
        connect(a, &QAction::triggered, this, slot);
    };
    item(QStringLiteral("&Scheda"), &CardNotes::backToCard);
    item(QStringLiteral("&Stampa"), &CardNotes::print);
    item(QStringLiteral("&?"), &CardNotes::showHint);
}

void CardNotes::load() {
    openPatientRecord();
}

void CardNotes::closing() {
    // What was typed stays pending in the patient record, written with its row.
    m_binder->writeChanged();
}

// The card is reached only after the row is saved; a failed save keeps the notes page open.
void CardNotes::backToCard() {
    if (!saveRow(*m_cards))
        return;
    leaveFor(ScreenId::PatientCard);
}

// Only the first kPrintedCharacters (10000) characters are printed, all in a single printLine
// call. A longer note is cut there.
void CardNotes::print() {
    const QString text = m_notes->toPlainText().left(kPrintedCharacters);
    app().print(this, [&](PrintSurface& surface) { surface.printLine(text); });
}

void CardNotes::showHint() {
    app().dialogs().inform(this, QStringLiteral("Utilizzare Copia e Incolla per inserire in questa "
                                                "pagina appunti in formato testo da qualsiasi "
                                                "origine."));
}

// Unlike backToCard, this path calls no saveRow: it goes to the card and closes this screen
// straight away.
void CardNotes::closeBoxClicked() {
    leaveFor(ScreenId::PatientCard);
    app().closeScreen(*this);
}

bool CardNotes::takePatient(const PatientInHand& patient, Screen&) {
    return showPatientRow(*m_cards, patient.id);
}
