// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountingHub.h"

#include "accounting/AccountsPeriodPicker.h"
#include "accounting/CashEntry.h"
#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "practice/HealthExpenseExport.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Logo.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QDir>

AccountingHub::AccountingHub(App& app)
    : Screen(app, kName, QStringLiteral("Contabilità")) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 16635, 2160);
    twips::centreOnScreen(this);
    // The style rule reaches only a widget whose object name is FormSelect_client.
    centralWidget()->setStyleSheet(QStringLiteral("#FormSelect_client { background: white; }"));

    // One entry for each button, left to right: caption, glyph and its colour, and the member run
    // on click.
    const struct {
        QString caption;
        const char* mark;
        QColor colour;
        void (AccountingHub::*command)();
    } buttons[] = {
        {QStringLiteral("&Inserimento dati"), "+", QColor(0x2e, 0x7d, 0x32),
         &AccountingHub::newCashRow},
        {QStringLiteral("&Contabilità pazienti"), "€", QColor(0x15, 0x65, 0xc0),
         &AccountingHub::patientsAccounts},
        {QStringLiteral("Contabilità &generale"), "Σ", QColor(0x6a, 0x1b, 0x9a),
         &AccountingHub::generalAccounts},
        {QStringLiteral("&Afflussi"), "↗", QColor(0x00, 0x83, 0x8f), &AccountingHub::inflow},
        {QStringLiteral("&Telefono"), "☎", QColor(0xef, 0x6c, 0x00), &AccountingHub::callerLookup},
        {QStringLiteral("&Richiami"), "↻", QColor(0x2e, 0x7d, 0x9e), &AccountingHub::recallList},
        {kHealthExpenses, "TS", QColor(0x00, 0x69, 0x5c), &AccountingHub::healthExpenses},
        {QStringLiteral("&Esporta per il commercialista"), "⇩", QColor(0x45, 0x5a, 0x64),
         &AccountingHub::accountantExports},
        {kDelete, "✕", QColor(0xc6, 0x28, 0x28), &AccountingHub::deleteOrQuit},
        {QStringLiteral("&Menu"), "M", QColor(0x37, 0x47, 0x4f), &AccountingHub::goToMenu},
    };
    // Each button is 1335 twips wide and the next starts 1600 further on; the tenth starts at 480
    // + 9 × 1600 = 14880 and ends at 16215, inside the 16635-twip window.
    int left = 480;
    for (const auto& b : buttons) {
        QAbstractButton* button = addPictureButton(
            b.caption, glyphIcon(QString::fromUtf8(b.mark), b.colour), left, 480, 1335, 1095);
        connect(button, &QAbstractButton::clicked, this, b.command);
        // The delete button is found by its caption; activated() and deleteOrQuit() use m_delete
        // and expect it set here.
        if (b.caption == kDelete)
            m_delete = button;
        left += 1600;
    }
}

void AccountingHub::activated() {
    // deleteOrQuit() decides by this same text, so the caption is what switches the button between
    // deleting and quitting. The accessible name drops the mnemonic: "C&hiudi" becomes "Chiudi".
    const QString caption = app().deletionDisabled() ? kQuit : kDelete;
    m_delete->setText(caption);
    m_delete->setAccessibleName(QString(caption).remove(u'&'));
    // Only a cash entry screen that is already loaded has its newest-first flag cleared, which its
    // save sets.
    if (CashEntry* entry = app().loaded<CashEntry>())
        entry->clearNewestFirst();
}

void AccountingHub::moveTo(Screen& target) {
    // A window the user's role may not open is refused, and the hub stays.
    app().show(target);
    // The hub hides only when the target actually became the active screen.
    if (app().activeScreen() == &target)
        app().hide(*this);
}

void AccountingHub::newCashRow() {
    // The accounts picker, if loaded, refreshes its day numbers before a new row is entered; the
    // entry screen then shows itself, or the hub again if opening the row fails.
    if (AccountsPeriodPicker* period = app().loaded<AccountsPeriodPicker>())
        period->refreshDayNumbers();
    app().hide(*this);
    app().screen<CashEntry>().startNewRow();
}

void AccountingHub::patientsAccounts() {
    moveTo(app().screen(ScreenId::SummaryPeriodPicker));
}

