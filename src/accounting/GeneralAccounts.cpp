// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/GeneralAccounts.h"

#include "accounting/AccountingHub.h"
#include "accounting/AccountsPeriodPicker.h"
#include "accounting/CashEntry.h"
#include "app/App.h"
#include "practice/Ledger.h"
#include "store/Recordset.h"
#include "ui/RecordGrid.h"
#include "ui/RecordsetTableModel.h"
#include "ui/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QTableView>

namespace {

const QString kColumns = QStringLiteral(
    "Fatti.ID, Fatti.Data, Fatti.Riferimento, Fatti.PagamentiCtn, Fatti.PagamentiBanca, "
    "Fatti.versamentoCC, Fatti.Prelievi, Fatti.Dovuto, Fatti.Pagato, Fatti.Fatturato, "
    "Fatti.Cognome, Fatti.Nome, Fatti.DateDiffer");
// One heading per selected column, thirteen in all. The last one, for Fatti.DateDiffer, is empty.
const QStringList kHeadings = {"ID",
                               "Data",
                               "Riferimento",
                               "Pagam Cont  ",
                               "Pagam Banca",
                               "Versamento  ",
                               "Prelievo     ",
                               "Maturato     ",
                               "Incassato    ",
                               "Fatturato   ",
                               "Cognome",
                               "Nome",
                               ""};
// Only ten widths are given for the thirteen columns. Cognome, Nome and DateDiffer get none here.
const QList<int> kWidths = {500, 1100, 3900, 1100, 1100, 1100, 1100, 1100, 1100, 1100};

} // namespace

// Builds the grid, the totals frame and the menu bar. No rows are read here: activated fills the
// grid and the totals each time the screen comes up.
GeneralAccounts::GeneralAccounts(App& app)
    : Screen(app, kName, QStringLiteral("Contabilità generale"))
    , m_rows(new Recordset(this))
    , m_model(new RecordsetTableModel(*m_rows, this)) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    m_model->setHeaderTexts(kHeadings);

    m_grid = recordGrid(centralWidget(), m_model, QStringLiteral("Righe del periodo"));
    twips::place(m_grid, 135, 240, 11535, 5280);
    // A double-click opens the clicked line in the cash entry, through openLine.
    connect(m_grid, &QTableView::doubleClicked, this, &GeneralAccounts::openLine);

    m_frame = new QGroupBox(centralWidget());
    m_frame->setObjectName(QStringLiteral("Frame1"));
    twips::place(m_frame, 135, 5520, 11535, 2415);
    // The ten totals, in two rows of five. Each caption text is also the key in m_totals under
    // which activated and total() find its value label. The captions here and in activated's
    // figures must therefore match character for character, including the double space in
    // "Pagamenti  per banca".
    const QStringList rows[] = {
        {"Incassato", "Fatturato", "Maturato", "Pagamenti  per banca", "Pagamenti contante"},
        {"Versamenti", "Da fatturare", "Prelievi", "Da incassare", "Liquidità di cassa"}};
    const int lefts[] = {840, 2910, 4980, 7050, 9120};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 5; ++c) {
            auto* caption = new QLabel(rows[r][c], m_frame);
            // Row 0 puts captions at top 600 and values at 840; row 1 puts them at 1440 and 1680.
            twips::place(caption, lefts[c], r == 0 ? 600 : 1440, 1935, 240);
            auto* value = new QLabel(m_frame);
            // The object name is "lbl" plus the caption without spaces. For example, "Da
            // incassare" gives "lblDaincassare".
            value->setObjectName(QStringLiteral("lbl") + QString(rows[r][c]).remove(u' '));
            value->setAccessibleName(rows[r][c]);
            value->setStyleSheet(QStringLiteral("color: black;"));
            twips::place(value, lefts[c], r == 0 ? 840 : 1680, 1575, 495);
            m_totals.insert(rows[r][c], value);
        }
    }
    auto* countCaption = new QLabel(QStringLiteral("Righe:"), m_frame);
    twips::place(countCaption, 840, 2040, 600, 240);
    m_count = new QLabel(m_frame);
    m_count->setObjectName(QStringLiteral("lblRighe"));
    m_count->setAccessibleName(QStringLiteral("Righe"));
    twips::place(m_count, 1440, 2040, 1200, 240);

    // An entry with a null command ("&Stampa") is wired to printWindow instead.
    const struct {
        QString caption;
        void (GeneralAccounts::*command)();
    } menus[] = {{QStringLiteral("&Menu"), &GeneralAccounts::goToMenu},
                 {QStringLiteral("&Stampa"), nullptr},
                 {QStringLiteral("&Query"), &GeneralAccounts::goToQuery},
                 {QStringLiteral("&Inserimento dati"), &GeneralAccounts::newCashRow}};
    for (const auto& m : menus) {
        QAction* action = menuBar()->addAction(m.caption);
        action->setObjectName(m.caption);
        if (m.command)
            connect(action, &QAction::triggered, this, m.command);
        else
            connect(action, &QAction::triggered, this, [this] { printWindow(); });
    }
    // Tall enough for the totals below the menu bar.
    setFixedSize(twips::toPixels(11805 - 90),
                 twips::toPixels(7935 + 120) + menuBar()->sizeHint().height());
}

