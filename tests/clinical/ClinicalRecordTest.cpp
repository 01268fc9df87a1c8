// SPDX-License-Identifier: GPL-3.0-or-later

#include "clinical/ClinicalRecord.h"
#include "chart/WorksChart.h"
#include "clinical/PhotoArchive.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "support/TestEngine.h"
#include "ui/Binder.h"
#include "ui/PictureBox.h"
#include "ui/TabSet.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// What a control shows: 1 or 0 for a check box, its plain text otherwise.
QVariant shownValue(QWidget* w) {
    // Check boxes are tested first and give ints, so they compare with the 1 expected for ticked
    // columns. Any other kind of widget gives an empty QVariant, which matches no expected value.
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked() ? 1 : 0;
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* rich = qobject_cast<QTextEdit*>(w))
        return rich->toPlainText();
    return {};
}

const QString kOpenRecord = QStringLiteral("Cartella clinica");
const QString kOpenChart = QStringLiteral("Lavori da eseguire / Memorandum");

class ClinicalRecordTest : public CardFixture {
protected:
    // The record is taken with loaded<>() after the card's command, so the check proves that the
    // command itself loaded and showed it.
    ClinicalRecord& openRecord(qint64 id) {
        TestApp::trigger(&openCard(id), kOpenRecord);
        ClinicalRecord* record = t.app().loaded<ClinicalRecord>();
        EXPECT_TRUE(record && record->isVisible());
        return *record;
    }
    // Controls carry their column's name, so a lookup by column finds the control; a missing one
    // is reported with the column's name.
    template <class W> W* control(QWidget* screen, const QString& column) {
        W* w = screen->findChild<W*>(column);
        EXPECT_NE(w, nullptr) << column.toStdString();
        return w;
    }
};

TEST_F(ClinicalRecordTest, OpensOnTheCardsPatientWithItsTabs) {
    ClinicalRecord& record = openRecord(3);
    EXPECT_EQ(record.windowTitle(), "Cartella clinica");
    // The record opens on "Trattamento in corso", the fifth of the nine tabs, and hides the card.
    EXPECT_EQ(record.tabs().current(), "Trattamento in corso");
    EXPECT_EQ(record.tabs().captions(),
              (QStringList{"Esame anamnestico", "Analisi dei modelli", "Esame funzionale",
                           "Ortodonzia", "Trattamento in corso", "Parodontologia",
                           "Piano di trattamento", "Protesi", "Chirurgia"}));
    EXPECT_EQ(control<QLabel>(&record, "cognome")->text(), "ROSSI");
    EXPECT_EQ(control<QLabel>(&record, "Nome")->text(), "Mario");
    // The patient's ID is shown but cannot be edited. "Data tracciato" and "ContenzBite" are
    // read-only, which is why the next test leaves them out.
    EXPECT_FALSE(control<QLineEdit>(&record, "ID")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(&record, "ID")->text(), "3");
    EXPECT_TRUE(control<QLineEdit>(&record, "Data tracciato")->isReadOnly());
    EXPECT_TRUE(control<QPlainTextEdit>(&record, "ContenzBite")->isReadOnly());
    EXPECT_FALSE(card().isVisible());
    // The client area holds the whole layout below the menu bar.
    const QWidget* tabs = &record.tabs();
    EXPECT_LE(tabs->geometry().bottom(), record.centralWidget()->height());
    EXPECT_LE(tabs->geometry().right(), record.centralWidget()->width());
}

