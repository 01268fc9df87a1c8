// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/Estimate.h"
#include "chart/WorksChart.h"
#include "common/QuotedLineFile.h"
#include "documents/EstimateDocument.h"
#include "ledger/PatientDiary.h"
#include "registry/PatientCard.h"
#include "store/PatientFiles.h"
#include "store/PriceList.h"
#include "store/Recordset.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "ui/ToothSlots.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

const QString kOpenEstimate = QStringLiteral("Preventivo / Impostazione lavori da eseguire  ");
const QString kAdd = QStringLiteral("Aggiungi al  preventivo");
const QString kRemove = QStringLiteral("Rimuovi dal preventivo");
const QString kComma =
    QStringLiteral("Prima dei decimali deve essere utilizzato il punto e non la virgola.");

class EstimateTest : public CardFixture {
protected:
    Estimate& openEstimate(qint64 id) {
        TestApp::trigger(&openCard(id), kOpenEstimate);
        Estimate& estimate = t.app().screen<Estimate>();
        EXPECT_TRUE(estimate.isVisible());
        EXPECT_EQ(t.app().activeScreen(), &estimate);
        return estimate;
    }
    void type(Estimate& e, const QString& reference, const QString& service,
              const QString& amount) {
        e.findChild<QComboBox*>("cmbRiferimento")->setEditText(reference);
        e.findChild<QComboBox*>("cmbPrestazione")->setEditText(service);
        e.findChild<QLineEdit*>("txtImporto")->setText(amount);
    }
    void add(Estimate& e, const QString& reference, const QString& service, const QString& amount) {
        type(e, reference, service, amount);
        TestApp::click(e.centralWidget(), kAdd);
    }
    void select(Estimate& e, int row) {
        QListView* list = e.lineList();
        list->setCurrentIndex(list->model()->index(row, 0));
    }
    static QString total(Estimate& e) { return e.findChild<QLineEdit*>("int2")->text(); }
    static QString log(Estimate& e) { return e.findChild<QTextEdit*>("abitviz")->toPlainText(); }
    QString listPath(qint64 id, const QString& surname) {
        return PatientFiles(ProgramFolder(t.folder())).path(id, surname);
    }
    QStringList fileItems(qint64 id, const QString& surname) {
        return quotedfile::read(listPath(id, surname)).value_or(QStringList{"<missing>"});
    }
    void writeFile(qint64 id, const QString& surname, const QStringList& items) {
        QDir(t.folder()).mkpath("Prv");
        ASSERT_TRUE(quotedfile::write(listPath(id, surname), items));
    }
    void leave(Estimate& e) { TestApp::trigger(&e, "&Scheda"); }
    QStringList texts() {
        return t.app()
            .lastPrintTranscript()
            .filter(QRegularExpression("^text "))
            .replaceInStrings(QRegularExpression("^text p\\d+ x\\d+ y\\d+ "), "");
    }
};