void AccountingHub::generalAccounts() {
    moveTo(app().screen(ScreenId::AccountsPeriodPicker));
}

void AccountingHub::inflow() {
    moveTo(app().screen(ScreenId::QueryPeriodPicker));
}

void AccountingHub::callerLookup() {
    moveTo(app().screen(ScreenId::CallerLookup));
}

void AccountingHub::recallList() {
    moveTo(app().screen(ScreenId::RecallList));
}

void AccountingHub::accountantExports() {
    moveTo(app().screen(ScreenId::AccountantExports));
}

void AccountingHub::healthExpenses() {
    Dialogs& dialogs = app().dialogs();
    const QDate today = app().clock().today();
    // Only the month and year of this date are used. Today in March gives last year's whole year
    // on Yes, and 1 February to February's last day of this year on No.
    const QDate lastMonth = today.addMonths(-1);
    const int lastYear = today.year() - 1;
    const Dialogs::Answer period = dialogs.show(
        this, {QStringLiteral("Esportare le spese sanitarie dell'anno %1?\n"
                              "Rispondere No per il solo mese di %2 %3.")
                   .arg(lastYear)
                   .arg(fmt::monthName(lastMonth.month()))
                   .arg(lastMonth.year()),
               Dialogs::kQuestionTitle, Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel});
    if (period == Dialogs::Answer::Cancel)
        return;
    const bool wholeYear = period == Dialogs::Answer::Yes;
    const QDate from =
        wholeYear ? QDate(lastYear, 1, 1) : QDate(lastMonth.year(), lastMonth.month(), 1);
    const QDate to = wholeYear ? QDate(lastYear, 12, 31) : from.addMonths(1).addDays(-1);
    try {
        const std::shared_ptr<Database> db = Database::open(app().databasePath());
        const healthexpense::Plan plan = healthexpense::prepare(*db, from, to);
        // Any blocking problem stops the export with nothing written.
        if (!plan.blocking.isEmpty()) {
            dialogs.inform(this, plan.blocking.join(u'\n'), Dialogs::Icon::Warning);
            return;
        }
        // Invoices that cannot be sent are listed and the user must agree, with No as the default,
        // to write the file with the others; the count shown is of the expenses that remain.
        if (!plan.excluded.isEmpty() &&
            !dialogs.askYesNoDefaultNo(
                this, QStringLiteral("Queste fatture non si possono inviare così come sono:\n%1\n\n"
                                     "Scrivere il file con le altre %2?")
                          .arg(healthexpense::describe(plan.excluded).join(u'\n'))
                          .arg(plan.expenses.size())))
            return;
        const QString folder = app().folder().file(QStringLiteral("Spese730"));
        // Creates the folder together with any missing parent folders.
        QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/spese_sanitarie_%2_%3.zip")
                                 .arg(folder, from.toString(QStringLiteral("yyyyMMdd")),
                                      to.toString(QStringLiteral("yyyyMMdd")));
        const int written = healthexpense::exportTo(plan, path);
        // The message uses the singular for exactly one document and the plural otherwise.
        dialogs.inform(
            this,
            (written == 1 ? QStringLiteral("Scritto 1 documento di spesa nel file")
                          : QStringLiteral("Scritti %1 documenti di spesa nel file").arg(written)) +
                QStringLiteral("\n%1\nCaricarlo sul portale del Sistema Tessera "
                               "Sanitaria.")
                    .arg(path));
    } catch (const healthexpense::ExportError& error) {
        // An export failure shows its own message as a warning.
        dialogs.inform(this, error.message, Dialogs::Icon::Warning);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

void AccountingHub::deleteOrQuit() {
    // The current caption decides: kQuit hides the hub and closes every screen, kDelete opens the
    // clean-up.
    if (m_delete->text() == kQuit) {
        app().hide(*this);
        app().closeAll();
        return;
    }
    moveTo(app().screen(ScreenId::Cleanup));
}

void AccountingHub::goToMenu() {
    moveTo(app().screen(ScreenId::MainMenu));
}

void AccountingHub::closeBoxClicked() {
    // The close box behaves like "&Menu".
    goToMenu();
}
