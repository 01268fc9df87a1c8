// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/PatientImporter.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>

namespace {

using patientimport::Field;

// The rows the preview shows.
constexpr int kPreviewRows = 20;

// Each grid is read-only and selects one whole row. The accessible name is the same as the object
// name.
QTableView* gridIn(QWidget* parent, const QString& name, QAbstractItemModel* model) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setAccessibleName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Captions are 255 twips high; the buddy gets the focus when the caption's shortcut is used.
QLabel* captionFor(QWidget* parent, const QString& text, QWidget* buddy, int left, int top,
                   int width) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    twips::place(label, left, top, width, 255);
    return label;
}

} // namespace

// The three models belong to the window and stay across files; openFile and the views refill them.
PatientImporter::PatientImporter(App& app)
    : Screen(app, kName, QStringLiteral("Importa pazienti"))
    , m_columns(new QStandardItemModel(this))
    , m_preview(new QStandardItemModel(this))
    , m_report(new QStringListModel(this)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 12000, 9000);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();

    connect(addButton(QStringLiteral("Scegli il &file..."), 240, 240, 2400, 420),
            &QAbstractButton::clicked, this, &PatientImporter::chooseFile);
    // Named before it shows anything, so a screen reader hears it as a value with its caption.
    m_file = new QLabel(client);
    m_file->setObjectName(QStringLiteral("lblFile"));
    m_file->setAccessibleName(QStringLiteral("File scelto"));
    m_file->setText(QStringLiteral("Scegli il file CSV salvato dal foglio di calcolo del "
                                   "programma precedente."));
    m_file->setWordWrap(true);
    twips::place(m_file, 2820, 240, 8940, 420);

    m_columnsView = gridIn(client, QStringLiteral("Colonne del file"), m_columns);
    captionFor(client, QStringLiteral("Colonne del file:"), m_columnsView, 240, 840, 5400);
    twips::place(m_columnsView, 240, 1140, 5400, 3000);
    // Moving to another column row shows its current field in the combo.
    connect(m_columnsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PatientImporter::showChosenColumn);

    m_field = new QComboBox(client);
    m_field->setObjectName(QStringLiteral("cmbCasella"));
    m_field->setAccessibleName(QStringLiteral("Casella della scheda per la colonna scelta"));
    // Each item stores int(field), which showChosenColumn looks up with findData.
    for (const Field field : patientimport::fields())
        m_field->addItem(patientimport::caption(field), int(field));
    captionFor(client, QStringLiteral("Casella della scheda per la colonna scelta:"), m_field, 5880,
               1140, 5880);
    twips::place(m_field, 5880, 1440, 3000, 315);
    // activated fires only on a user's pick, so the setCurrentIndex call in showChosenColumn does
    // not remap a column.
    connect(m_field, &QComboBox::activated, this, [this](int index) {
        const int column = m_columnsView->currentIndex().row();
        // With no current row in the grid, the pick is ignored.
        if (column >= 0)
            mapColumn(column, Field(m_field->itemData(index).toInt()));
    });

    m_dryRun = addButton(QStringLiteral("&Prova"), 5880, 2040, 1800, 495);
    connect(m_dryRun, &QAbstractButton::clicked, this, &PatientImporter::dryRun);
    m_import = addButton(QStringLiteral("&Importa"), 7800, 2040, 1800, 495);
    connect(m_import, &QAbstractButton::clicked, this, &PatientImporter::importRows);
    connect(addButton(QStringLiteral("&Esci"), 9720, 2040, 1800, 495), &QAbstractButton::clicked,
            this, &PatientImporter::leave);
    auto* hint = new QLabel(QStringLiteral("La prova elenca per ogni riga se diventa una scheda "
                                           "nuova, se la scheda c'è già o perché viene scartata, "
                                           "senza memorizzare nulla. L'importazione memorizza le "
                                           "schede nuove tutte insieme, o nessuna."),
                            client);
    hint->setWordWrap(true);
    twips::place(hint, 5880, 2700, 5880, 1200);

    m_previewView = gridIn(client, QStringLiteral("Anteprima"), m_preview);
    captionFor(client, QStringLiteral("Le prime righe come verranno memorizzate:"), m_previewView,
               240, 4320, 11520);
    twips::place(m_previewView, 240, 4620, 11520, 2160);

    m_reportView = new QListView(client);
    m_reportView->setObjectName(QStringLiteral("lstEsito"));
    m_reportView->setAccessibleName(QStringLiteral("Esito riga per riga"));
    m_reportView->setModel(m_report);
    m_reportView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reportView->setUniformItemSizes(true);
    m_summary = captionFor(client, QStringLiteral("Esito:"), m_reportView, 240, 6900, 11520);
    m_summary->setObjectName(QStringLiteral("lblEsito"));
    twips::place(m_reportView, 240, 7200, 11520, 1560);

    // The buttons and the combo stay off until openFile has a table.
    m_dryRun->setEnabled(false);
    m_import->setEnabled(false);
    m_field->setEnabled(false);
}