TEST(EstimateLine, AmountOfALine) {
    const struct {
        const char* line;
        std::optional<Amount> amount;
    } cases[] = {
        {"16:  Otturazione ( )      60     05/03/2026", Amount::fromEuro(60)},
        {"Altro:  Igiene ( )      123456.5     05/03/2026", Amount{1234565000}},
        {"Altro:  Visita ( )      0     05/03/2026", Amount{}},
        {"XY:  nota libera", std::nullopt},
        {"16:  Otturazione ( )      60    05/03/2026", std::nullopt},
        {"16:  Otturazione ( )      60     05/03/26", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(estimate::lineAmount(c.line), c.amount) << c.line;
}

TEST_F(EstimateTest, LinesAreBuiltExactlyAndTheTotalFollowsThem) {
    Estimate& e = openEstimate(3);
    const struct {
        const char* amount;
        const char* line;
        const char* total;
    } cases[] = {
        {"60", "16:  Otturazione ( )      60     05/03/2026", "60"},
        {"12.50", "16:  Otturazione ( )      12.5     05/03/2026", "72.5"},
        {"abc", "16:  Otturazione ( )      0     05/03/2026", "72.5"},
        {"123456", "16:  Otturazione ( )      123456     05/03/2026", "123528.5"},
    };
    for (const auto& c : cases) {
        add(e, "16", "Otturazione ( )", c.amount);
        EXPECT_EQ(e.lines().last(), c.line);
        EXPECT_EQ(total(e), c.total) << c.amount;
    }
    EXPECT_TRUE(t.dialogs().messages.isEmpty());

    add(e, "16", "Otturazione ( )", "12,5");
    EXPECT_EQ(t.dialogs().texts(), QStringList{kComma});
    EXPECT_EQ(e.lines().size(), 4);
    EXPECT_EQ(total(e), "123528.5");

    // The six-digit line takes its whole amount away; a line with no amount takes nothing.
    select(e, 3);
    TestApp::click(e.centralWidget(), kRemove);
    EXPECT_EQ(total(e), "72.5");
    auto* model = qobject_cast<QStringListModel*>(e.lineList()->model());
    model->setStringList(model->stringList() << "XY:  nota libera");
    select(e, 3);
    TestApp::click(e.centralWidget(), kRemove);
    EXPECT_EQ(total(e), "72.5");
    EXPECT_EQ(e.lines().size(), 3);

    leave(e);
    EXPECT_EQ(stored("int2", 3).toString(), "72.5");
    EXPECT_EQ(fileItems(3, "ROSSI").size(), 3);
}

TEST_F(EstimateTest, AddingChecksServiceAmountAndReferenceInOrder) {
    Estimate& e = openEstimate(3);
    const struct {
        const char* reference;
        const char* service;
        const char* amount;
        const char* message;
    } cases[] = {
        {"", "", "", "Devi specificare la prestazione!"},
        {"", "Visita", "", "Devi specificare l'importo!"},
        {"", "Visita", "50", "Devi specificare il riferimento."},
    };
    for (const auto& c : cases) {
        t.dialogs().clear();
        add(e, c.reference, c.service, c.amount);
        EXPECT_EQ(t.dialogs().texts(), QStringList{c.message});
    }
    EXPECT_TRUE(e.lines().isEmpty());
    EXPECT_EQ(total(e), "");
}

TEST_F(EstimateTest, TheFileIsReadOnActivationAndWrittenOnDeactivation) {
    writeFile(3, "ROSSI", {"11:  Corona ( )      600     01/03/2026"});
    ASSERT_TRUE(pricelist::write(ProgramFolder(t.folder()).tariffarioPath(),
                                 {pricelist::makeEntry("Visita", "50")}));
    Estimate& e = openEstimate(3);
    EXPECT_EQ(e.lines(), QStringList{"11:  Corona ( )      600     01/03/2026"});
    auto* services = e.findChild<QComboBox*>("cmbPrestazione");
    ASSERT_EQ(services->count(), 1);
    services->activated(0);
    EXPECT_EQ(services->currentText(), "Visita ( )");
    EXPECT_EQ(e.findChild<QLineEdit*>("txtImporto")->text(), "50");
    e.findChild<QComboBox*>("cmbRiferimento")->setEditText("Altro");
    TestApp::click(e.centralWidget(), kAdd);
    leave(e);
    EXPECT_EQ(fileItems(3, "ROSSI"), (QStringList{"11:  Corona ( )      600     01/03/2026",
                                                  "Altro:  Visita ( )      50     05/03/2026"}));
    EXPECT_TRUE(e.lines().isEmpty());

    // A patient with no file gets an empty one.
    Estimate& other = openEstimate(4);
    EXPECT_TRUE(other.lines().isEmpty());
    EXPECT_TRUE(QFile::exists(listPath(4, "BIANCHI")));
}

TEST_F(EstimateTest, AnUnreadableFileIsLeftAloneAndAFailedWriteLosesNothing) {
    // A folder where the file should be: it exists and cannot be read.
    QDir(t.folder()).mkpath("Prv/3ROSSI");
    Estimate& e = openEstimate(3);
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{"Impossibile leggere il preventivo dal file 3ROSSI."});
    t.dialogs().clear();
    add(e, "16", "Visita", "50");
    EXPECT_TRUE(e.lines().isEmpty());
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{"Impossibile leggere il preventivo dal file 3ROSSI."});
    leave(e);
    EXPECT_TRUE(QFileInfo(listPath(3, "ROSSI")).isDir());
    ASSERT_TRUE(QDir(listPath(3, "ROSSI")).removeRecursively());

    // The file cannot be written: the list stays on screen and goes to its file later.
    t.dialogs().clear();
    openEstimate(3);
    add(e, "16", "Visita", "50");
    ASSERT_TRUE(QFile::remove(listPath(3, "ROSSI")));
    QDir(t.folder()).mkpath("Prv/3ROSSI");
    leave(e);
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{"Impossibile salvare il preventivo nel file 3ROSSI."});
    EXPECT_EQ(e.lines().size(), 1);
    ASSERT_TRUE(QDir(listPath(3, "ROSSI")).removeRecursively());
    t.dialogs().clear();
    openEstimate(4);
    EXPECT_EQ(fileItems(3, "ROSSI"), QStringList{"16:  Visita      50     05/03/2026"});
    EXPECT_TRUE(e.lines().isEmpty()) << "the other patient's list, empty";
}

