// SPDX-License-Identifier: GPL-3.0-or-later

// The documents on a large practice: an invoice recorded on the million-row ledger (number,
// ledger row and notes line in one transaction), beside the bare engine's same statements, and a
// 2,000-row diary grid printed to PDF. Runs on a copy of the practice. Run through scripts/bench
// (a release build).
#include "BareEngine.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "ledger/GridPrint.h"
#include "practice/InvoiceRecord.h"
#include "practice/Ledger.h"
#include "store/Database.h"
#include "store/ProgramFolder.h"
#include "store/Recordset.h"
#include "ui/RecordsetTableModel.h"

#include <QApplication>
#include <QDir>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The copy's database path and folder are set in main before any benchmark runs. Each benchmark
// opens its own connection from g_path.
QString g_path;
QString g_work;
BareEngine* g_bare = nullptr;

// The invoice number Setup holds now.
qint64 storedNumber(Database& db) {
    // The stored number is read through TRIM, so blanks around it do not stop toLongLong from
    // parsing it.
    return db.scalar(QStringLiteral("SELECT TRIM(numeroprogr) FROM Setup")).toLongLong();
}

void BM_RecordInvoice(benchmark::State& state) {
    auto db = Database::open(g_path);
    // Numbers continue from whatever Setup holds, so repeated runs on the same copy keep counting
    // upward.
    qint64 number = storedNumber(*db);
    for (auto _ : state) {
        InvoiceRecord invoice;
        invoice.number = QString::number(number);
        // With a stored 500, the first invoice carries number "500" and nextNumber "501". The
        // ledger text below quotes 501, because ++number has already run.
        invoice.nextNumber = QString::number(++number);
        invoice.row = InvoiceRecord::LedgerRow{1234,
                                               "Mario",
                                               "ROSSI",
                                               QDate(2025, 6, 3),
                                               "Emessa fattura - num.: " + QString::number(number) +
                                                   " importo: € 101.30",
                                               Amount::fromEuro(100)};
        invoice.notes = InvoiceRecord::NotesLine{
            1234, [](const QString& stored) { return stored + "<p>Emessa fattura</p>"; }};
        recordInvoice(*db, invoice);
    }
    // No row is removed here, so this count grows by one per iteration on top of the copy's
    // ledger.
    state.counters["ledgerRows"] =
        double(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Fatti")).toLongLong());
}
BENCHMARK(BM_RecordInvoice)->Unit(benchmark::kMillisecond);

// The same statements in one transaction by the bare engine: the number, the ledger row, the
// notes read and written.
void BM_RecordInvoiceBare(benchmark::State& state) {
    auto db = Database::open(g_path);
    qint64 number = storedNumber(*db);
    // The connection is dropped once the number is read, so only the bare engine holds the file
    // while timing.
    db.reset();
    const int begin = g_bare->prepare(QStringLiteral("BEGIN"));
    const int setNumber = g_bare->prepare(
        QStringLiteral("UPDATE Setup SET numeroprogr = ? WHERE TRIM(numeroprogr) = ?"));
    const int insertRow = g_bare->prepare(
        QStringLiteral("INSERT INTO Fatti (Nome, Cognome, CodicePaziente, Data, "
                       "\"Prestazione eseguita\", Fatturato, DateDiffer) VALUES (?, ?, ?, ?, ?, "
                       "?, ?)"));
    const int readNotes =
        g_bare->prepare(QStringLiteral("SELECT Appunti FROM Pazienti WHERE ID = ?"));
    const int writeNotes = g_bare->prepare(
        QStringLiteral("UPDATE Pazienti SET Appunti = COALESCE(Appunti, '') || ? WHERE ID = ?"));
    const int commit = g_bare->prepare(QStringLiteral("COMMIT"));
    const QDate day(2025, 6, 3);
    for (auto _ : state) {
        g_bare->run(begin);
        const QString issued = QString::number(number);
        g_bare->run(setNumber, {QString::number(++number), issued});
        g_bare->run(insertRow, {QStringLiteral("Mario"), QStringLiteral("ROSSI"),
                                QStringLiteral("1234"), day.toString(Qt::ISODate),
                                "Emessa fattura - num.: " + issued + " importo: € 101.30",
                                qint64(Amount::fromEuro(100).units), fmt::dayNumberText(day)});
        // The result is discarded. It is still timed, so the bare run does the same
        // read-then-write of the notes as the header describes.
        g_bare->run(readNotes, {1234});
        g_bare->run(writeNotes, {QStringLiteral("<p>Emessa fattura</p>"), 1234});
        g_bare->run(commit);
    }
}
BENCHMARK(BM_RecordInvoiceBare)->Unit(benchmark::kMillisecond);

void BM_PrintLongDiaryGrid(benchmark::State& state) {
    const QString pdf = QDir(g_work).filePath(QStringLiteral("grid.pdf"));
    int pages = 0;
    for (auto _ : state) {
        Recordset diary;
        diary.setDatabaseName(g_path);
        diary.setRecordSource(ledger::patientSelect(QStringLiteral(
                                  "Data, \"Prestazione eseguita\", Dovuto, Pagato, Fatturato")),
                              {QString::number(kBusyPatient)});
        // The recordset and model are rebuilt each iteration, so the timing covers the selection,
        // the model load and the drawing, not only the printing.
        diary.refresh();
        RecordsetTableModel model(diary);
        model.reload();
        QPdfWriter writer(pdf);
        PrintSurface surface(writer);
        // Five column widths for the five selected columns, in the same order.
        gridprint::draw(surface, {&model, {80, 420, 70, 70, 70}, QFont("MS Sans Serif", 8)},
                        "Mario", "ROSSI");
        surface.endDocument();
        pages = surface.pageCount();
        state.counters["rows"] = model.rowCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintLongDiaryGrid)->Apply(fixedRuns);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ScratchPractice practice;
    g_work = practice.folder().path();
    g_path = practice.databasePath();
    BareEngine bare(g_path);
    g_bare = &bare;
    // The pair names the invoice benchmark and its bare-engine counterpart, which measures the
    // same statements.
    const bool ran = runBenchmarks(argc, argv, {{"BM_RecordInvoice", "BM_RecordInvoiceBare"}});
    std::printf("peak memory: %.1f MB\n", peakMemoryMb());
    return ran ? 0 : 1;
}