// The dialog opens in the program's folder; cancelling changes nothing.
void PatientImporter::chooseFile() {
    const std::optional<QString> path = app().dialogs().openFile(
        this, QStringLiteral("Importa pazienti"),
        QStringLiteral("File CSV (*.csv *.txt);;Tutti i file (*)"), app().folder().path());
    if (path)
        openFile(*path);
}

// The report and summary are cleared first. A failed read drops the table and mapping and shows
// the problem in the label and a warning. A good read guesses the mapping from the header, and the
// label reads like "pazienti.csv: 120 righe, …". Views and buttons are refreshed either way.
void PatientImporter::openFile(const QString& path) {
    csv::ReadResult read = csv::readFile(path);
    m_report->setStringList({});
    m_summary->setText(QStringLiteral("Esito:"));
    if (!read.table) {
        m_table.reset();
        m_mapping.clear();
        m_file->setText(QFileInfo(path).fileName() + QStringLiteral(": ") + read.problem);
        app().dialogs().inform(this, read.problem, Dialogs::Icon::Warning);
    } else {
        m_table = std::move(read.table);
        m_mapping = patientimport::guessMapping(m_table->header);
        m_file->setText(
            QStringLiteral("%1: %2 righe, separate da %3, %4.")
                .arg(QFileInfo(path).fileName())
                .arg(m_table->rows.size())
                .arg(csv::separatorName(m_table->separator), csv::encodingName(m_table->encoding)));
    }
    showColumns();
    showPreview();
    m_dryRun->setEnabled(m_table.has_value());
    m_import->setEnabled(m_table.has_value());
}

// An out-of-range column is ignored. Otherwise the third cell of that row and the preview are
// redone.
void PatientImporter::mapColumn(int column, Field field) {
    if (column < 0 || column >= m_mapping.size())
        return;
    m_mapping[column] = field;
    m_columns->setData(m_columns->index(column, 2), patientimport::caption(field));
    showPreview();
}

// clear() also drops the header labels and widths, which are set again here. A first row shorter
// than the header yields an empty first value.
void PatientImporter::showColumns() {
    m_columns->clear();
    m_columns->setHorizontalHeaderLabels({QStringLiteral("Colonna"), QStringLiteral("Primo valore"),
                                          QStringLiteral("Casella della scheda")});
    if (m_table) {
        for (qsizetype c = 0; c < m_table->header.size(); ++c) {
            const QString first =
                m_table->rows.isEmpty() ? QString() : m_table->rows.first().value(c);
            m_columns->appendRow({new QStandardItem(m_table->header[c]),
                                  new QStandardItem(first.simplified()),
                                  new QStandardItem(patientimport::caption(m_mapping[c]))});
        }
    }
    m_columnsView->setColumnWidth(0, twips::toPixels(1800));
    m_columnsView->setColumnWidth(1, twips::toPixels(1800));
    // The combo is off when there is no table or no columns; otherwise row 0 is selected.
    m_field->setEnabled(m_table && !m_table->header.isEmpty());
    if (m_table && !m_table->header.isEmpty())
        m_columnsView->selectRow(0);
}

void PatientImporter::showChosenColumn() {
    const int column = m_columnsView->currentIndex().row();
    if (column >= 0 && column < m_mapping.size())
        m_field->setCurrentIndex(m_field->findData(int(m_mapping[column])));
}

// Each row is read with the current mapping and numbered from rowNumbers. A rejected row reads
// "scartata: " plus the reason, any other row "da memorizzare". Warnings follow after ";
// attenzione: ", and a zero balance stays blank.
void PatientImporter::showPreview() {
    m_preview->clear();
    m_preview->setHorizontalHeaderLabels(
        {QStringLiteral("Riga"), QStringLiteral("Esito"), QStringLiteral("Cognome"),
         QStringLiteral("Nome"), QStringLiteral("Data di nascita"),
         QStringLiteral("Codice fiscale"), QStringLiteral("Indirizzo"), QStringLiteral("Telefono"),
         QStringLiteral("Cellulare"), QStringLiteral("Email"), QStringLiteral("Note"),
         QStringLiteral("Saldo dovuto")});
    m_previewView->setColumnWidth(0, twips::toPixels(600));
    m_previewView->setColumnWidth(1, twips::toPixels(3000));
    if (!m_table)
        return;
    // At most kPreviewRows rows: a file of 50 rows shows rows 0–19.
    for (qsizetype r = 0; r < m_table->rows.size() && r < kPreviewRows; ++r) {
        const patientimport::RowPlan row =
            patientimport::readRow(m_table->rows[r], m_mapping, m_table->rowNumbers[r]);
        const patientimport::Card& card = row.card;
        QString verdict = row.verdict == patientimport::Verdict::Rejected
                              ? QStringLiteral("scartata: ") + row.reason
                              : QStringLiteral("da memorizzare");
        if (!row.warnings.isEmpty())
            verdict += QStringLiteral("; attenzione: ") + row.warnings.join(QStringLiteral("; "));
        const QStringList cells = {QString::number(row.rowNumber),
                                   verdict,
                                   card.surname,
                                   card.name,
                                   card.birthDate ? fmt::dateText(*card.birthDate) : QString(),
                                   card.taxCode,
                                   card.address,
                                   card.phone,
                                   card.mobile,
                                   card.email,
                                   card.notes,
                                   card.balance.isZero() ? QString()
                                                         : fmt::currencyText(card.balance)};
        QList<QStandardItem*> items;
        for (const QString& cell : cells)
            items << new QStandardItem(cell);
        m_preview->appendRow(items);
    }
}