TEST_F(EstimateTest, SavingAllPutsToothLinesInFrontAndOtherLinesInTheNotes) {
    db->exec("UPDATE Pazienti SET \"21\" = 'Fatto: vecchia otturazione' WHERE ID = 3");
    writeFile(3, "ROSSI",
              {"16:  Otturazione ( )      60     01/03/2026",
               "Altro:  Igiene ( )      80     01/03/2026",
               "21:  Corona ( )      600     02/03/2026", "XY:  Consulenza      0     02/03/2026",
               "16:  Devitalizzazione ( )      200     03/03/2026",
               "Altro:  Sbiancamento ( )      150     03/03/2026"});
    Estimate& e = openEstimate(3);
    e.findChild<QLineEdit*>("int2")->setText("1090");
    TestApp::click(e.centralWidget(), "Salva tutto in odontogramma");
    WorksChart& chart = t.app().screen<WorksChart>();
    EXPECT_EQ(t.app().activeScreen(), &chart);
    ToothSlots& teeth = chart.toothSlots();
    EXPECT_EQ(teeth.box("16")->toPlainText(),
              "Da Fare:  Devitalizzazione ( )      200     03/03/2026\n"
              "Da Fare:  Otturazione ( )      60     01/03/2026\n");
    EXPECT_EQ(teeth.box("21")->toPlainText(),
              "Da Fare:  Corona ( )      600     02/03/2026\nFatto: vecchia otturazione");
    EXPECT_EQ(teeth.notes()->toPlainText(),
              "Altro:  Igiene ( )      80     01/03/2026   > Note:\n"
              "Altro:  Sbiancamento ( )      150     03/03/2026   > Note:");
    EXPECT_EQ(log(e), "05/03/2026:   Salvato in ODG preventivo di Euro  1090  ");
    EXPECT_EQ(stored("abitviz", 3).isNull(), false);
    EXPECT_EQ(fileItems(3, "ROSSI").size(), 6) << "the lines stay in the estimate";
}

TEST_F(EstimateTest, AddingTheSelectedLine) {
    writeFile(3, "ROSSI",
              {"XY:  Consulenza      0     02/03/2026", "21:  Corona ( )      600     02/03/2026",
               "Altro:  Igiene ( )      80     01/03/2026"});
    Estimate& e = openEstimate(3);
    TestApp::click(e.centralWidget(), "Aggiungi selezionato in odontogramma");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text, " E' necessario prima effettuare una selezione.  ");
    EXPECT_EQ(t.dialogs().messages[0].title, " Richiesta dati");

    const struct {
        int row;
        const char* logged;
        bool chartShown;
    } cases[] = {
        {0, "Aggiunto  XY:  Consulenza      0     02/03/2026", false},
        {1, "Aggiunto  21:  Corona ( )      600     02/03/2026", false},
        {2, "Aggiunto Altro:  Igiene ( )      80     01/03/2026", true},
    };
    for (const auto& c : cases) {
        select(e, c.row);
        TestApp::click(e.centralWidget(), "Aggiungi selezionato in odontogramma");
        EXPECT_TRUE(log(e).endsWith(c.logged)) << log(e).toStdString();
        EXPECT_EQ(t.app().activeScreen() == &t.app().screen<WorksChart>(), c.chartShown);
    }
    ToothSlots& teeth = t.app().screen<WorksChart>().toothSlots();
    EXPECT_EQ(teeth.box("21")->toPlainText(), "Da Fare:  Corona ( )      600     02/03/2026\n");
    EXPECT_EQ(teeth.notes()->toPlainText(), "Altro:  Igiene ( )      80     01/03/2026   > Note:");
    for (const QString& fdi : ToothSlots::fdiByBox()) {
        if (fdi != "21") {
            EXPECT_EQ(teeth.box(fdi)->toPlainText(), "") << fdi.toStdString();
        }
    }
}

