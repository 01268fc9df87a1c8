// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Summaries.h"

#include "app/App.h"
#include "ledger/SummaryPeriodPicker.h"
#include "practice/Ledger.h"
#include "store/Recordset.h"
#include "ui/RecordGrid.h"
#include "ui/RecordsetTableModel.h"
#include "ui/Twips.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTableView>

namespace {

// Ten columns are selected for each row, while kWidths below lists seven widths.
const QString kColumns = QStringLiteral(
    "Fatti.Data, Fatti.Nome, Fatti.Cognome, Fatti.Dovuto, Fatti.Pagato, Fatti.Fatturato, Fatti.ID, "
    "Fatti.CodicePaziente, Fatti.\"Prestazione eseguita\", Fatti.DateDiffer");
const QList<int> kWidths = {1000, 2380, 2380, 900, 900, 900, 1800};
// This caption is also the key of the row-count label in m_totals. The colon is part of the key,
// so total() must be called with "Totale righe:" including it.
const QString kRows = QStringLiteral("Totale righe:");
// Summed under "Totale maturato", "Totale incassato" and "Totale fatturato".
const QStringList kSummed = {QStringLiteral("Dovuto"), QStringLiteral("Pagato"),
                             QStringLiteral("Fatturato")};

} // namespace

Summaries::Summaries(App& app)
    : Screen(app, kName, QStringLiteral("Riepiloghi"))
    , m_rows(new Recordset(this))
    , m_model(new RecordsetTableModel(*m_rows, this)) {
    // The screen is a fixed-size frameless tool window, and every size and position is given in
    // twips.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(twips::toPixels(11880), twips::toPixels(9045));
    move(twips::toPixels(150), twips::toPixels(795));

    m_grid = recordGrid(centralWidget(), m_model, QStringLiteral("Righe del periodo"));
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    twips::place(m_grid, 0, 15, 8895, 7440);

    m_frame = new QGroupBox(centralWidget());
    m_frame->setObjectName(QStringLiteral("Frame1"));
    twips::place(m_frame, 9000, 0, 2415, 7455);
    // Each caption gets a sunken value label placed just below it. m_totals stores that label
    // under the caption text, which is how activated() and total() find it again.
    const struct {
        QString caption;
        int captionTop;
        int valueTop;
        int valueHeight;
    } totals[] = {{QStringLiteral("Totale maturato"), 840, 1080, 495},
                  {QStringLiteral("Totale incassato"), 2100, 2340, 495},
                  {QStringLiteral("Totale fatturato"), 3360, 3600, 495},
                  {kRows, 5760, 6120, 285}};
    for (const auto& t : totals) {
        auto* caption = new QLabel(t.caption, m_frame);
        twips::place(caption, 120, t.captionTop, 2175, 240);
        auto* value = new QLabel(m_frame);
        // The colon is dropped only from the accessible name, so "Totale righe:" is read as
        // "Totale righe". The map key keeps the colon.
        value->setAccessibleName(QString(t.caption).remove(u':'));
        value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        caption->setBuddy(value);
        twips::place(value, 120, t.valueTop, 1575, t.valueHeight);
        m_totals.insert(t.caption, value);
    }

    QAction* menu = menuBar()->addAction(QStringLiteral("&Menu"));
    menu->setObjectName(QStringLiteral("&Menu"));
    connect(menu, &QAction::triggered, this, &Summaries::goToMenu);
    QAction* print = menuBar()->addAction(QStringLiteral("&Stampa"));
    print->setObjectName(QStringLiteral("&Stampa"));
    connect(print, &QAction::triggered, this, [this] { printWindow(); });
}

void Summaries::load() {
    // Only the database is set here; the rows are read in activated(), each time the screen comes
    // up.
    m_rows->setDatabaseName(app().databasePath());
}

void Summaries::activated() {
    // The period is taken from the picker on every activation, so a new choice there is seen
    // without reopening.
    const Period period = app().screen<SummaryPeriodPicker>().period();
    m_frame->setTitle(period.caption());
    ledger::PeriodReading reading;
    try {
        reading = ledger::readPeriod(*m_rows, ledger::periodSelectNewestDayFirst(kColumns),
                                     period.fromDay(), period.toDay(), kSummed);
    } catch (const StoreError& error) {
        // After a failed read the error is reported, reading keeps its default value and the steps
        // below still run.
        reportStoreError(error);
    }
    m_model->reload();
    setColumnWidths(m_grid, kWidths);
    const QString captions[] = {QStringLiteral("Totale maturato"),
                                QStringLiteral("Totale incassato"),
                                QStringLiteral("Totale fatturato")};
    // Sum i pairs with kSummed[i], so Dovuto, Pagato and Fatturato land under maturato, incassato
    // and fatturato. When the period returned no rows, std::nullopt is passed instead of a sum.
    for (int i = 0; i < int(std::size(captions)); ++i)
        moneyfigures::show(m_totals.value(captions[i]),
                           reading.sums.rows > 0 ? std::optional(reading.sums.sums.value(i))
                                                 : std::nullopt);
    // The row count comes from the model after reload(), not from the reading.
    m_totals.value(kRows)->setText(QString::number(m_model->rowCount()));
    m_unreadable.tell(app().dialogs(), this, reading.unreadable);
}

void Summaries::closing() {
    m_rows->close();
}

// An unknown caption yields an empty string.
QString Summaries::total(const QString& caption) const {
    const QLabel* value = m_totals.value(caption);
    return value ? value->text() : QString();
}

void Summaries::goToMenu() {
    // The main menu is shown before this screen closes.
    app().show(ScreenId::MainMenu);
    app().closeScreen(*this);
}
