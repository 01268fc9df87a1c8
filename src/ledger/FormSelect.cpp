/*
 * Accounting hub: a row of seven picture buttons, each hiding this window and showing another
 * screen. Captions, glyphs, colours and commands come from one table laid out 1600 twips apart. On
 * every activation the delete button's caption is switched to kQuit when frmInput reports deletion
 * disabled. deleteOrQuit then reads that caption to either end the program or open FormDel.
 */
#include "ledger/FormSelect.h"

#include "app/App.h"
#include "ledger/FormDel.h"
#include "ledger/frmInsertBis.h"
#include "queries/FormSQL.h"
#include "queries/FormSQLgen.h"
#include "queries/SqlNuovi.h"
#include "registry/FormTelefono.h"
#include "shell/frmInizio.h"
#include "shell/frmInput.h"
#include "ui/Logo.h"
#include "ui/Twips.h"

#include <QAbstractButton>

FormSelect::FormSelect(App& app)
    : Screen(app, kName, QStringLiteral("Contabilità")) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 11835, 2160);
    twips::centreOnScreen(this);
    centralWidget()->setStyleSheet(QStringLiteral("#FormSelect_client { background: white; }"));

    const struct {
        QString caption;
        const char* mark;
        QColor colour;
        void (FormSelect::*command)();
    } buttons[] = {
        {QStringLiteral("&Inserimento dati"), "+", QColor(0x2e, 0x7d, 0x32),
         &FormSelect::newCashRow},
        {QStringLiteral("&Contabilità pazienti"), "€", QColor(0x15, 0x65, 0xc0),
         &FormSelect::patientsAccounts},
        {QStringLiteral("Contabilità &generale"), "Σ", QColor(0x6a, 0x1b, 0x9a),
         &FormSelect::generalAccounts},
        {QStringLiteral("&Afflussi"), "↗", QColor(0x00, 0x83, 0x8f), &FormSelect::inflow},
        {QStringLiteral("&Telefono"), "☎", QColor(0xef, 0x6c, 0x00), &FormSelect::callerLookup},
        {kDelete, "✕", QColor(0xc6, 0x28, 0x28), &FormSelect::deleteOrQuit},
        {QStringLiteral("&Menu"), "M", QColor(0x37, 0x47, 0x4f), &FormSelect::goToMenu},
    };
    // Buttons start 480 twips in and step 1600 twips. With a width of 1335 that leaves a 265-twip
    // gap, so the seventh starts at 10080.
    int left = 480;
    for (const auto& b : buttons) {
        QAbstractButton* button = addPictureButton(
            b.caption, glyphIcon(QString::fromUtf8(b.mark), b.colour), left, 480, 1335, 1095);
        connect(button, &QAbstractButton::clicked, this, b.command);
        // The delete button is found by its caption as built, so activated can relabel it later.
        if (b.caption == kDelete)
            m_delete = button;
        left += 1600;
    }
}

void FormSelect::activated() {
    // Chosen again on each activation. The accessible name drops the "&" mnemonic marker.
    const QString caption = app().screen<frmInput>().deletionDisabled() ? kQuit : kDelete;
    m_delete->setText(caption);
    m_delete->setAccessibleName(QString(caption).remove(u'&'));
    // Only a treatment screen that is already loaded is reset; loaded does not create one.
    if (frmInsertBis* entry = app().loaded<frmInsertBis>())
        entry->clearNewestFirst();
}

void FormSelect::moveTo(Screen& target) {
    app().hide(*this);
    app().show(target);
}

void FormSelect::newCashRow() {
    // FormSQLgen's day numbers are refreshed only if that screen is loaded. startNewRow runs after
    // this window is hidden, without moveTo.
    if (FormSQLgen* period = app().loaded<FormSQLgen>())
        period->refreshDayNumbers();
    app().hide(*this);
    app().screen<frmInsertBis>().startNewRow();
}

void FormSelect::patientsAccounts() {
    moveTo(app().screen<FormSQL>());
}

void FormSelect::generalAccounts() {
    moveTo(app().screen<FormSQLgen>());
}

void FormSelect::inflow() {
    moveTo(app().screen<SqlNuovi>());
}

void FormSelect::callerLookup() {
    moveTo(app().screen<FormTelefono>());
}

void FormSelect::deleteOrQuit() {
    // The decision rests on the caption set by activated, so both always agree.
    if (m_delete->text() == kQuit) {
        app().hide(*this);
        app().closeAll();
        return;
    }
    moveTo(app().screen<FormDel>());
}

void FormSelect::goToMenu() {
    moveTo(app().screen<frmInizio>());
}

// The window's close box behaves like the "&Menu" button.
void FormSelect::closeBoxClicked() {
    goToMenu();
}