// The summary goes in the caption and the plan's details fill the list, one per row.
void PatientImporter::showPlan(const patientimport::Plan& plan, const QString& summary) {
    m_summary->setText(summary);
    m_report->setStringList(plan.details());
}

// Plans against the current database without storing. A plan problem is only shown in a dialog,
// and the previous report stays.
void PatientImporter::dryRun() {
    if (!m_table)
        return;
    try {
        const patientimport::Plan plan =
            patientimport::plan(*Database::open(app().databasePath()), *m_table, m_mapping);
        if (!plan.problem.isEmpty()) {
            app().dialogs().inform(this, plan.problem, Dialogs::Icon::Warning);
            return;
        }
        showPlan(plan, plan.dryRunSummary() + QStringLiteral(" (prova: nulla è memorizzato)."));
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// Plans first and shows that trial. It stops if no card is new or the user answers No, which is
// the default. Only then does it run inside one transaction.
void PatientImporter::importRows() {
    if (!m_table)
        return;
    Dialogs& dialogs = app().dialogs();
    try {
        const std::shared_ptr<Database> db = Database::open(app().databasePath());
        const patientimport::Plan trial = patientimport::plan(*db, *m_table, m_mapping);
        if (!trial.problem.isEmpty()) {
            dialogs.inform(this, trial.problem, Dialogs::Icon::Warning);
            return;
        }
        showPlan(trial, trial.dryRunSummary() + '.');
        // When every row is already present or rejected, there is nothing to store, so no question
        // is asked.
        if (trial.newCards == 0) {
            dialogs.inform(this, QStringLiteral("Nessuna scheda nuova da importare."),
                           Dialogs::Icon::Information);
            return;
        }
        if (!dialogs.askYesNoDefaultNo(
                this, QStringLiteral("Importare %1 pazienti nuovi? (%2 già presenti e %3 scartati "
                                     "restano fuori.)")
                          .arg(trial.newCards)
                          .arg(trial.present)
                          .arg(trial.rejected)))
            return;
        // The bar runs from 0 to the trial's row count; the window-modal dialog blocks only this
        // window.
        QProgressDialog progress(QStringLiteral("Importazione dei pazienti..."),
                                 QStringLiteral("Interrompi"), 0, int(trial.rows.size()), this);
        progress.setWindowModality(Qt::WindowModal);
        // The new cards and their log row are stored together or not at all.
        Transaction tx(*db);
        const patientimport::Plan done =
            patientimport::run(*db, *m_table, m_mapping, app().clock().today(),
                               [&progress](qsizetype rows, qsizetype) {
                                   progress.setValue(int(rows));
                                   return !progress.wasCanceled();
                               });
        progress.reset();
        // On a problem from run, including a stop asked for from the callback, this returns before
        // commit.
        if (!done.problem.isEmpty()) {
            m_summary->setText(done.problem);
            dialogs.inform(this, done.problem, Dialogs::Icon::Warning);
            return;
        }
        // The log row is written on the same handle before commit, so it is stored only with the
        // cards.
        app().recordEventIn(*db, QStringLiteral("Importazione di pazienti"), std::nullopt,
                            done.summary());
        tx.commit();
        showPlan(done, done.summary() + '.');
        dialogs.inform(this, done.summary() + '.', Dialogs::Icon::Information);
    } catch (const StoreError& error) {
        // Any store error, from opening to commit, leaves this summary before the error is
        // reported.
        m_summary->setText(QStringLiteral("Importazione non eseguita: nulla è stato memorizzato."));
        reportStoreError(error);
    }
}

// Read back from the models, so they give what the window last showed.
QStringList PatientImporter::report() const {
    return m_report->stringList();
}

QString PatientImporter::summary() const {
    return m_summary->text();
}

void PatientImporter::leave() {
    // Leaving always goes to the practice settings screen.
    leaveFor(ScreenId::PracticeSettings);
}

void PatientImporter::closeBoxClicked() {
    // The close box does what Esci does, then closes this screen too.
    leave();
    app().closeScreen(*this);
}
