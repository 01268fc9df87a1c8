// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountantExports.h"
#include "ledger/Cleanup.h"
#include "practice/PracticeUsers.h"
#include "registry/PatientCard.h"
#include "shell/AccessList.h"
#include "shell/DatabaseLocation.h"
#include "shell/Login.h"
#include "shell/MainMenu.h"
#include "shell/PracticeSettings.h"
#include "shell/Splash.h"
#include "shell/UserAccounts.h"
#include "shell/WorkstationLock.h"
#include "store/Database.h"
#include "support/CardFixture.h"
#include "support/TempDatabase.h"
#include "support/TestApp.h"
#include "ui/AccessRoles.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Owner name and password shared by every test; the password's 15 characters pass the 10-character
// minimum.
const QString kOwner = QStringLiteral("Giulia Ferri");
const QString kOwnerPassword = QStringLiteral("cavo orale 2026");

// Types a new user in "Utenti e accessi" and presses "Aggiungi".
void typeUser(UserAccounts& window, const QString& name, const QString& password,
              const QString& confirmation, const QString& role = {}) {
    window.findChild<QLineEdit*>("txtNomeUtente")->setText(name);
    // An empty role leaves the combo box on its current entry; otherwise the entry is chosen by
    // its shown text.
    if (!role.isEmpty()) {
        auto* roles = window.findChild<QComboBox*>("cboRuolo");
        roles->setCurrentIndex(roles->findText(role));
    }
    window.findChild<QLineEdit*>("txtNuovaPassword")->setText(password);
    window.findChild<QLineEdit*>("txtConferma")->setText(confirmation);
    TestApp::click(&window, "Aggiungi");
}

// The owner turns users on from the settings; the program stands on "Utenti e accessi".
UserAccounts& turnUsersOn(TestApp& t) {
    MainMenu& menu = t.startToMenu();
    TestApp::trigger(&menu, "&Setup");
    auto& settings = t.app().screen<PracticeSettings>();
    // The label starts "Accesso non" while no user exists; adding the first user as owner turns
    // users on.
    EXPECT_TRUE(settings.findChild<QLabel*>("lblAccesso")->text().startsWith("Accesso non"));
    TestApp::click(&settings, "Utenti e accessi");
    auto& window = t.app().screen<UserAccounts>();
    EXPECT_EQ(t.app().activeScreen(), &window);
    typeUser(window, kOwner, kOwnerPassword, kOwnerPassword);
    return window;
}

// Settles first so queued show and hide events have run before the active screen is read.
Screen* activeScreen(TestApp& t) {
    TestApp::settle();
    return t.app().activeScreen();
}