// Every clinical column through its control: typed, ticked or chosen, stored by "&Scheda",
// shown again by a record loaded anew. Text beyond a column's limit is cut at the limit.
TEST_F(ClinicalRecordTest, EveryClinicalColumnRoundTripsThroughItsControl) {
    ClinicalRecord& record = openRecord(3);
    const TableDef& patients = *schema::table("Pazienti");
    const QStringList notClinical = {"Nome", "cognome", "ID", "Data tracciato", "ContenzBite"};
    QHash<QString, QVariant> expected;
    // Each box filled to its column's limit: the whole text is stored and shown again.
    auto full = [](const QString& column, int limit) {
        // For "testo1" with limit 100, "testo1 testo di prova " is 22 characters; 30 copies make
        // 660, and cutting leaves 100.
        return (column + QStringLiteral(" testo di prova ")).repeated(30).left(limit);
    };
    // Each widget named after a Pazienti column is filled once. A column with two controls, such
    // as occlabituale, is skipped the second time, since both controls show the same value.
    for (QWidget* w : record.findChildren<QWidget*>()) {
        const QString column = w->objectName();
        const int c = patients.columnIndex(column);
        if (c < 0 || notClinical.contains(column) || expected.contains(column))
            continue;
        const int limit = patients.columns[c].limit;
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // A ticked box is expected to store 1.
            box->setChecked(true);
            expected.insert(column, 1);
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->setText(full(column, limit));
            expected.insert(column, full(column, limit));
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->setPlainText(full(column, limit));
            expected.insert(column, full(column, limit));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // collab takes typed text. The other combos take their last item, for example "III"
            // for clcansx.
            if (column == u"collab") {
                combo->setEditText("Discreta");
            } else {
                combo->setCurrentIndex(combo->count() - 1);
            }
            expected.insert(column, combo->currentText());
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            // Rich-text boxes get markup, and only the plain text is expected back.
            rich->setHtml("<p><b>" + column + "</b> note</p>");
            expected.insert(column, column + " note");
        }
    }
    // Each clinical column has its control: the record's, the X-ray flags the chart shares.
    for (const char* column : {"testo1",
                               "testo10",
                               "testo11",
                               "Lichen",
                               "ansia",
                               "clmoldx",
                               "clcansx",
                               "cbsx",
                               "devlineamed",
                               "asimm",
                               "leeway",
                               "ipert",
                               "ipot",
                               "compet",
                               "incompet",
                               "respor",
                               "ipermob",
                               "Prev2",
                               "posizrip",
                               "occlabituale",
                               "ConclusioniDiaPro",
                               "el2d",
                               "el3s",
                               "tfinatto",
                               "tfsost",
                               "tfdaatt",
                               "teo",
                               "del",
                               "inusoteo",
                               "sospteo",
                               "daapplteo",
                               "rxmanodarich",
                               "rxmrich",
                               "rxmeseg",
                               "estreseg",
                               "estrdaeseg",
                               "collab",
                               "igiene",
                               "tipologia",
                               "semaforoSI",
                               "semaforoNo",
                               "remember",
                               "11cc",
                               "28cc",
                               "38cc",
                               "41cc",
                               "IndicePlacca",
                               "IndiceSanguinam",
                               "piano di tratt",
                               "Ipermax",
                               "Normomax",
                               "Ipomax",
                               "Aperturaorridotta",
                               "Aperturaornorm",
                               "Aperturaoraum",
                               "Bruxomania",
                               "LegaColore"})
        EXPECT_TRUE(expected.contains(column)) << column;
    // These lines check the chosen combo values and the limits of three columns: 50, 100 and 255
    // characters.
    EXPECT_EQ(expected.value("collab"), "Discreta");
    EXPECT_EQ(expected.value("clcansx"), "III");
    EXPECT_EQ(expected.value("occlabituale").toString().size(), 50);
    EXPECT_EQ(expected.value("testo1").toString().size(), 100);
    EXPECT_EQ(expected.value("LegaColore").toString().size(), 255);

    // "&Scheda" stores the edits, hides the record and shows the card, and no message may appear.
    TestApp::trigger(&record, "&Scheda");
    EXPECT_TRUE(card().isVisible());
    EXPECT_FALSE(record.isVisible());
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << t.dialogs().texts().join('|').toStdString();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = stored(it.key(), 3);
        // Rich-text columns may be stored as HTML, so they are compared as plain text. Int values
        // check that ticked boxes stored 1; the rest compare as text.
        if (qobject_cast<QTextEdit*>(record.findChild<QWidget*>(it.key())))
            EXPECT_EQ(QTextDocumentFragment::fromHtml(value.toString()).toPlainText(),
                      it.value().toString())
                << it.key().toStdString();
        else if (it.value().typeId() == QMetaType::Int)
            EXPECT_EQ(value.toInt(), 1) << it.key().toStdString();
        else
            EXPECT_EQ(value.toString(), it.value().toString()) << it.key().toStdString();
    }

    // Closing unloads the record, so the next open reads every control from the store.
    t.app().closeScreen(record);
    TestApp::settle();
    ClinicalRecord& again = openRecord(3);
    ASSERT_NE(&again, nullptr);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QWidget* w = again.findChild<QWidget*>(it.key());
        EXPECT_EQ(shownValue(w), it.value()) << it.key().toStdString();
    }
}

