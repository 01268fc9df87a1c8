// The per-patient screens on a large practice: the card active again, the works chart opened and
// coloured, a card seek onto a patient with five large pictures, the archive's first picture
// shown. Run through scripts/bench (a release build).
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "chart/FormLavori.h"
#include "chart/ToothSlots.h"
#include "clinical/FormStorico.h"
#include "common/Clock.h"
#include "registry/frmScheda.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "ui/PictureBox.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The patient with long notes, fifty tooth entries and five pictures, and an ordinary one.
constexpr qint64 kRich = 12345;
constexpr qint64 kPlain = 20000;

App* g_app = nullptr;

// A JPEG of about 5 MB: noise compresses badly.
QByteArray largeJpeg(int seed) {
    QImage image(2400, 1800, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Long notes on a few cards; fifty tooth entries and five pictures on one of them.
void enrich(Database& db) {
    if (db.scalar("SELECT length(Foto6) FROM Pazienti WHERE ID = ?", {kRich}).toLongLong() >
        4500000)
        return;
    std::printf("adding notes, tooth entries and pictures to card %lld ...\n", kRich);
    std::fflush(stdout);
    const QString notes =
        QStringLiteral("<p>Paziente collaborante, igiene da migliorare; controllo semestrale.</p>")
            .repeated(300);
    for (qint64 id = kRich; id < kRich + 5; ++id)
        db.exec("UPDATE Pazienti SET remember = ?, Odontotecnici = ?, Appunti = ?, "
                "\"piano di tratt\" = ? WHERE ID = ?",
                {notes, notes, notes, notes, id});
    const QStringList teeth = ToothSlots::fdiByBox();
    QHash<QString, QStringList> entries;
    const QStringList kinds = {"Fatto:", "In Corso:", "Da Fare:"};
    for (int i = 0; i < 50; ++i)
        entries[teeth[(i * 7) % teeth.size()]].prepend(
            QStringLiteral("%1 otturazione  € 80.00  %2/03/2026")
                .arg(kinds[i % 3])
                .arg(i % 28 + 1));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        db.exec(QStringLiteral("UPDATE Pazienti SET \"%1\" = ? WHERE ID = ?").arg(it.key()),
                {it.value().join(QStringLiteral("\r\n")), kRich});
    for (int picture = 2; picture <= 6; ++picture)
        db.exec(QStringLiteral("UPDATE Pazienti SET Foto%1 = ? WHERE ID = ?").arg(picture),
                {largeJpeg(picture), kRich});
}

void BM_CardActiveAgain(benchmark::State& state) {
    frmScheda& card = g_app->screen<frmScheda>();
    card.records().seek(Recordset::Index::PrimaryKey, kRich);
    for (auto _ : state) {
        g_app->hide(card);
        g_app->show(card);
    }
}
BENCHMARK(BM_CardActiveAgain)->Unit(benchmark::kMillisecond);

void BM_ChartOpenedAndColoured(benchmark::State& state) {
    FormLavori& chart = g_app->screen<FormLavori>();
    for (auto _ : state) {
        state.PauseTiming();
        g_app->hide(chart);
        chart.records().seek(Recordset::Index::PrimaryKey, kPlain);
        state.ResumeTiming();
        chart.records().seek(Recordset::Index::PrimaryKey, kRich);
        g_app->show(chart);
    }
    g_app->hide(chart);
}
BENCHMARK(BM_ChartOpenedAndColoured)->Unit(benchmark::kMillisecond);

void BM_CardSeekOntoFivePictures(benchmark::State& state) {
    frmScheda& card = g_app->screen<frmScheda>();
    for (auto _ : state) {
        state.PauseTiming();
        card.records().seek(Recordset::Index::PrimaryKey, kPlain);
        state.ResumeTiming();
        card.records().seek(Recordset::Index::PrimaryKey, kRich);
    }
}
BENCHMARK(BM_CardSeekOntoFivePictures)->Unit(benchmark::kMicrosecond);

void BM_ArchiveFirstPictureShown(benchmark::State& state) {
    FormStorico& archive = g_app->screen<FormStorico>();
    g_app->show(archive);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        archive.records().seek(Recordset::Index::PrimaryKey, kPlain);
        state.ResumeTiming();
        archive.records().seek(Recordset::Index::PrimaryKey, kRich);
        benchmark::DoNotOptimize(archive.picture(1)->grab());
        bytes = archive.picture(1)->bytes().size();
    }
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
    g_app->hide(archive);
}
BENCHMARK(BM_ArchiveFirstPictureShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ProgramFolder programFolder(benchPracticeFolder());
    enrich(*Database::open(programFolder.defaultDatabasePath()));

    Clock clock;
    BenchProgram program(programFolder, clock);
    g_app = &program.app();
    runBenchmarks(argc, argv);
    return 0;
}