TEST(Users, TurnedOnByTheOwnerTheyAreAskedAtEveryStart) {
    TestApp t;
    turnUsersOn(t);
    EXPECT_TRUE(t.dialogs().texts().contains(
        "Utenti attivati: da ora ogni avvio chiede utente e password."));
    // Adding the first owner also logs that owner in.
    ASSERT_TRUE(t.app().user());
    EXPECT_EQ(t.app().user()->role, users::Role::Owner);
    {
        // The stored password is an argon2id hash string that does not contain the plain password;
        // the block closes the database before closeAll.
        const std::shared_ptr<Database> db = Database::open(t.databasePath());
        EXPECT_EQ(db->scalar("SELECT Ruolo FROM Utenti WHERE Nome = ?", {kOwner}).toString(),
                  "Titolare");
        const QString hash = db->scalar("SELECT Password FROM Utenti").toString();
        EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
        EXPECT_FALSE(hash.contains(kOwnerPassword));
    }
    t.app().closeAll();

    // The next start stops at the login, and no road leads past it.
    TestApp again(t.folder());
    again.start();
    // The flag is not set, so the location window is confirmed by hand before the login appears.
    again.app().screen<DatabaseLocation>().confirm();
    auto& login = again.app().screen<Login>();
    ASSERT_EQ(activeScreen(again), &login);
    again.dialogs().clear();
    // Showing the menu directly while nobody is logged in is refused with a message, and the login
    // stays active.
    again.app().show(ScreenId::MainMenu);
    EXPECT_EQ(activeScreen(again), &login);
    EXPECT_EQ(again.dialogs().texts(),
              QStringList{"Accesso non consentito: effettuare prima l'accesso con utente e "
                          "password."});

    // A wrong name and a wrong password read alike; each failure makes the next attempt wait
    // longer, on the program's clock.
    const struct {
        const char* name;
        const char* password;
        int wait;
    } failures[] = {
        {"Giulia Ferri", "cavo orale 2025", 1}, {"Nessuno", "cavo orale 2026", 2}, {"", "", 4}};
    for (const auto& failure : failures) {
        again.dialogs().clear();
        again.logIn(failure.name, failure.password);
        EXPECT_EQ(again.dialogs().texts(), QStringList{"Utente o password non corretti."});
        again.dialogs().clear();
        again.logIn(kOwner, kOwnerPassword);
        EXPECT_EQ(again.dialogs().texts(),
                  QStringList{QStringLiteral("Troppi tentativi non riusciti: riprovare tra %1.")
                                  .arg(failure.wait == 1
                                           ? QStringLiteral("un secondo")
                                           : QStringLiteral("%1 secondi").arg(failure.wait))});
        again.clock().set(again.clock().now().addSecs(failure.wait));
    }
    EXPECT_FALSE(again.app().user());
    again.dialogs().clear();
    // The name is found whatever its case.
    again.logIn("giulia ferri", kOwnerPassword);
    EXPECT_TRUE(again.dialogs().texts().isEmpty())
        << again.dialogs().texts().join('\n').toStdString();
    ASSERT_TRUE(again.app().user());
    EXPECT_EQ(again.app().user()->name, kOwner);
    EXPECT_EQ(activeScreen(again)->objectName(), Splash::kName);
}

TEST(Users, WaitGrowsAfterEachFailureUpToHalfAMinute) {
    // Each failure doubles the wait from 1 s, capped at 30: 5 failures give 16, 6 would give 32
    // and so give 30.
    const std::pair<int, int> waits[] = {{0, 0},  {1, 1},  {2, 2},  {3, 4},    {4, 8},
                                         {5, 16}, {6, 30}, {7, 30}, {1000, 30}};
    for (const auto& [failures, seconds] : waits)
        EXPECT_EQ(users::LoginThrottle::waitAfter(failures), seconds) << failures;
    users::LoginThrottle throttle;
    const QDateTime start(QDate(2026, 3, 5), QTime(10, 0));
    EXPECT_EQ(throttle.secondsLeft(start), 0);
    // Three failures at start give a 4 s wait from start: 3 s are left one second later and none
    // at four.
    for (int i = 0; i < 3; ++i)
        throttle.failed(start);
    EXPECT_EQ(throttle.secondsLeft(start.addSecs(1)), 3);
    EXPECT_EQ(throttle.secondsLeft(start.addSecs(4)), 0);
}