TEST_F(ClinicalRecordTest, TypedLimitsHold) {
    ClinicalRecord& record = openRecord(3);
    record.tabs().setCurrent("Parodontologia");
    QLineEdit* tooth = control<QLineEdit>(&record, "16cc");
    // Typing 60 characters into a tooth box keeps 50, and typing 110 into the surgery notes keeps
    // 100. Both boxes cut typed text at their column's limit.
    QTest::keyClicks(tooth, QString(60, u'x'));
    EXPECT_EQ(tooth->text().size(), 50);
    record.tabs().setCurrent("Chirurgia");
    auto* surgery = control<QPlainTextEdit>(&record, "testo11");
    QTest::keyClicks(surgery, QString(110, u'y'));
    EXPECT_EQ(surgery->toPlainText().size(), 100);
}

TEST_F(ClinicalRecordTest, SharedAndSeparateColumns) {
    ClinicalRecord& record = openRecord(3);
    // occlabituale has two controls, one on Protesi and one on Esame funzionale. Typing in one
    // must show in the other at once, while the column is stored once.
    const QList<QPlainTextEdit*> habitual = record.findChildren<QPlainTextEdit*>("occlabituale");
    ASSERT_EQ(habitual.size(), 2);
    QPlainTextEdit* onProsthetics =
        record.tabs().page("Protesi")->findChild<QPlainTextEdit*>("occlabituale");
    QPlainTextEdit* onFunctional =
        record.tabs().page("Esame funzionale")->findChild<QPlainTextEdit*>("occlabituale");
    ASSERT_TRUE(onProsthetics && onFunctional);
    record.tabs().setCurrent("Protesi");
    QTest::keyClicks(onProsthetics, "morso profondo");
    EXPECT_EQ(onFunctional->toPlainText(), "morso profondo") << "shown on the other tab at once";

    control<QCheckBox>(&record, "compet")->setChecked(true);
    TestApp::trigger(&record, "&Scheda");
    EXPECT_EQ(stored("occlabituale", 3).toString(), "morso profondo");
    EXPECT_EQ(stored("compet", 3).toInt(), 1);
    EXPECT_EQ(stored("incompet", 3).toInt(), 0) << "\"Incompetenti\" has its own column";

    // "Eseguito" under "Telecranio" is "Eseguita" under "Ortopanoramica" on the chart, and back.
    ClinicalRecord& again = openRecord(3);
    // again is the same record screen, opened anew. rxmeseg is one column shared with the chart,
    // so a tick made in either screen shows in the other after storing and reopening.
    control<QCheckBox>(&again, "rxmeseg")->setChecked(true);
    TestApp::trigger(&again, "&Scheda");
    TestApp::trigger(&card(), kOpenChart);
    WorksChart& chart = t.app().screen<WorksChart>();
    ASSERT_TRUE(chart.isVisible());
    EXPECT_TRUE(control<QCheckBox>(&chart, "rxmeseg")->isChecked());
    control<QCheckBox>(&chart, "rxmeseg")->setChecked(false);
    TestApp::trigger(&chart, "&Scheda");
    TestApp::trigger(&card(), kOpenRecord);
    // The record is reopened through the card's command, so the chart's untick is read back here.
    EXPECT_FALSE(control<QCheckBox>(&again, "rxmeseg")->isChecked());
}

TEST_F(ClinicalRecordTest, AttentionOnTheCardFollowsTheRecordsYes) {
    ClinicalRecord& record = openRecord(3);
    // The card's warning label follows semaforoSI of the shown patient and is read each time the
    // card becomes active.
    QLabel* warning = card().findChild<QLabel*>("imgAttenzione");
    control<QCheckBox>(&record, "semaforoSI")->setChecked(true);
    TestApp::trigger(&record, "&Scheda");
    EXPECT_TRUE(warning->isVisible()) << "the card warns as soon as it is active again";

    TestApp::trigger(&card(), kOpenRecord);
    control<QCheckBox>(&record, "semaforoSI")->setChecked(false);
    TestApp::trigger(&record, "&Scheda");
    EXPECT_FALSE(warning->isVisible());

    // Patient 4 has no warning; a card not yet stored has none and no message either.
    db->exec("UPDATE Pazienti SET semaforoSI = 1 WHERE ID = 3");
    t.app().hide(card());
    openCard(3);
    EXPECT_TRUE(warning->isVisible()) << "read at every activation";
    t.app().hide(card());
    openCard(4);
    EXPECT_FALSE(warning->isVisible());
    // A new patient that is not yet stored shows no warning and raises no message on activation.
    TestApp::trigger(&card(), "Aggiungi nuovo paziente");
    t.app().hide(card());
    t.app().show(card());
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
}

