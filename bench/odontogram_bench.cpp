// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of the mouth: the 52 teeth coloured from their slots' texts, painted at the works
// chart's size (screen scaling 1 and 2), and both together through the control, as the chart does
// each time it becomes active with the drawing shown. Needs no practice. Run through scripts/bench
// (a release build).
#include "BenchSupport.h"
#include "ui/Odontogram.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// The chart's drawing area (9615 x 6255 twips).
const QSize kChartArea(641, 417);

// Every tooth with a few entries, the newest of every kind, some slots empty.
QHash<QString, QString> slotTexts() {
    const QStringList kinds = {QStringLiteral("Fatto: otturazione  € 80.00  01/03/2026"),
                               QStringLiteral("Da Fare: corona  € 600  02/03/2026"),
                               QStringLiteral("In Corso: devitalizzazione  03/03/2026"), QString()};
    QHash<QString, QString> texts;
    for (int i = 0; i < odontogram::kTeeth; ++i) {
        const QString& newest = kinds[i % kinds.size()];
        texts.insert(odontogram::places()[i].fdi,
                     newest.isEmpty() ? newest
                                      : newest + QStringLiteral("\nFatto: visita  05/01/2026"));
    }
    return texts;
}

void BM_OdontogramColoured(benchmark::State& state) {
    const QHash<QString, QString> texts = slotTexts();
    Odontogram drawing;
    for (auto _ : state)
        drawing.setSlots([&texts](const QString& fdi) { return texts.value(fdi); });
}
BENCHMARK(BM_OdontogramColoured)->Unit(benchmark::kMicrosecond);

void BM_OdontogramPainted(benchmark::State& state) {
    const QHash<QString, QString> texts = slotTexts();
    const odontogram::Picture picture =
        odontogram::fromSlots([&texts](const QString& fdi) { return texts.value(fdi); });
    const int scale = int(state.range(0));
    QImage image(kChartArea * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        odontogram::paint(painter, QRectF(QPointF(0, 0), QSizeF(kChartArea)), picture);
    }
    state.counters["scale"] = scale;
}
BENCHMARK(BM_OdontogramPainted)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_OdontogramColouredAndShown(benchmark::State& state) {
    const QHash<QString, QString> texts = slotTexts();
    Odontogram drawing;
    drawing.resize(kChartArea);
    QImage image(kChartArea, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        drawing.setSlots([&texts](const QString& fdi) { return texts.value(fdi); });
        drawing.render(&image);
    }
}
BENCHMARK(BM_OdontogramColouredAndShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    return runBenchmarks(argc, argv) ? 0 : 1;
}