TEST(Users, ChangesThatAreRefused) {
    // A database with no app; with no user it reads as Open, and the first user must be the owner.
    TempDatabase t;
    Database& db = t.db();
    EXPECT_EQ(users::accessOf(db).state, users::Access::State::Open);
    const QString good = QStringLiteral("abbastanza lunga");
    EXPECT_EQ(users::add(db, "Anna", users::Role::Reception, good, good),
              "Il primo utente deve essere il titolare.");
    EXPECT_EQ(users::add(db, kOwner, users::Role::Owner, good, good), std::nullopt);
    EXPECT_EQ(users::accessOf(db).state, users::Access::State::Protected);
    const struct {
        QString name;
        QString password;
        QString confirmation;
        QString refusal;
    } refused[] = {
        {"Anna", "corta", "corta", "La password deve avere almeno 10 caratteri."},
        {"Anna", good, good + "!", "La password e la sua conferma non coincidono."},
        {"Anna", QString(2000, 'x'), QString(2000, 'x'),
         "La password può avere al massimo 1024 caratteri."},
        {"   ", good, good, "Indicare il nome dell'utente."},
        {QString(65, 'a'), good, good, "Il nome dell'utente può avere al massimo 64 caratteri."},
        {"An\nna", good, good, "Il nome dell'utente contiene caratteri non ammessi."},
        {"GIULIA FERRI", good, good, "Esiste già un utente di nome GIULIA FERRI."},
    };
    for (const auto& r : refused)
        EXPECT_EQ(users::add(db, r.name, users::Role::Reception, r.password, r.confirmation),
                  r.refusal)
            << r.name.toStdString();
    EXPECT_EQ(users::list(db).size(), 1);
    const qint64 owner = users::list(db).first().id;
    // The only active owner cannot be deactivated.
    EXPECT_EQ(users::setActive(db, owner, false),
              "L'ultimo titolare attivo non può essere disattivato.");
    EXPECT_TRUE(users::authenticate(db, kOwner, good));
    // A password of any bytes never matches a hash that is not one.
    EXPECT_FALSE(users::passwordMatches("x", good));
    // A very long name of U+FFFF characters with a long password simply fails to authenticate.
    EXPECT_FALSE(users::authenticate(db, QString(5000, QChar(0xFFFF)), QString(5000, 'y')));
}

TEST(Users, OwnerDisablesAUserAndResetsAPassword) {
    TestApp t;
    UserAccounts& window = turnUsersOn(t);
    const QString first = QStringLiteral("prima password");
    // The owner adds a reception user, then resets that user's password from the window.
    typeUser(window, "Anna Neri", first, first, "Segreteria");
    const QString changed = QStringLiteral("seconda password");
    ASSERT_TRUE(window.select("Anna Neri"));
    window.findChild<QLineEdit*>("txtNuovaPassword")->setText(changed);
    window.findChild<QLineEdit*>("txtConferma")->setText(changed);
    TestApp::click(&window, "Reimposta password");
    const std::shared_ptr<Database> db = Database::open(t.databasePath());
    // After the reset only the new password works, and the role is kept.
    EXPECT_FALSE(users::authenticate(*db, "Anna Neri", first));
    ASSERT_TRUE(users::authenticate(*db, "Anna Neri", changed));
    EXPECT_EQ(users::authenticate(*db, "Anna Neri", changed)->role, users::Role::Reception);

    ASSERT_TRUE(window.select("Anna Neri"));
    TestApp::click(&window, "Disattiva");
    // Deactivating stops the login but keeps the row: two users are still stored.
    EXPECT_FALSE(users::authenticate(*db, "Anna Neri", changed));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Utenti").toInt(), 2);
    t.dialogs().clear();
    ASSERT_TRUE(window.select(kOwner));
    // Deactivating the only owner is refused with a message, and the owner can still log in.
    TestApp::click(&window, "Disattiva");
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{"L'ultimo titolare attivo non può essere disattivato."});
    EXPECT_TRUE(users::authenticate(*db, kOwner, kOwnerPassword));
}

TEST(Users, APracticeWhoseUsersAreDamagedIsNotOpened) {
    // Each damage to the users' table, done in its own fresh practice, must keep the next start on
    // the location window with a "non viene aperto" message.
    const char* damages[] = {"DELETE FROM Utenti", "UPDATE Utenti SET Password = 'x'",
                             "UPDATE Utenti SET Ruolo = 'Ospite'", "DROP TABLE Utenti"};
    for (const char* damage : damages) {
        TestApp t;
        turnUsersOn(t);
        t.app().closeAll();
        Database::open(t.databasePath())->exec(damage);
        TestApp again(t.folder());
        again.start();
        again.app().screen<DatabaseLocation>().confirm();
        EXPECT_EQ(activeScreen(again)->objectName(), DatabaseLocation::kName) << damage;
        EXPECT_TRUE(again.dialogs().texts().join('\n').contains("non viene aperto"))
            << damage << again.dialogs().texts().join('\n').toStdString();
    }
}