TEST_F(ClinicalRecordTest, ShowsTheAgeOfItsOwnPatient) {
    const struct {
        qint64 id;
        const char* years;
        const char* months;
    } cases[] = {{3, "55", "10"}, {4, "26", "2"}, {3, "55", "10"}};
    for (const auto& c : cases) {
        ClinicalRecord& record = openRecord(c.id);
        EXPECT_EQ(record.findChild<QLabel*>("lblAnni")->text(), c.years) << c.id;
        EXPECT_EQ(record.findChild<QLabel*>("lblMesi")->text(), c.months) << c.id;
        TestApp::trigger(&record, "&Scheda");
    }
    // With no birth date, the years label is emptied and hidden.
    db->exec("UPDATE Pazienti SET \"Data di nascita\" = NULL WHERE ID = 4");
    ClinicalRecord& record = t.app().screen<ClinicalRecord>();
    // Moving the record's own recordset to patient 4 reloads the labels without passing through
    // the card.
    record.records().seek(Recordset::Index::PrimaryKey, 4);
    EXPECT_EQ(record.findChild<QLabel*>("lblAnni")->text(), "");
    EXPECT_FALSE(record.findChild<QLabel*>("lblAnni")->isVisibleTo(&record));
}

TEST_F(ClinicalRecordTest, CardChecksBeforeOpeningIt) {
    const struct {
        const char* command;
        const char* surname;
        QStringList messages;
    } cases[] = {
        {"Cartella clinica",
         "123",
         {"I caratteri immessi non sono validi!",
          "Raccolta dei dati indispensabili non completa! I campi Nome, Cognome e Data di "
          "nascita sono obbligatori."}},
        {"Lavori da eseguire / Memorandum",
         "",
         {"Raccolta dei dati indispensabili non completa! I campi Nome, Cognome e Data di "
          "nascita sono obbligatori."}},
    };
    // The card validates itself before opening either screen. A surname of digits gives the
    // invalid-characters message and then the missing-data one, while an empty surname gives only
    // the second. The card stays active and the stored surname is untouched; the text is restored
    // for the next case.
    for (const auto& c : cases) {
        PatientCard& theCard = openCard(3);
        t.dialogs().clear();
        theCard.findChild<QLineEdit*>("cognome")->setText(c.surname);
        TestApp::trigger(&theCard, c.command);
        EXPECT_EQ(t.dialogs().texts(), c.messages) << c.command;
        EXPECT_TRUE(theCard.isVisible()) << c.command;
        EXPECT_EQ(t.app().activeScreen(), &theCard) << c.command;
        EXPECT_EQ(stored("cognome", 3).toString(), "ROSSI");
        theCard.findChild<QLineEdit*>("cognome")->setText("ROSSI");
    }
}

