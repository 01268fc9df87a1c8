// The documents on a large practice: an invoice recorded on the million-row ledger (number,
// ledger row and notes line in one transaction) and a 2,000-row diary grid printed to PDF.
// Everything runs on a copy; the practice itself is never changed. Run through scripts/bench (a
// release build).
#include "PracticeGenerator.h"
#include "common/ItalianFormats.h"
#include "ledger/GridPrint.h"
#include "store/Database.h"
#include "store/InvoiceRecord.h"
#include "store/Ledger.h"
#include "store/PrintSurface.h"
#include "store/ProgramFolder.h"
#include "store/Recordset.h"
#include "ui/RecordsetTableModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

namespace {

QString g_path;
QString g_work;
constexpr qint64 kLongDiary = 32000; // the patient given a 2,000-row diary

void BM_RecordInvoice(benchmark::State& state) {
    auto db = Database::open(g_path);
    qint64 number = 100;
    for (auto _ : state) {
        InvoiceRecord invoice;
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
    state.counters["ledgerRows"] =
        double(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Fatti")).toLongLong());
}
BENCHMARK(BM_RecordInvoice)->Unit(benchmark::kMillisecond);

void BM_PrintLongDiaryGrid(benchmark::State& state) {
    const QString pdf = QDir(g_work).filePath(QStringLiteral("grid.pdf"));
    int pages = 0;
    for (auto _ : state) {
        Recordset diary;
        diary.setDatabaseName(g_path);
        diary.setRecordSource(ledger::patientSelect(QStringLiteral(
                                  "Data, \"Prestazione eseguita\", Dovuto, Pagato, Fatturato")),
                              {QString::number(kLongDiary)});
        diary.refresh();
        RecordsetTableModel model(diary);
        model.reload();
        QPdfWriter writer(pdf);
        PrintSurface surface(writer);
        gridprint::draw(surface, {&model, {80, 420, 70, 70, 70}, QFont("MS Sans Serif", 8)},
                        "Mario", "ROSSI");
        surface.endDocument();
        pages = surface.pageCount();
        state.counters["rows"] = model.rowCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintLongDiaryGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir work;
    g_work = work.path();
    g_path = QDir(g_work).filePath(QStringLiteral("Corvella.mdb"));
    QFile::copy(ProgramFolder(benchPracticeFolder()).defaultDatabasePath(), g_path);
    {
        auto db = Database::open(g_path);
        Transaction tx(*db);
        for (int i = 0; i < 2000; ++i)
            db->exec(
                QStringLiteral("INSERT INTO Fatti (Data, \"Prestazione eseguita\", Dovuto, "
                               "Pagato, CodicePaziente, DateDiffer) VALUES (?, ?, ?, ?, ?, ?)"),
                {QDate(2016, 1, 1).addDays(i).toString(Qt::ISODate),
                 QStringLiteral("Otturazione 16 - controllo %1").arg(i), 500000, 500000,
                 QString::number(kLongDiary), fmt::dayNumberText(QDate(2016, 1, 1).addDays(i))});
        tx.commit();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