TEST_F(EstimateTest, DetailedAndSummaryPrintouts) {
    db->exec("UPDATE Setup SET intest1 = 'Studio Dentistico Dr. Neri', intest2 = 'Via Roma 1 "
             "Torino', intest3 = 'Tel. 011 555 1234'");
    Estimate& e = openEstimate(3);
    e.findChild<QPlainTextEdit*>("Prev1")->setPlainText("Prima riga\nSeconda riga");

    TestApp::trigger(&e, "&Dettagliato");
    const QStringList heading = {
        " Studio Dentistico Dr. Neri",
        " Via Roma 1 Torino",
        " Tel. 011 555 1234",
        " Preventivo",
        " Data:  05/03/2026",
        " Al/Alla sig. Mario   ROSSI   Si rilascia su richiesta per gli usi "
        "consentiti.",
        " Riferimento:   Tipo di prestazione:    Costo:    data "
        "inserimento in preventivo:",
        "   Il Totale ammonta ad Euro:     "};
    QStringList dots(3, QString(5, ' ') + QString(115, '.'));
    const QStringList foot =
        QStringList{"     Il piano di trattamento può variare per molteplici motivi e di "
                    "conseguenza il preventivo è soggetto a  modifiche.",
                    QString(5, ' ') + "Note:" + QString(108, '.')} +
        dots;
    EXPECT_EQ(texts(), heading + foot);
    EXPECT_TRUE(t.app().lastPrintTranscript().contains("font verdana 8 #000000"));
    EXPECT_EQ(log(e), "05/03/2026:   Eseguito preventivo dettagliato di euro:    ");

    for (int i = 0; i < 60; ++i)
        add(e, "1" + QString::number(1 + i % 8), "Otturazione ( )", "10");
    TestApp::trigger(&e, "&Dettagliato");
    const QStringList printed = texts();
    EXPECT_EQ(printed.mid(7, 60),
              QStringList(e.lines()).replaceInStrings(QRegularExpression("^"), "  "));
    EXPECT_EQ(printed[67], "   Il Totale ammonta ad Euro:   600  ");
    EXPECT_EQ(printed.mid(68), foot);
    EXPECT_TRUE(t.app().lastPrintTranscript().contains("page 2"));

    TestApp::trigger(&e, "&Sommario");
    QStringList summary = heading.mid(0, 5);
    summary << " Al/la sig. Mario   ROSSI   Si rilascia su richiesta per gli usi consentiti."
            << "Prima riga"
            << "Seconda riga";
    EXPECT_EQ(texts(), summary + foot);
    EXPECT_TRUE(log(e).endsWith("05/03/2026:   Stampato preventivo sommario."));
}

TEST_F(EstimateTest, NothingIsLoggedUnlessPrintedAndTheFormHidesTheEntryControls) {
    Estimate& e = openEstimate(3);
    t.dialogs().printAnswers = {false};
    TestApp::trigger(&e, "&Dettagliato");
    t.dialogs().previewAnswers = {false};
    TestApp::trigger(&e, "&Sommario");
    EXPECT_EQ(t.dialogs().previews, 1);
    EXPECT_EQ(log(e), "");

    TestApp::trigger(&e, "&Form");
    const QStringList transcript = t.app().lastPrintTranscript();
    ASSERT_FALSE(transcript.isEmpty());
    EXPECT_TRUE(transcript[0].endsWith(" FormPreventivo"));
    EXPECT_EQ(log(e), "");
    EXPECT_TRUE(e.findChild<QComboBox*>("cmbPrestazione")->isVisible());
    EXPECT_TRUE(TestApp::button(e.centralWidget(), kAdd)->isVisible());
}

TEST_F(EstimateTest, TheChartAndTheCardLeadToTheEstimateAndBack) {
    Estimate& e = openEstimate(3);
    EXPECT_EQ(e.records().id(), 3);
    TestApp::trigger(&e, "Odontogramma");
    WorksChart& chart = t.app().screen<WorksChart>();
    EXPECT_EQ(t.app().activeScreen(), &chart);
    EXPECT_EQ(chart.records().id(), 3);

    TestApp::trigger(&chart, "Preventivo / Piano di trattamento");
    EXPECT_EQ(t.app().activeScreen(), &e);
    EXPECT_FALSE(chart.isVisible());

    TestApp::trigger(&e, "&Scheda");
    EXPECT_EQ(t.app().activeScreen(), &card());
    EXPECT_EQ(card().records().id(), 3);
    TestApp::trigger(&card(), "&Preventivo / Piano di trattamento");
    EXPECT_EQ(t.app().activeScreen(), &e);
    EXPECT_EQ(t.app().screen<PatientDiary>().patientId(), "3") << "the diary follows the estimate";
    EXPECT_FALSE(t.app().screen<PatientDiary>().isVisible());
    TestApp::trigger(&e, "&Scheda");

    // The double-click on the agreement date gives today.
    openEstimate(4);
    QLineEdit* agreedOn = e.findChild<QLineEdit*>("int3");
    QTest::mouseDClick(agreedOn, Qt::LeftButton);
    EXPECT_EQ(agreedOn->text(), "05/03/2026");
    TestApp::trigger(&e, "&Esci");
    EXPECT_EQ(stored("int3", 4).toString(), "05/03/2026");

    // "&Diario" saves the row and shows the diary on the estimate's patient.
    openEstimate(4);
    agreedOn->setText("01/02/2026");
    TestApp::trigger(&e, "&Diario");
    PatientDiary& diary = t.app().screen<PatientDiary>();
    EXPECT_EQ(t.app().activeScreen(), &diary);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(diary.patientId(), "4");
    EXPECT_EQ(diary.patientSurname(), stored("cognome", 4).toString());
    EXPECT_EQ(stored("int3", 4).toString(), "01/02/2026");
}

} // namespace
