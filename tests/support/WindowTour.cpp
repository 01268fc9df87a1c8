// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WindowTour.h"

#include "registry/PatientSearch.h"
#include "shell/DatabaseLocation.h"
#include "shell/MainMenu.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "support/LedgerRows.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/TabSet.h"

namespace {

// The largest amount the store holds: 14 whole digits and four decimals.
const QString kLargest = QStringLiteral("99999999999999.9999");

// The two cards and two ledger rows go straight into the store before the program starts; ledger
// dates take the day/month/year text the caller passes, while card birth dates are in ISO form.
void fillPractice(Database& db, const QString& today) {
    insertCard(db, 3, QStringLiteral("ROSSI"), {"Nome", "Data di nascita", "spee", "motiv"},
               {"Mario", "1970-05-14", "(Scheda Corrente)", "In trattamento"});
    insertCard(db, 4, QStringLiteral("BIANCHI"), {"Nome", "Data di nascita", "spee"},
               {"Anna", "2000-01-31", "(Scheda Corrente)"});
    // A row of patient 3 with the largest owed and invoiced amounts and a paid cent.
    insertLedgerRow(db, {.date = today,
                         .patient = "3",
                         .dovuto = kLargest,
                         .pagato = "0.01",
                         .fatturato = kLargest,
                         .text = "16:  Otturazione ( )",
                         .surname = "ROSSI"});
    // A row without a patient, holding the largest amount in all four cash columns.
    insertLedgerRow(db, {.date = today,
                         .reference = "Cassa",
                         .cash = kLargest,
                         .bank = kLargest,
                         .deposit = kLargest,
                         .withdraw = kLargest});
}

// Walks the program window by window, checking each arrival by object name and handing every page
// to the Look.
class Tour {
public:
    Tour(TestApp& t, const WindowTour::Look& look)
        : m_t(t)
        , m_look(look) {}

    App& app() { return m_t.app(); }

    // The window the road led to, looked at on each of its pages; null (and a failure) when the
    // road led elsewhere.
    Screen* arrived(const QString& name) {
        // Queued events run first, so the window that the last click or command asked for is the
        // active screen by now.
        TestApp::settle();
        Screen* shown = app().activeScreen();
        // A wrong or missing window is a non-fatal failure; returning null lets the caller skip
        // what it would do there and go on with the tour.
        if (!shown || shown->objectName() != name) {
            ADD_FAILURE() << "the road to " << name.toStdString() << " ended on "
                          << (shown ? shown->objectName().toStdString() : "no window");
            return nullptr;
        }
        lookAtPages(*shown);
        return shown;
    }

    // Leaves the window for another one already loaded, as its own commands do.
    void back(Screen* from, Screen& to) {
        // A null from, as arrived gives on a failure, only shows the target.
        if (from)
            app().hide(*from);
        app().show(to);
        TestApp::settle();
    }

    void lookAtPages(Screen& window) {
        look(window, window.objectName());
        // Each TabSet's current page was already looked at under the bare window name, so the
        // other pages are clicked through by caption and the first is clicked again at the end,
        // leaving the window as it was found.
        for (TabSet* tabs : window.findChildren<TabSet*>()) {
            const QString first = tabs->current();
            for (const QString& caption : tabs->captions()) {
                if (caption == first)
                    continue;
                TestApp::click(tabs, caption);
                look(window, window.objectName() + u'/' + caption);
            }
            TestApp::click(tabs, first);
        }
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
            for (int i = 1; i < tabs->count(); ++i) {
                // The tab is clicked at its centre on the tab bar, as a user would, rather than
                // set by index.
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(i).center());
                TestApp::settle();
                look(window, window.objectName() + u'/' + tabs->tabText(i));
            }
            // Page 0 is taken as the one looked at under the bare name, so the loop starts at 1
            // and the widget is set back to 0 afterwards.
            tabs->setCurrentIndex(0);
        }
    }

