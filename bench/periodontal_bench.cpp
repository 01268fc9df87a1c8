// SPDX-License-Identifier: GPL-3.0-or-later
// The periodontal chart: a keystroke at the chair until the next site is drawn (the tooth stored
// with the exam's scores, then the chart painted at the window's size), an exam opened with its
// drawing, and two exams compared and drawn. Works on a practice file of its own; needs no bench
// practice. Run through scripts/bench (a release build).
#include "BenchSupport.h"
#include "clinical/PeriodontalSheet.h"
#include "store/Database.h"
#include "ui/PeriodontalChartView.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The window's drawing area (13500 x 11600 twips).
const QSize kChartArea(900, 773);

// A practice with two full exams of card 1, six months apart.
struct ExamPractice {
    // Declared before the database so that it is destroyed after it: the practice file is closed
    // before the temporary folder holding it is removed.
    QTemporaryDir folder;
    std::shared_ptr<Database> db;
    // The ids of the two exams that fill returns; the bench opens the newer one and compares it
    // with the older one.
    qint64 older = 0;
    qint64 newer = 0;

    ExamPractice() {
        db = Database::create(folder.filePath(QStringLiteral("Corvella.mdb")), QDate(2026, 3, 5));
        older = fill(QDate(2025, 9, 5), 0);
        newer = fill(QDate(2026, 3, 5), 1);
    }

    // Starts an exam of card 1 on the given date and reads it back to learn which teeth it marks
    // missing, then stores scores for every other tooth; shift changes only the depths, so the two
    // exams differ at each site. For example, at tooth 0 site 0 the depth is 0 with shift 0 and 1
    // with shift 1, while the margin is (0+0)%3-1 = -1 in both.
    qint64 fill(const QDate& date, int shift) {
        const qint64 id = periodontalexams::start(*db, 1, date, {0, 8, 16, 24});
        const perio::Exam empty = periodontalexams::read(*db, id);
        for (int t = 0; t < perio::kPermanentTeeth; ++t) {
            if (empty.teeth[t].missing)
                continue;
            perio::ToothValues tooth;
            for (int s = 0; s < perio::kSites; ++s) {
                tooth.sites[s].depth = (t + s + shift) % 8;
                tooth.sites[s].margin = (t + s) % 3 - 1;
                tooth.sites[s].bleeding = (t + s) % 4 == 0;
                tooth.sites[s].plaque = (t + s) % 3 == 0;
            }
            periodontalexams::writeTooth(*db, id, t, {}, tooth);
        }
        return id;
    }
};

// Built on the first call, which each bench makes before its timed loop, so making the practice is
// never timed; all three benches share it.
ExamPractice& practice() {
    static ExamPractice p;
    return p;
}

void render(PeriodontalChartView& chart, QImage& image) {
    // Each frame starts from a white image, so what was painted before does not stay on it.
    image.fill(Qt::white);
    chart.render(&image);
}

void BM_PeriodontalKeystrokeToNextSiteDrawn(benchmark::State& state) {
    ExamPractice& p = practice();
    PeriodontalChartView chart;
    chart.resize(kChartArea);
    chart.setExam(periodontalexams::read(*p.db, p.newer));
    // As at the chair, each typed tooth is written to the store, and the values the store kept are
    // put back into the chart.
    QObject::connect(
        &chart, &PeriodontalChartView::toothTyped, [&](int tooth, const perio::ToothValues& typed) {
            chart.setTooth(tooth, periodontalexams::writeTooth(*p.db, p.newer, tooth,
                                                               chart.exam().teeth[tooth], typed)
                                      .stored);
        });
    QImage image(kChartArea, QImage::Format_ARGB32_Premultiplied);
    int digit = 0;
    for (auto _ : state) {
        // Goes back to the first site before the cursor reaches the end of the probing path, so
        // every keystroke still lands on a site.
        if (chart.cursor() + 1 >= int(perio::probingPath().size()))
            chart.setCursor(0);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + digit, Qt::NoModifier, QString::number(digit));
        QApplication::sendEvent(&chart, &key);
        render(chart, image);
        // A step of 3 modulo 10 gives 0, 3, 6, 9, 2, 5, 8, 1, 4, 7, so all ten digits are typed
        // before any repeats.
        digit = (digit + 3) % 10;
    }
}
BENCHMARK(BM_PeriodontalKeystrokeToNextSiteDrawn)->Unit(benchmark::kMillisecond);

void BM_PeriodontalExamOpenedAndDrawn(benchmark::State& state) {
    ExamPractice& p = practice();
    PeriodontalChartView chart;
    chart.resize(kChartArea);
    QImage image(kChartArea, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The exam is read from the store on each pass, so the timing includes the read as well as
        // the drawing.
        chart.setExam(periodontalexams::read(*p.db, p.newer));
        render(chart, image);
    }
}
BENCHMARK(BM_PeriodontalExamOpenedAndDrawn)->Unit(benchmark::kMillisecond);

void BM_PeriodontalExamsCompared(benchmark::State& state) {
    ExamPractice& p = practice();
    PeriodontalChartView chart;
    chart.resize(kChartArea);
    chart.setExam(periodontalexams::read(*p.db, p.newer));
    QImage image(kChartArea, QImage::Format_ARGB32_Premultiplied);
    qsizetype lines = 0;
    for (auto _ : state) {
        const periodontalsheet::Comparison comparison =
            periodontalsheet::compare(chart.exam(), periodontalexams::read(*p.db, p.older));
        chart.setWorsened(comparison.worsened);
        render(chart, image);
        lines = comparison.lines.size();
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_PeriodontalExamsCompared)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    return runBenchmarks(argc, argv) ? 0 : 1;
}