// The practice of the card fixture with an owner and a user of each other role; the program
// stands on the login.
class LoggedCardTest : public CardFixture {
protected:
    // The owner is added before the app starts, so the start stops at the login; patient 3 is the
    // card the tests open.
    void SetUp() override {
        db = Database::create(t.databasePath(), t.clock().today());
        db->exec("INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\", spee) VALUES "
                 "(3, 'ROSSI', 'Mario', '1970-05-14', '(Scheda Corrente)')");
        users::add(*db, kOwner, users::Role::Owner, kOwnerPassword, kOwnerPassword);
        t.startToMenu();
        ASSERT_EQ(activeScreen(t)->objectName(), Login::kName);
    }
    // Logs in with a user of the role (made now), stands on the main menu.
    void logInAs(users::Role role) {
        // A user named after the role is made for each role but the owner's, all with the owner's
        // password.
        const QString name = users::roleName(role);
        if (role != users::Role::Owner) {
            ASSERT_EQ(users::add(*db, name, role, kOwnerPassword, kOwnerPassword), std::nullopt);
        }
        t.logIn(role == users::Role::Owner ? kOwner : name, kOwnerPassword);
        // The splash is skipped when still loaded, so every test starts on the main menu with no
        // messages.
        if (auto* splash = t.app().loaded<Splash>())
            splash->continueToMenu();
        menu = &t.app().screen<MainMenu>();
        ASSERT_EQ(activeScreen(t), menu);
        t.dialogs().clear();
    }
    PatientCard& cardOfRossi() {
        // Opens patient 3's card from the menu and hides the menu, so the card is the active
        // screen.
        EXPECT_TRUE(t.app().openForPatient(ScreenId::PatientCard, {.id = 3}, *menu));
        t.app().hide(*menu);
        TestApp::settle();
        return card();
    }
    QStringList logSince(qint64 after, const QString& event = {}) {
        // Rows after a given ID; an empty event matches every event through the "? = ''" test.
        // Each row becomes user|patient|event|detail, with an empty field where the row has no
        // patient.
        Statement rows(*db, "SELECT Utente, IDPaziente, Evento, Dettaglio FROM RegistroAccessi "
                            "WHERE ID > ? AND (Evento = ? OR ? = '') ORDER BY ID");
        rows.bind({after, event, event});
        QStringList lines;
        while (rows.step())
            lines << QStringList{rows.text(0), rows.text(1), rows.text(2), rows.text(3)}.join('|');
        return lines;
    }
    qint64 lastLogId() { return db->scalar("SELECT MAX(ID) FROM RegistroAccessi").toLongLong(); }
};