private:
    // With CORVELLA_WINDOW_PICTURES naming a folder, each window is also saved there as a picture
    // of what it shows, to be looked at.
    void look(Screen& window, const QString& state) {
        m_look(window, state);
        // The slash is replaced because it would make a subfolder: "FormSelect/Due" is saved as
        // FormSelect-Due.png.
        if (const QString folder = qEnvironmentVariable("CORVELLA_WINDOW_PICTURES");
            !folder.isEmpty())
            window.grab().save(
                QDir(folder).filePath(QString(state).replace(u'/', u'-') + QStringLiteral(".png")));
    }

    // A reference, so the TestApp must outlive the tour.
    TestApp& m_t;
    WindowTour::Look m_look;
};

} // namespace

void WindowTour::run(TestApp& t, const Look& look) {
    {
        // The database is made and filled inside its own block, so this reference is dropped
        // before the program opens the same location.
        const std::shared_ptr<Database> db = Database::create(t.databasePath(), t.clock().today());
        fillPractice(*db, t.clock().today().toString(QStringLiteral("dd/MM/yyyy")));
    }
    Tour tour(t, look);
    App& app = t.app();

    // Start: the location window (no position remembered yet), the splash, the main menu.
    t.start();
    // The location window comes first because no position is remembered yet; the path typed is the
    // one just filled.
    if (Screen* location = tour.arrived(DatabaseLocation::kName)) {
        location->findChild<QLineEdit*>(QStringLiteral("txtPercorso"))->setText(t.databasePath());
        TestApp::click(location, QStringLiteral("OK"));
    }
    if (Screen* splash = tour.arrived(Splash::kName))
        qobject_cast<Splash*>(splash)->continueToMenu();
    Screen* menu = tour.arrived(MainMenu::kName);
    // ASSERT_NE in a void function returns from run, ending the tour when the main menu is not
    // reached.
    ASSERT_NE(menu, nullptr);
    // Messages left by the start are dropped, so later checks of the scripted dialogs see only
    // what the tour itself raised.
    t.dialogs().clear();

    // The patient: found by the search, shown on the card.
    TestApp::click(menu, QStringLiteral("Cerca Paziente"));
    auto* search = qobject_cast<PatientSearch*>(tour.arrived(PatientSearch::kName));
    ASSERT_NE(search, nullptr);
    // The surname is typed into the combo box's line edit, and settling lets the typing take
    // effect before the selected patient is opened.
    QTest::keyClicks(search->searchBox()->lineEdit(), QStringLiteral("ROSSI"));
    TestApp::settle();
    search->openSelected();
    Screen* card = tour.arrived(QStringLiteral("frmScheda"));
    ASSERT_NE(card, nullptr);
    // The search window stays loaded behind the card and is walked through its pages only now.
    tour.lookAtPages(*search);

    // What the card opens, each window left again for the card.
    const struct {
        const char* command;
        const char* window;
    } fromCard[] = {{"&Cartella clinica", "frmCartellaClinica"},
                    {"&Lavori da eseguire", "FormLavori"},
                    {"&Preventivo / Piano di trattamento", "FormPreventivo"},
                    {"Immagini", "FormStorico"},
                    {"&Fatture emesse", "FormImport"},
                    {"&Tariffario", "FrmAutori"},
                    {"&Accessi", "FormAccessi"},
                    {"C&onsensi...", "FormConsensi"},
                    {"&Moduli di consenso", "FormModuliConsenso"}};
    for (const auto& road : fromCard) {
        TestApp::trigger(card, QString::fromUtf8(road.command));
        // Each window is hidden again and the card shown, so every command in the list is
        // triggered on the card.
        tour.back(tour.arrived(QString::fromUtf8(road.window)), *card);
    }

    // The periodontal chart, from the clinical record, on an exam begun there.
    TestApp::trigger(card, QStringLiteral("&Cartella clinica"));
    TestApp::settle();
    // The clinical record is not checked by name here, because the card's list above already
    // looked at it.
    if (Screen* record = app.activeScreen()) {
        TestApp::trigger(record, QStringLiteral("&Cartella parodontale"));
        TestApp::settle();
        // When the command opened a window other than the record, an exam is begun there before
        // the chart is checked.
        if (Screen* chart = app.activeScreen(); chart && chart != record)
            TestApp::click(chart, QStringLiteral("&Nuovo esame"));
        tour.back(tour.arrived(QStringLiteral("frmParodontale")), *card);
        // back hid the chart and showed the card; the record opened on the way is hidden as well.
        app.hide(*record);
    }

    // The diary and what it opens.
    TestApp::trigger(card, QStringLiteral("&Diario"));
    Screen* diary = tour.arrived(QStringLiteral("frmOrn"));
    ASSERT_NE(diary, nullptr);
    TestApp::click(diary, QStringLiteral("Inserimento dati"));
    // The entry window is closed through its own Annulla rather than hidden.
    if (Screen* entry = tour.arrived(QStringLiteral("frmINSERT")))
        TestApp::click(entry, QStringLiteral("Annulla"));
    TestApp::settle();
    const struct {
        const char* command;
        const char* window;
        bool button;
    } fromDiary[] = {{"Fattura", "FormFatture", true},
                     {"Euroconvertitore", "FormEuroconv", true},
                     {"&Ricettario", "FormRicett", false}};
    for (const auto& road : fromDiary) {
        // Each road starts by showing the diary again, whatever the entry window or the previous
        // road left active; the button flag tells a push button from a menu command.
        tour.back(nullptr, *diary);
        if (road.button)
            TestApp::click(diary, QString::fromUtf8(road.command));
        else
            TestApp::trigger(diary, QString::fromUtf8(road.command));
        tour.back(tour.arrived(QString::fromUtf8(road.window)), *diary);
    }
    tour.back(diary, *menu);

    TestApp::click(menu, QStringLiteral("Elenco Pazienti"));
    tour.back(tour.arrived(QStringLiteral("frmElenco")), *menu);

    // The accounting sub-menu, its pickers and what they show.
    TestApp::click(menu, QStringLiteral("Query"));
    Screen* select = tour.arrived(QStringLiteral("FormSelect"));
    ASSERT_NE(select, nullptr);
    const struct {
        const char* command;
        const char* window;
        const char* result;
    } fromSelect[] = {{"&Inserimento dati", "frmInsertBis", nullptr},
                      {"&Contabilità pazienti", "FormSQL", "FormList"},
                      {"Contabilità &generale", "FormSQLgen", "FormContab"},
                      {"&Afflussi", "SqlNuovi", "FormNuovi"},
                      {"&Telefono", "FormTelefono", nullptr},
                      {"&Esporta per il commercialista", "FormCommercialista", nullptr},
                      {"&Cancella dati", "FormDel", nullptr}};
    for (const auto& road : fromSelect) {
        TestApp::click(select, QString::fromUtf8(road.command));
        Screen* shown = tour.arrived(QString::fromUtf8(road.window));
        // A picker with a result window opens it with Visualizza; back then hides only the result,
        // so the picker stays loaded until the final hiding.
        if (shown && road.result) {
            TestApp::click(shown, QStringLiteral("&Visualizza"));
            shown = tour.arrived(QString::fromUtf8(road.result));
        }
        tour.back(shown, *select);
    }
    TestApp::click(select, QStringLiteral("&Richiami"));
    // The recall settings are reached from the recall list, and back returns to the picker,
    // leaving the list loaded.
    if (Screen* recallList = tour.arrived(QStringLiteral("FormRichiami"))) {
        TestApp::click(recallList, QStringLiteral("&Impostazioni"));
        tour.back(tour.arrived(QStringLiteral("FormImpostazioniRichiami")), *select);
    }
    tour.back(select, *menu);

    // The rest of the main menu.
    TestApp::click(menu, QStringLiteral("Agenda"));
    tour.back(tour.arrived(QStringLiteral("FormAgend")), *menu);
    TestApp::trigger(menu, QStringLiteral("&Setup"));
    if (Screen* settings = tour.arrived(QStringLiteral("frmInput"))) {
        TestApp::trigger(settings, QStringLiteral("Ripristina copia di sicurezza..."));
        tour.back(tour.arrived(QStringLiteral("FormRipristino")), *menu);
        // The menu shown by the previous back is hidden again, so the settings window, still
        // loaded, takes the next command.
        tour.back(menu, *settings);
        TestApp::click(settings, QStringLiteral("Utenti e accessi"));
        if (Screen* accounts = tour.arrived(QStringLiteral("FormUtenti"))) {
            TestApp::click(accounts, QStringLiteral("Registro degli accessi"));
            // From the access register the tour returns to the main menu; the user and settings
            // windows stay loaded.
            tour.back(tour.arrived(QStringLiteral("FormRegistroAccessi")), *menu);
        }
    }
    // Setup is triggered afresh because the settings window was left for the menu.
    TestApp::trigger(menu, QStringLiteral("&Setup"));
    if (Screen* settings = tour.arrived(QStringLiteral("frmInput"))) {
        TestApp::trigger(settings, QStringLiteral("Importa pazienti..."));
        tour.back(tour.arrived(QStringLiteral("FormImportaPazienti")), *menu);
    }
    TestApp::trigger(menu, QStringLiteral("&Setup"));
    if (Screen* settings = tour.arrived(QStringLiteral("frmInput"))) {
        TestApp::click(settings, QStringLiteral("Categorie del tariffario"));
        tour.back(tour.arrived(QStringLiteral("FormCategorieTariffario")), *menu);
    }
    // The login, as a practice with users shows it after the location window.
    tour.back(menu, app.screen(ScreenId::Login));
    tour.back(tour.arrived(QStringLiteral("FormAccesso")), *menu);
    tour.back(menu, app.screen(ScreenId::WorkstationLock));
    tour.back(tour.arrived(QStringLiteral("FormBlocco")), *menu);
    const struct {
        const char* command;
        const char* window;
    } fromMenu[] = {
        {"&Scadenziario", "formReg"}, {"&Ricettario", "FormRicett"}, {"&Help", "FormManuale"}};
    for (const auto& road : fromMenu) {
        TestApp::trigger(menu, QString::fromUtf8(road.command));
        tour.back(tour.arrived(QString::fromUtf8(road.window)), *menu);
    }
    // Every loaded window but the main menu is hidden, so the tour ends with the program on the
    // menu.
    for (Screen* screen : app.loadedScreens())
        if (screen != menu)
            app.hide(*screen);
    TestApp::settle();
}

