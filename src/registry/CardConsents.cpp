// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/CardConsents.h"

#include "app/App.h"
#include "practice/ContactConsents.h"
#include "practice/PatientInHand.h"
#include "store/Recordset.h"
#include "ui/Binder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Each contact way (SMS, e-mail, post) gets a consent box and a since-date line. Both are bound
// through m_binder to that way's columns in the patient record's row, and the note, "Non
// contattare" and OK follow below them.
CardConsents::CardConsents(App& app)
    : Screen(app, kName, QStringLiteral("Consensi"))
    , m_cards(&patientRecord().rows())
    , m_binder(bindToPatientRecord()) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(centralWidget());
    grid->addWidget(new QLabel(QStringLiteral("Contatti consentiti"), centralWidget()), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Dal (gg/mm/aaaa)"), centralWidget()), 0, 1);
    // Row 0 holds the two captions. The three ways fill rows 1 to 3, so the loop leaves row at 4:
    // the note goes on row 4, "Non contattare" on row 5 and OK on row 6.
    int row = 1;
    for (contactconsent::Way way :
         {contactconsent::Way::Sms, contactconsent::Way::Email, contactconsent::Way::Post}) {
        auto* given = new QCheckBox(QStringLiteral("Consenso ") + contactconsent::wayName(way),
                                    centralWidget());
        // The object name is the bound column's name, so each box can be found by the column it
        // edits.
        given->setObjectName(contactconsent::consentColumn(way));
        m_binder->bind(given, contactconsent::consentColumn(way));
        auto* since = new QLineEdit(centralWidget());
        since->setObjectName(contactconsent::dateColumn(way));
        since->setAccessibleName(QStringLiteral("Data del consenso ") +
                                 contactconsent::wayName(way));
        m_binder->bind(since, contactconsent::dateColumn(way));
        grid->addWidget(given, row, 0);
        grid->addWidget(since, row, 1);
        ++row;
    }
    auto* note = new QLineEdit(centralWidget());
    note->setObjectName(QStringLiteral("NotaConsensi"));
    note->setAccessibleName(QStringLiteral("Nota"));
    // The note box takes at most 255 characters.
    note->setMaxLength(255);
    m_binder->bind(note, QStringLiteral("NotaConsensi"));
    grid->addWidget(new QLabel(QStringLiteral("Nota"), centralWidget()), row, 0);
    grid->addWidget(note, row++, 1);
    auto* never = new QCheckBox(QStringLiteral("Non contattare"), centralWidget());
    never->setObjectName(QStringLiteral("NonContattare"));
    m_binder->bind(never, QStringLiteral("NonContattare"));
    // "Non contattare" spans both columns of its row.
    grid->addWidget(never, row++, 0, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("&OK"), centralWidget());
    // The button's object name is its caption, ampersand included ("&OK").
    ok->setObjectName(ok->text());
    connect(ok, &QPushButton::clicked, this, &CardConsents::done);
    grid->addWidget(ok, row, 1, Qt::AlignRight);
    // Column 1 is at least 260 pixels wide, so the date lines and the note box do not shrink below
    // that.
    grid->setColumnMinimumWidth(1, 260);
}

void CardConsents::load() {
    openPatientRecord();
}

// Closing hands the bound edits to the record's row without saving the row; only done() calls
// saveRow.
void CardConsents::closing() {
    m_binder->writeChanged();
}

// Success is whatever showPatientRow reports for this patient's ID on the card rows.
bool CardConsents::takePatient(const PatientInHand& patient, Screen&) {
    return showPatientRow(*m_cards, patient.id);
}

// The edits are handed to the row before saveRow, so the save includes them. If the save fails,
// the screen stays open with the edits.
void CardConsents::done() {
    m_binder->writeChanged();
    if (!saveRow(*m_cards))
        return;
    leaveFor(ScreenId::PatientCard);
}

// The close box behaves like OK: it saves and goes back to the card, or stays when the save fails.
void CardConsents::closeBoxClicked() {
    done();
}