TEST_F(LoggedCardTest, OpeningsAndChangesAreLoggedWithTheirPatient) {
    logInAs(users::Role::Owner);
    // A login is logged as "Accesso" with no patient.
    EXPECT_EQ(logSince(0).last(), kOwner + "||Accesso|");
    qint64 mark = lastLogId();
    PatientCard& c = cardOfRossi();
    // Each per-patient window opened from the card is one row, its patient's.
    const struct {
        const char* command;
        const char* window;
    } roads[] = {
        {"&Cartella clinica", "Cartella clinica"},
        {"&Lavori da eseguire", "Analisi stomatognatica - Lavori eseguiti - Lavori da eseguire"},
        {"Immagini", "Archivio"},
        {"&Preventivo / Piano di trattamento", "Preventivo"},
        {"&Diario", "Diario"}};
    // Opening the card is logged first, then one "Apertura" row per window opened from it, named
    // by its title.
    QStringList expected{kOwner + "|3|Apertura|Scheda"};
    for (const auto& road : roads) {
        TestApp::trigger(&c, QString::fromUtf8(road.command));
        Screen* opened = activeScreen(t);
        ASSERT_NE(opened, &c) << road.command;
        t.app().hide(*opened);
        t.app().show(c);
        expected << kOwner + "|3|Apertura|" + QString::fromUtf8(road.window);
    }
    // (The estimate and the diary store a card's columns of their own as they open: logged too.)
    EXPECT_EQ(logSince(mark, "Apertura"), expected);

    // A change is logged with what the column held before; a refused one leaves no row.
    mark = lastLogId();
    c.findChild<QLineEdit*>("cognome")->setText("ROSSINI");
    // The stored change is logged with the column's old and new value.
    ASSERT_TRUE(t.app().writePendingEdits());
    EXPECT_EQ(logSince(mark), QStringList{kOwner + "|3|Modifica|Pazienti, riga 3\n"
                                                   "cognome: ROSSI -> ROSSINI"});
    mark = lastLogId();
    // An impossible date is refused on write and leaves no row in the log.
    c.findChild<QLineEdit*>("Data di nascita")->setText("31/02/2005");
    EXPECT_FALSE(t.app().writePendingEdits());
    EXPECT_EQ(logSince(mark), QStringList{});
    EXPECT_TRUE(accesslog::verify(*db).intact());

    // The patient's own rows, for the period asked, printed.
    c.findChild<QLineEdit*>("Data di nascita")->setText("14/05/1970");
    TestApp::trigger(&c, "&Accessi");
    auto* accesses = t.app().loaded<PatientAccesses>();
    ASSERT_NE(accesses, nullptr);
    ASSERT_EQ(activeScreen(t), accesses);
    const qint64 rossi =
        db->scalar("SELECT COUNT(*) FROM RegistroAccessi WHERE IDPaziente = 3").toLongLong();
    // Opening the list is logged after it was read.
    EXPECT_EQ(accesses->shown().size() + 1, rossi);
    EXPECT_TRUE(std::any_of(accesses->shown().cbegin(), accesses->shown().cend(),
                            [](const accesslog::Row& row) {
                                return row.detail.contains("cognome: ROSSI -> ROSSINI");
                            }));
    mark = lastLogId();
    EXPECT_TRUE(accesses->print());
    EXPECT_TRUE(t.app().lastPrintTranscript().join('\n').contains("cognome: ROSSI -> ROSSINI"));
    const QStringList printed = logSince(mark, "Stampa");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith(kOwner + "|3|Stampa|Accessi"))
        << printed.first().toStdString();
    // With a start date later than every row, the refreshed list is empty.
    accesses->findChild<QLineEdit*>("txtDal")->setText("06/03/2026");
    TestApp::click(accesses, "Aggiorna");
    EXPECT_TRUE(accesses->shown().isEmpty());
}

TEST_F(LoggedCardTest, ARoleReachesNoWindowItMayNotOpen) {
    logInAs(users::Role::Reception);
    // The main menu's settings are disabled, with the reason.
    QAction* settings = TestApp::action(menu, "&Setup");
    EXPECT_FALSE(settings->isEnabled());
    EXPECT_EQ(settings->toolTip(), "Richiede il ruolo Titolare.");
    PatientCard& c = cardOfRossi();
    const struct {
        const char* command;
        bool allowed;
    } commands[] = {{"&Cartella clinica", false},
                    {"Immagini", false},
                    {"&Lavori da eseguire", false},
                    {"&Preventivo / Piano di trattamento", true},
                    {"&Diario", true},
                    {"&Fatture emesse", true}};
    // Each card command is enabled only when the role may open its window.
    for (const auto& command : commands)
        EXPECT_EQ(TestApp::action(&c, QString::fromUtf8(command.command))->isEnabled(),
                  command.allowed)
            << command.command;
    // Every other road is refused with the window and the roles that may open it.
    t.dialogs().clear();
    // Opening by each other path is refused, every refusal naming the window and the roles that
    // may open it, while the card stays active.
    EXPECT_FALSE(t.app().openForPatient(ScreenId::ClinicalRecord, {.id = 3}, c));
    c.leaveFor(ScreenId::PracticeSettings);
    t.app().show(ScreenId::UserAccounts);
    EXPECT_EQ(activeScreen(t), &c);
    EXPECT_EQ(t.dialogs().texts(),
              (QStringList{"Accesso non consentito: Cartella clinica richiede il ruolo Titolare "
                           "o Odontoiatra o Igienista.",
                           "Accesso non consentito: Impostazioni generali richiede il ruolo "
                           "Titolare.",
                           "Accesso non consentito: Utenti e accessi richiede il ruolo "
                           "Titolare."}));
}