// Reads every header under the src folder of the sources, recursively; a file that cannot be
// opened is skipped.
QSet<QString> WindowTour::windowsInSources() {
    // Class by class: its base, and the window name it declares.
    static const QRegularExpression declaration(
        QStringLiteral(R"re(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))re"));
    // Only a kName assigned through QStringLiteral with a literal name is found.
    static const QRegularExpression windowName(
        QStringLiteral(R"re(kName\s*=\s*QStringLiteral\("([^"]+)"\))re"));
    // Only the first public base of each class is recorded, keyed by class name, and a name
    // declared again in a later header replaces the earlier entry.
    QHash<QString, QString> baseOf;
    QHash<QString, QString> nameOf;
    QDirIterator files(QStringLiteral(CORVELLA_SOURCE_DIR "/src"), {QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        QRegularExpressionMatchIterator classes = declaration.globalMatch(text);
        while (classes.hasNext()) {
            const QRegularExpressionMatch c = classes.next();
            baseOf.insert(c.captured(1), c.captured(2));
            // The name declared in the class's own body, before the next class begins.
            const qsizetype next = text.indexOf(QStringLiteral("\nclass "), c.capturedEnd());
            const QString body = text.mid(c.capturedEnd(), next < 0 ? -1 : next - c.capturedEnd());
            if (const QRegularExpressionMatch n = windowName.match(body); n.hasMatch())
                nameOf.insert(c.captured(1), n.captured(1));
        }
    }
    QSet<QString> windows;
    for (auto it = nameOf.cbegin(); it != nameOf.cend(); ++it) {
        QString base = baseOf.value(it.key());
        // The walk climbs at most eight bases and stops on Screen or on a base no header declared:
        // for X : public Y and Y : public Screen, base goes from Y to Screen and X's name is kept.
        for (int depth = 0; depth < 8 && !base.isEmpty() && base != u"Screen"; ++depth)
            base = baseOf.value(base);
        // A class whose chain ends on a class declared outside these headers, or runs past eight
        // levels, is left out.
        if (base == u"Screen")
            windows.insert(it.value());
    }
    return windows;
}