void GeneralAccounts::load() {
    m_rows->setDatabaseName(app().databasePath());
}

// Reads the chosen period again on every activation, so the grid and totals follow any period
// change made on the picker.
void GeneralAccounts::activated() {
    const Period period = app().screen<AccountsPeriodPicker>().period();
    m_frame->setTitle(period.caption());
    // CashEntry may not be loaded; then loaded returns null and the rows come in ascending ID
    // order. Nothing here clears its newestFirst flag.
    const CashEntry* entry = app().loaded<CashEntry>();
    const bool newestFirst = entry && entry->newestFirst();
    ledger::PeriodReading reading;
    // On a store error the error is reported and reading keeps its default value. The grid, the
    // count and the totals below are still refreshed from what the recordset and that value hold.
    try {
        m_rows->setDatabaseName(app().databasePath());
        const QString order =
            newestFirst ? QStringLiteral("Fatti.ID DESC") : QStringLiteral("Fatti.ID");
        reading =
            ledger::readPeriod(*m_rows, ledger::periodSelect(kColumns, order), period.fromDay(),
                               period.toDay(), ledger::periodTotalColumns());
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    m_model->reload();
    m_count->setText(QString::number(m_model->rowCount()));
    setColumnWidths(m_grid, kWidths);

    const ledger::PeriodTotals totals = ledger::periodTotalsOf(reading.sums);
    // With zero rows, the seven stored sums show as empty (nullopt). The three derived figures are
    // still shown.
    const bool any = totals.rows > 0;
    const struct {
        const char* caption;
        AmountSum sum;
        bool derived; // shown for an empty period too
    } figures[] = {{"Incassato", totals.paid, false},
                   {"Fatturato", totals.invoiced, false},
                   {"Maturato", totals.charged, false},
                   {"Pagamenti  per banca", totals.bankPayments, false},
                   {"Pagamenti contante", totals.cashPayments, false},
                   {"Versamenti", totals.deposits, false},
                   {"Prelievi", totals.withdrawals, false},
                   {"Da fatturare", totals.toInvoice(), true},
                   {"Da incassare", totals.toCollect(), true},
                   {"Liquidità di cassa", totals.cashOnHand(), true}};
    for (const auto& f : figures)
        moneyfigures::show(m_totals.value(QString::fromUtf8(f.caption)),
                           any || f.derived ? std::optional(f.sum) : std::nullopt);
    m_unreadable.tell(app().dialogs(), this, reading.unreadable);
}

void GeneralAccounts::closing() {
    m_rows->close();
}

QString GeneralAccounts::total(const QString& caption) const {
    const QLabel* value = m_totals.value(caption);
    return value ? value->text() : QString();
}

QString GeneralAccounts::rowCountText() const {
    return m_count->text();
}

// Ignores an index with no source row or a non-numeric ID. This screen is hidden only when openRow
// succeeds, so a row that cannot be read leaves the list in view.
void GeneralAccounts::openLine(const QModelIndex& index) {
    const int row = m_model->sourceRow(index);
    if (row < 0)
        return;
    bool numeric = false;
    const qint64 id = m_rows->textAt(row, 0).toLongLong(&numeric);
    if (!numeric)
        return;
    if (app().screen<CashEntry>().openRow(id))
        app().hide(*this);
}

void GeneralAccounts::goToMenu() {
    leaveFor(ScreenId::MainMenu);
}

void GeneralAccounts::goToQuery() {
    leaveFor(ScreenId::AccountsPeriodPicker);
}

// The picker refreshes its day numbers before this screen hides and the entry starts its new row.
void GeneralAccounts::newCashRow() {
    app().screen<AccountsPeriodPicker>().refreshDayNumbers();
    app().hide(*this);
    app().screen<CashEntry>().startNewRow();
}

// Shows the accounting hub before closing, so a window stays in view.
void GeneralAccounts::closeBoxClicked() {
    app().show(ScreenId::AccountingHub);
    app().closeScreen(*this);
}
