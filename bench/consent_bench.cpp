// SPDX-License-Identifier: GPL-3.0-or-later

// Consent forms on a practice of its own: filling a form for a patient and drawing it on a page
// (what the preview shows), and the treatment entry's check of a charged line's category for a
// patient who signed 50 forms. Run through scripts/bench (a release build).
#include "BenchSupport.h"
#include "common/PrintSurface.h"
#include "practice/ConsentDocument.h"
#include "practice/ConsentForms.h"
#include "practice/PracticeTexts.h"
#include "practice/TextFields.h"
#include "store/Database.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Opened once in main and shared by both benchmarks; main resets it explicitly before returning.
std::shared_ptr<Database> g_db;
qint64 g_patient = 0;
// The last signed form whose name contains "Endodonzia". It stays default-constructed when no
// starting form has that name, and both benchmarks read its id and name.
consentforms::Form g_endodontics;

// The 50 signed forms: every starting form in turn, each signed as a small PDF.
void signFifty(Database& db) {
    const QList<consentforms::Form> forms = consentforms::forms(db);
    // Forms are taken round-robin by i % forms.size(). With seven starting forms, 50 = 7 × 7 + 1,
    // so the first form is signed eight times and the others seven.
    for (int i = 0; i < 50; ++i) {
        const consentforms::Form& form = forms[i % forms.size()];
        consentforms::Signing s;
        s.patient = g_patient;
        s.form = form.id;
        s.version = form.version;
        // The signings are one day apart, from 1 January to 19 February 2026.
        s.date = QDate(2026, 1, 1).addDays(i);
        s.source = consentforms::Source::File;
        // A 9-byte PDF header plus 20,000 filler bytes makes 20,009 bytes per signed document.
        s.document = QByteArray("%PDF-1.4\n") + QByteArray(20000, 'x');
        consentforms::sign(db, s, std::nullopt);
        if (form.name.contains(QStringLiteral("Endodonzia")))
            g_endodontics = form;
    }
}

void BM_FillAndShowForm(benchmark::State& state) {
    QImage page(QSize(1240, 1754), QImage::Format_RGB32);
    for (auto _ : state) {
        // The text, the card values and the writer are all made inside the loop, so each iteration
        // times the whole fill-and-draw path, not only the drawing.
        const auto text = practicetexts::current(*g_db, consentforms::textKey(g_endodontics.id));
        textfields::Values values = textfields::cardValues(*g_db, g_patient, QDate(2026, 3, 5));
        values[QStringLiteral("prestazioni")] = QStringLiteral("Devitalizzazione 36");
        const QString filled = textfields::fill(text->text, values);
        QPdfWriter writer(QDir::temp().filePath(QStringLiteral("corvella-consent-bench.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        PrintSurface surface(writer);
        consentdocument::draw(
            surface, {filled, QStringLiteral("Firma del paziente"), g_endodontics.name, QImage()});
        surface.endDocument();
        benchmark::DoNotOptimize(surface.pageCount());
    }
}

void BM_ConsentCheckAtCharging(benchmark::State& state) {
    QStringList lacking;
    for (auto _ : state) {
        // categoryOf is called inside the loop, so the lookup through the map set in main is timed
        // as well.
        lacking = consentforms::lackingConsent(
            *g_db, g_patient,
            {consentforms::categoryOf(*g_db, QStringLiteral("Devitalizzazione molare"))});
    }
    // Only the last iteration's result is checked. A non-empty list means the signed forms did not
    // cover the charged line's category.
    if (!lacking.isEmpty())
        state.SkipWithError("the signed consent was not found");
}

} // namespace

BENCHMARK(BM_FillAndShowForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsentCheckAtCharging)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QGuiApplication qapp(argc, argv);
    QTemporaryDir dir;
    g_db = Database::create(QDir(dir.path()).filePath(QStringLiteral("Corvella.mdb")),
                            QDate(2026, 3, 5));
    // The doubled quote in 'D''Alì' is SQL's escape for the apostrophe, so the name reaches the
    // store as written.
    g_db->exec(QStringLiteral("INSERT INTO Pazienti (cognome, Nome, \"Data di nascita\", "
                              "CodFiscalePaz, Indirizzo) VALUES ('Niccolò', 'D''Alì', "
                              "'1980-04-02', 'DLANCC80D02H501X', 'Via Roma 1, Forlì')"));
    // The store was created empty just above, so the largest ID is the row just inserted.
    g_patient = g_db->scalar(QStringLiteral("SELECT MAX(ID) FROM Pazienti")).toLongLong();
    signFifty(*g_db);
    // Maps the charged line's description to a category. It is set after the signing and before
    // any benchmark reads it.
    consentforms::setCategoryMap(
        *g_db, {{QStringLiteral("Devitalizzazione molare"), QStringLiteral("Endodonzia")}});
    const bool ran = runBenchmarks(argc, argv);
    // Closes the database while the QTemporaryDir holding its file still exists; the global would
    // otherwise outlive main and the directory's removal.
    g_db.reset();
    return ran ? 0 : 1;
}