TEST_F(LoggedCardTest, AnIdleWorkstationLocksAndKeepsWhatWasTyped) {
    logInAs(users::Role::Owner);
    PatientCard& c = cardOfRossi();
    c.findChild<QLineEdit*>("cognome")->setText("ROSSINI");
    auto unlockAs = [this](const QString& name, const QString& password) {
        auto& lock = t.app().screen<WorkstationLock>();
        lock.findChild<QLineEdit*>("txtUtente")->setText(name);
        lock.findChild<QLineEdit*>("txtPassword")->setText(password);
        TestApp::click(&lock, "Sblocca");
    };
    // Nine minutes without a key or a click: nothing happens; ten: the lock covers every window.
    t.clock().set(t.clock().now().addSecs(9 * 60));
    t.app().checkIdle();
    EXPECT_FALSE(t.app().isLocked());
    t.clock().set(t.clock().now().addSecs(60));
    t.app().checkIdle();
    ASSERT_TRUE(t.app().isLocked());
    EXPECT_EQ(activeScreen(t)->objectName(), WorkstationLock::kName);
    EXPECT_FALSE(c.isVisible());
    t.app().show(ScreenId::PatientCard);
    EXPECT_FALSE(c.isVisible());

    // The same user finds the card as it was, with what was typed.
    unlockAs(kOwner, "non è questa");
    EXPECT_TRUE(t.app().isLocked());
    t.clock().set(t.clock().now().addSecs(1));
    unlockAs(kOwner, kOwnerPassword);
    EXPECT_FALSE(t.app().isLocked());
    EXPECT_EQ(activeScreen(t), &c);
    // The same user finds the typed edit still in the box and not yet stored.
    EXPECT_EQ(c.findChild<QLineEdit*>("cognome")->text(), "ROSSINI");
    EXPECT_EQ(stored("cognome", 3).toString(), "ROSSI");

    ASSERT_EQ(users::add(*db, "Odontoiatra", users::Role::Dentist, kOwnerPassword, kOwnerPassword),
              std::nullopt);
    // Another user: the typed edit is stored first, then that user starts on the main menu.
    t.clock().set(t.clock().now().addSecs(10 * 60));
    t.app().checkIdle();
    ASSERT_TRUE(t.app().isLocked());
    unlockAs("Odontoiatra", kOwnerPassword);
    EXPECT_FALSE(t.app().isLocked());
    EXPECT_EQ(stored("cognome", 3).toString(), "ROSSINI");
    EXPECT_EQ(t.app().user()->name, "Odontoiatra");
    EXPECT_EQ(activeScreen(t)->objectName(), MainMenu::kName);
    const QString events = logSince(0).join('\n');
    EXPECT_TRUE(events.contains(kOwner + "||Blocco|"));
    EXPECT_TRUE(events.contains(kOwner + "||Sblocco|"));
    EXPECT_TRUE(
        events.contains(kOwner + "|3|Modifica|Pazienti, riga 3\ncognome: ROSSI -> ROSSINI"));

    // An edit that cannot be stored (another workstation changed the name meanwhile): the lock
    // tells another user so and stays; the user who typed it is told why when the store refuses.
    menu = &t.app().screen<MainMenu>();
    PatientCard& again = cardOfRossi();
    again.findChild<QLineEdit*>("Nome")->setText("Marco");
    // The name is changed behind the card, so the dentist's typed edit can no longer be stored.
    db->exec("UPDATE Pazienti SET Nome = 'Mario Luigi' WHERE ID = 3");
    t.clock().set(t.clock().now().addSecs(10 * 60));
    t.app().checkIdle();
    ASSERT_TRUE(t.app().isLocked());
    t.dialogs().clear();
    // The owner cannot unlock: the store refuses the dentist's edit, the lock stays and the
    // dentist remains the user.
    unlockAs(kOwner, kOwnerPassword);
    EXPECT_TRUE(t.app().isLocked());
    EXPECT_EQ(t.app().user()->name, "Odontoiatra");
    const QString told = t.dialogs().texts().join('\n');
    EXPECT_TRUE(told.contains("modificati da un'altra postazione")) << told.toStdString();
    EXPECT_TRUE(told.contains("Le modifiche in corso di Odontoiatra non possono essere salvate"))
        << told.toStdString();
    // The dentist unlocks back to the card, and the stored name is still the one written behind
    // it.
    unlockAs("Odontoiatra", kOwnerPassword);
    EXPECT_FALSE(t.app().isLocked());
    EXPECT_EQ(activeScreen(t), &again);
    EXPECT_EQ(stored("Nome", 3).toString(), "Mario Luigi");
}