// A save that fails is shown, and the screen stays open with its edits.
TEST_F(ClinicalRecordTest, FailedSavesAreNeverSilent) {
    // Each case gives the card command that opens a screen, the command that leaves it, how to
    // reach the screen, one edit, and how to see that the edit is still there.
    const struct {
        const char* opener;
        const char* leave;
        std::function<Screen*(App&)> screen;
        std::function<void(Screen*)> edit;
        std::function<bool(Screen*)> editKept;
    } cases[] = {
        {"Cartella clinica", "&Scheda",
         [](App& app) -> Screen* { return &app.screen<ClinicalRecord>(); },
         [](Screen* s) { s->findChild<QPlainTextEdit*>("testo1")->setPlainText("penicillina"); },
         [](Screen* s) {
             return s->findChild<QPlainTextEdit*>("testo1")->toPlainText() == "penicillina";
         }},
        {"Lavori da eseguire / Memorandum", "&Scheda",
         [](App& app) -> Screen* { return &app.screen<WorksChart>(); },
         [](Screen* s) { s->findChild<QTextEdit*>("16")->setPlainText("Fatto: otturazione"); },
         [](Screen* s) {
             return s->findChild<QTextEdit*>("16")->toPlainText() == "Fatto: otturazione";
         }},
        {"Immagini", "&Esci", [](App& app) -> Screen* { return &app.screen<PhotoArchive>(); },
         [](Screen* s) {
             // A small PNG is made in memory and handed to the Binder as a loaded file would be,
             // so no file dialog is needed.
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::blue);
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             image.save(&buffer, "PNG");
             auto* archive = static_cast<PhotoArchive*>(s);
             archive->findChild<Binder*>()->setPicture(archive->picture(1), png);
         },
         [](Screen* s) { return !static_cast<PhotoArchive*>(s)->picture(1)->isEmpty(); }},
    };
    for (const auto& c : cases) {
        PatientCard& theCard = openCard(3);
        TestApp::trigger(&theCard, c.opener);
        Screen* screen = c.screen(t.app());
        ASSERT_TRUE(screen->isVisible()) << c.opener;
        // Writes to Pazienti are refused from here until allowUpdates() below, so leaving must
        // fail.
        testengine::refuseUpdates(*db, "Pazienti");
        t.dialogs().clear();
        c.edit(screen);
        TestApp::trigger(screen, c.leave);
        // Exactly one message containing "scrittura rifiutata" is expected. The screen stays in
        // front with its edit, and the card stays hidden.
        ASSERT_EQ(t.dialogs().messages.size(), 1) << c.opener;
        EXPECT_TRUE(t.dialogs().messages[0].text.contains("scrittura rifiutata")) << c.opener;
        EXPECT_TRUE(screen->isVisible()) << c.opener;
        EXPECT_FALSE(theCard.isVisible()) << c.opener;
        EXPECT_TRUE(c.editKept(screen)) << c.opener;

        // With writes allowed again, the same leave command stores the kept edit without a message
        // and shows the card.
        testengine::allowUpdates(*db, "Pazienti");
        t.dialogs().clear();
        TestApp::trigger(screen, c.leave);
        EXPECT_TRUE(t.dialogs().messages.isEmpty()) << c.opener;
        EXPECT_TRUE(theCard.isVisible()) << c.opener;
    }
    // The values stored after the retries are the ones entered while writes were refused.
    EXPECT_EQ(stored("testo1", 3).toString(), "penicillina");
    EXPECT_FALSE(stored("Foto2", 3).isNull());
}

TEST_F(ClinicalRecordTest, MenusPrintAndLeave) {
    ClinicalRecord& record = openRecord(3);
    TestApp::trigger(&record, "Stam&pa");
    ASSERT_FALSE(t.app().lastPrintTranscript().isEmpty());
    EXPECT_TRUE(t.app().lastPrintTranscript()[0].endsWith(" frmCartellaClinica"));
    // The print dialog count rises by one even when the dialog is cancelled, and a cancelled print
    // adds nothing to the transcript.
    const int printed = t.dialogs().printDialogs;
    t.dialogs().printAnswers = {false};
    const QStringList before = t.app().lastPrintTranscript();
    record.tabs().setCurrent("Protesi");
    TestApp::trigger(&record, "Stam&pa");
    EXPECT_EQ(t.dialogs().printDialogs, printed + 1);
    EXPECT_EQ(t.app().lastPrintTranscript(), before) << "a cancelled print prints nothing";

    control<QPlainTextEdit>(&record, "LegaColore")->setPlainText("oro giallo");
    // "&Menu" also stores pending edits, then shows the main menu instead of the card.
    TestApp::trigger(&record, "&Menu");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(record.isVisible());
    EXPECT_EQ(stored("LegaColore", 3).toString(), "oro giallo");

    openRecord(3);
    // The window's close box returns to the card, as "&Scheda" does.
    record.close();
    TestApp::settle();
    EXPECT_TRUE(card().isVisible()) << "the close box shows the card";
}

TEST_F(ClinicalRecordTest, NotesLinesFromOtherScreensAreStoredAtOnce) {
    ClinicalRecord& record = openRecord(3);
    // A pending edit in testo2 checks that adding notes stores only the notes.
    control<QPlainTextEdit>(&record, "testo2")->setPlainText("pendente");
    // addNote writes to the remember column at once, appending each line in the order added.
    t.app().patientRecord().addNote(3, "   05/03/2026  Importante:  allergia al lattice");
    t.app().patientRecord().addNote(3, "   05/03/2026  Importante:  cardiopatico");
    const QString notes =
        QTextDocumentFragment::fromHtml(stored("remember", 3).toString()).toPlainText();
    EXPECT_EQ(notes, "   05/03/2026  Importante:  allergia al lattice\n"
                     "   05/03/2026  Importante:  cardiopatico");
    EXPECT_TRUE(stored("testo2", 3).isNull()) << "the record's own edits stay pending";
}

} // namespace