TEST_F(LoggedCardTest, ExportsAndErasuresFromTheWindowsAreLogged) {
    logInAs(users::Role::Owner);
    const qint64 mark = lastLogId();
    t.app().show(ScreenId::AccountantExports);
    auto* exports = t.app().loaded<AccountantExports>();
    ASSERT_NE(exports, nullptr);
    TestApp::click(exports, "&Esporta");
    ASSERT_FALSE(exports->lastFile().isEmpty());
    t.app().hide(*exports);
    t.app().show(ScreenId::Cleanup);
    // The queued Ok confirms the erasure, which removes every patient.
    t.dialogs().answers << Dialogs::Answer::Ok;
    TestApp::click(t.app().loaded<Cleanup>(), "CANCELLA TUTTI I DATI MEMORIZZATI");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Pazienti").toInt(), 0);

    QStringList events;
    for (const QString& line : logSince(mark))
        events << line.section('|', 0, 2);
    EXPECT_EQ(events, (QStringList{kOwner + "||Esportazione per il commercialista",
                                   kOwner + "||Cancellazione di dati"}));
    EXPECT_TRUE(accesslog::verify(*db).intact());
}

TEST(Users, TheCommandsThatTakeDataOutNeedAnOwner) {
    TempDatabase t;
    users::add(t.db(), kOwner, users::Role::Owner, kOwnerPassword, kOwnerPassword);
    QFile file(t.folder() + "/password");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kOwnerPassword.toUtf8() + "\n");
    file.close();
    // Runs the program's file export with the given owner arguments; a crash returns -1.
    const auto run = [&](const QStringList& owner) {
        QProcess p;
        p.start(CORVELLA_BINARY,
                QStringList{"--export-files", t.path(), t.folder() + "/esportati"} + owner);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // Without an owner, or with an unknown one, the export exits with 1 and logs nothing; the
    // owner with the right password file exits 0 and logs one row.
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(run({"--owner", "Nessuno", "--password-file", t.folder() + "/password"}), 1);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM RegistroAccessi").toInt(), 0);
    EXPECT_EQ(run({"--owner", kOwner, "--password-file", t.folder() + "/password"}), 0);
    EXPECT_EQ(t.db().scalar("SELECT Utente || ': ' || Evento FROM RegistroAccessi").toString(),
              kOwner + ": Esportazione dei file del programma");
}

TEST(Users, TheRoleTableGivesEachRoleItsWindows) {
    using users::Role;
    // Each row gives one window and whether each of the four roles may open it.
    const struct {
        ScreenId window;
        bool owner, dentist, hygienist, reception;
    } rows[] = {
        {ScreenId::PatientCard, true, true, true, true},
        {ScreenId::ClinicalRecord, true, true, true, false},
        {ScreenId::PhotoArchive, true, true, true, false},
        {ScreenId::Invoice, true, true, false, true},
        {ScreenId::GeneralAccounts, true, true, false, true},
        {ScreenId::AppointmentBook, true, true, true, true},
        {ScreenId::PracticeSettings, true, false, false, false},
        {ScreenId::UserAccounts, true, false, false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(accessroles::allows(Role::Owner, row.window), row.owner);
        EXPECT_EQ(accessroles::allows(Role::Dentist, row.window), row.dentist);
        EXPECT_EQ(accessroles::allows(Role::Hygienist, row.window), row.hygienist);
        EXPECT_EQ(accessroles::allows(Role::Reception, row.window), row.reception);
    }
}

} // namespace
