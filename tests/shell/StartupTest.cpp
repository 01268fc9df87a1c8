// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/QuotedLineFile.h"
#include "registry/PatientCard.h"
#include "shell/DatabaseLocation.h"
#include "shell/MainMenu.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "store/FileSystem.h"
#include "store/ProgramFolder.h"
#include "store/Recordset.h"
#include "support/FileSystemProbe.h"
#include "support/Printers.h"
#include "support/TestApp.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads a whole file so tests can compare exact bytes, quoting and line endings included; the
// result of open is not checked.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Sets the C25 column of the Setup record directly, the same flag the "Memorizza posizione
// DataBase" box stores; refresh loads the record before setValue writes to it.
void setRememberFlag(const QString& path, bool on) {
    Recordset setup;
    setup.setDatabaseName(path);
    setup.setRecordSource("Setup");
    setup.refresh();
    setup.setValue("C25", on);
    setup.close();
}

// Each test gets its own TestApp in its own folder; locdb() and location() are read through that
// app.
class StartupTest : public ::testing::Test {
protected:
    // The Locdb path is derived from the program folder inside the test folder.
    QString locdb() const { return ProgramFolder(t.folder()).locdbPath(); }
    DatabaseLocation& location() { return t.app().screen<DatabaseLocation>(); }
    // A practice whose database position is remembered, started: it stands on the splash.
    Splash* startRemembered() {
        Database::create(t.databasePath(), t.clock().today());
        // The flag is set in the database itself and Locdb names that same file; a flag in a
        // database that Locdb does not name is not read.
        setRememberFlag(t.databasePath(), true);
        quotedfile::write(locdb(), {t.databasePath()});
        t.start();
        // Null when the start did not reach the splash, so callers ASSERT on the result.
        return t.app().loaded<Splash>();
    }
    TestApp t;
};

TEST_F(StartupTest, FirstStartWritesLocdbWithTheDefaultPathAndWaits) {
    // Skipped on a server, where the default location is not a file on disk.
    SKIP_ON_SERVER();
    t.start();
    // Locdb holds the default path in double quotes followed by CR LF.
    EXPECT_EQ(bytesOf(locdb()), "\"" + t.databasePath().toUtf8() + "\"\r\n");
    EXPECT_EQ(location().databasePath(), t.databasePath());
    EXPECT_TRUE(location().isVisible());
    EXPECT_EQ(t.app().activeScreen(), &location());
    EXPECT_EQ(t.app().loaded<Splash>(), nullptr);
    // The start only writes Locdb; the database itself is not created until OK.
    EXPECT_FALSE(QFile::exists(t.databasePath())) << "nothing is created before OK";
}

// Locdb has two lines and the last one is shown; the first names a file that need not exist.
TEST_F(StartupTest, TheLastPathInLocdbWins) {
    Database::create(t.databasePath(), t.clock().today());
    quotedfile::write(locdb(), {t.folder() + "/altro.mdb", t.databasePath()});
    t.start();
    EXPECT_EQ(location().databasePath(), t.databasePath());
    EXPECT_TRUE(location().isVisible()) << "flag not set: the window waits";
}

TEST_F(StartupTest, OkOnAMissingDatabaseAsksBeforeCreatingIt) {
    // The default file, or an empty server database.
    quotedfile::write(locdb(), {t.databasePath()});
    t.start();
    // The queued No answers the creation question, so the first OK must leave no database behind.
    t.dialogs().answers = {Dialogs::Answer::No};
    TestApp::click(&location(), "OK");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text,
              "Il database " + t.databasePath() + " non esiste. Crearne uno nuovo?");
    EXPECT_EQ(t.dialogs().messages[0].title, "Attenzione!");
    // The question's default answer is No, so pressing Enter cannot create a new empty practice in
    // place of a missing one.
    EXPECT_EQ(t.dialogs().messages[0].defaultAnswer, Dialogs::Answer::No)
        << "Enter must not turn a missing disk into an empty practice";
    EXPECT_FALSE(Database::exists(t.databasePath()));
    EXPECT_TRUE(location().isVisible());

    // Answering Yes creates the database, hides the location window and opens the splash, while
    // Locdb keeps the single confirmed path.
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&location(), "OK");
    EXPECT_TRUE(Database::exists(t.databasePath()));
    EXPECT_FALSE(location().isVisible());
    ASSERT_NE(t.app().loaded<Splash>(), nullptr);
    EXPECT_EQ(t.app().activeScreen(), t.app().loaded<Splash>());
    EXPECT_EQ(quotedfile::read(locdb()), QStringList{t.databasePath()});
}

TEST_F(StartupTest, AFileThatIsNotADatabaseIsRefusedAndLeftAlone) {
    // A text file with a database extension, so only its content can tell it is not a database.
    const QString other = t.folder() + "/lettera.mdb";
    {
        QFile f(other);
        f.open(QIODevice::WriteOnly);
        f.write("Gentile dottore, ...");
    }
    quotedfile::write(locdb(), {other});
    t.start();
    // The remembered file is checked at start, before any click, and one message is shown at once.
    ASSERT_EQ(t.dialogs().messages.size(), 1) << "the remembered file's fault is said at once";
    t.dialogs().clear();
    TestApp::click(&location(), "OK");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_TRUE(t.dialogs().messages[0].text.startsWith("Il file indicato non è un database"));
    EXPECT_EQ(t.dialogs().messages[0].icon, Dialogs::Icon::Critical);
    // Refusing the file never writes to it: its bytes are exactly those written above.
    EXPECT_EQ(bytesOf(other), "Gentile dottore, ...");
    EXPECT_TRUE(location().isVisible());
    // Locdb keeps naming the refused file; nothing is replaced with a default.
    EXPECT_EQ(quotedfile::read(locdb()), QStringList{other});
}

TEST_F(StartupTest, SfogliaReplacesThePathAndCancellingKeepsIt) {
    t.start();
    const QString before = location().databasePath();
    // With no file queued the file dialog acts as cancelled, the path is kept, and the recorded
    // title shows which dialog was opened.
    TestApp::click(&location(), "Sfoglia");
    EXPECT_EQ(t.dialogs().fileTitles, QStringList{"Scegli immagine"});
    EXPECT_EQ(location().databasePath(), before);

    t.dialogs().files = {QString(t.folder() + "/scelto.mdb")};
    TestApp::click(&location(), "Sfoglia");
    EXPECT_EQ(location().databasePath(), t.folder() + "/scelto.mdb");
}

// Ticking remember and pressing OK stores the flag; the second app on the folder goes straight to
// the splash with no message.
TEST_F(StartupTest, RememberedPositionSkipsTheLocationWindowNextTime) {
    Database::create(t.databasePath(), t.clock().today());
    quotedfile::write(locdb(), {t.databasePath()});
    t.start();
    TestApp::click(&location(), "Memorizza posizione DataBase");
    TestApp::click(&location(), "OK");
    ASSERT_NE(t.app().loaded<Splash>(), nullptr);
    t.app().closeAll();
    TestApp::settle();

    TestApp again(t.folder());
    again.start();
    EXPECT_FALSE(again.app().screen<DatabaseLocation>().isVisible());
    ASSERT_NE(again.app().loaded<Splash>(), nullptr);
    EXPECT_TRUE(again.dialogs().messages.isEmpty());
}

// The flag is set in the default database, but Locdb names a missing file, so the flag reads as
// unset, the window waits and the missing file is not created.
TEST_F(StartupTest, AFlagOnAMissingDatabaseReadsAsNotSetAndCreatesNothing) {
    Database::create(t.databasePath(), t.clock().today());
    setRememberFlag(t.databasePath(), true);
    const QString missing = t.folder() + "/sparito.mdb";
    quotedfile::write(locdb(), {missing});
    t.start();
    EXPECT_TRUE(location().isVisible());
    EXPECT_FALSE(QFile::exists(missing));
}

// Three unusable files, each in a fresh app: the start must name the reason in one message, stay
// on the location window, open no splash and leave the file's bytes untouched.
TEST_F(StartupTest, ARememberedFileThatCannotBeUsedIsExplainedAtOnce) {
    const struct {
        const char* name;
        const char* expected;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"newer", "creato da una versione più recente",
         [](const QString& path) {
             // The database is given a user_version above what the program accepts, so it opens as
             // a database but is refused as newer.
             Database::create(path, QDate(2026, 3, 5))->exec("PRAGMA user_version = 999");
         }},
        {"damaged", "Il database è danneggiato e non può essere aperto.",
         [](const QString& path) {
             // A valid database whose bytes from offset 100 on are overwritten with filler,
             // expected to be reported as damaged.
             Database::create(path, QDate(2026, 3, 5));
             QFile f(path);
             f.open(QIODevice::ReadWrite);
             f.seek(100);
             f.write(QByteArray(3996, char(0xA5)));
         }},
        {"foreign", "non è un database di Corvella",
         [](const QString& path) {
             // A file of plain 'x' bytes, expected to be reported as not one of the program's
             // databases.
             QFile f(path);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(8192, 'x'));
         }},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags every failure in the loop with the case name.
        SCOPED_TRACE(c.name);
        TestApp app;
        const QString path = app.folder() + "/studio.mdb";
        c.make(path);
        const QByteArray before = bytesOf(path);
        // Locdb is written by hand to name the file, so the start checks it at once without any
        // click.
        quotedfile::write(ProgramFolder(app.folder()).locdbPath(), {path});
        app.start();
        ASSERT_EQ(app.dialogs().messages.size(), 1);
        EXPECT_TRUE(app.dialogs().messages[0].text.contains(QString::fromUtf8(c.expected)))
            << app.dialogs().messages[0].text.toStdString();
        EXPECT_TRUE(app.app().screen<DatabaseLocation>().isVisible());
        EXPECT_EQ(app.app().loaded<Splash>(), nullptr);
        EXPECT_EQ(bytesOf(path), before) << "the file is left as it was";
    }
}

TEST_F(StartupTest, AnUnreadableLocdbIsReportedAndKept) {
    // A directory named Locdb holding a file: the path exists but cannot be read as a file.
    ASSERT_TRUE(QDir(t.folder()).mkpath("Locdb")) << "a Locdb that cannot be read as a file";
    QFile marker(locdb() + "/dentro");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    t.start();
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_TRUE(t.dialogs().messages[0].text.startsWith("Impossibile leggere il file"));
    // The unreadable Locdb is kept as it was, neither replaced nor emptied.
    EXPECT_TRUE(QFileInfo(locdb()).isDir()) << "never overwritten with the default path";
    EXPECT_TRUE(QFile::exists(locdb() + "/dentro"));
    EXPECT_TRUE(location().isVisible());
}

// A path with non-Latin characters is expected to be refused by Locdb yet still used for the
// current run.
TEST_F(StartupTest, APathLocdbCannotCarryIsUsedForThisRunOnly) {
    t.start();
    const QByteArray before = bytesOf(locdb());
    const QString path = t.folder() + "/studio-数据.mdb";
    location().findChild<QLineEdit*>("txtPercorso")->setText(path);
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&location(), "OK");
    // The first message is the creation question answered Yes; the second says the path cannot be
    // stored.
    ASSERT_EQ(t.dialogs().messages.size(), 2);
    EXPECT_TRUE(t.dialogs().messages[1].text.contains("non possono essere memorizzati"));
    // Locdb keeps the bytes it had before OK.
    EXPECT_EQ(bytesOf(locdb()), before) << "no mangled path is remembered";
    EXPECT_TRUE(Database::exists(path));
    EXPECT_NE(t.app().loaded<Splash>(), nullptr) << "the database is used all the same";
    EXPECT_EQ(t.app().databasePath(), path);
}

// The splash runs a 1500 ms timer named Timer1; qWaitFor polls for up to 5000 ms until the splash
// unloads and the menu becomes active.
TEST_F(StartupTest, SplashGivesWayToTheMenuAfterItsTimer) {
    Splash* splash = startRemembered();
    ASSERT_NE(splash, nullptr);
    auto* timer = splash->findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1500);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.app().loaded<Splash>() == nullptr; }, 5000));
    ASSERT_NE(t.app().loaded<MainMenu>(), nullptr);
    EXPECT_EQ(t.app().activeScreen(), t.app().loaded<MainMenu>());
}

TEST_F(StartupTest, TheSplashShowsTheVersionTheProgramPrints) {
    QProcess program;
    // Runs the built program with --version and waits up to 60 s for it to finish.
    program.start(QStringLiteral(CORVELLA_BINARY), {"--version"});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString printed = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(printed.startsWith("Corvella ")) << printed.toStdString();
    // The splash's title label must match the printed line exactly, not just its prefix.
    auto* title = t.app().screen<Splash>().findChild<QLabel*>("lblProductName");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), printed);
}

TEST_F(StartupTest, AKeyOnTheSplashOpensTheMenuOnce) {
    Splash* splash = startRemembered();
    ASSERT_NE(splash, nullptr);
    // A key skips the timer; counting loaded menus checks that the key and the later timer
    // together still open only one main menu.
    QTest::keyClick(splash, Qt::Key_Space);
    TestApp::settle();
    EXPECT_EQ(t.app().loaded<Splash>(), nullptr);
    auto* menu = t.app().loaded<MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    int menus = 0;
    for (Screen* s : t.app().loadedScreens())
        menus += qobject_cast<MainMenu*>(s) != nullptr;
    EXPECT_EQ(menus, 1);
}

// Closing the location window emits App::finished exactly once and leaves the app finished.
TEST_F(StartupTest, ClosingTheLocationWindowEndsTheProgram) {
    t.start();
    QSignalSpy finished(&t.app(), &App::finished);
    location().close();
    TestApp::settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(t.app().isFinished());
}

TEST_F(StartupTest, ADatabaseOnANetworkShareIsOpenedAfterOneWarningEachTimeItIsTakenIntoUse) {
    // The folder "rete" stands for a mounted share; everything else is a local disk.
    const QString share = t.folder() + "/rete";
    ASSERT_TRUE(QDir().mkpath(share));
    const ScopedFileSystemProbe probe([share](const QString& path) {
        return path.startsWith(share + '/') ? FileSystemKind{true, QStringLiteral("fuse.sshfs")}
                                            : FileSystemKind{false, QStringLiteral("ext2/3/4")};
    });
    const QString onShare = share + "/Corvella.mdb";
    // One database on the share, remembered through Locdb, and one local at the default path to
    // switch to later.
    Database::create(onShare, t.clock().today());
    setRememberFlag(onShare, true);
    Database::create(t.databasePath(), t.clock().today());
    quotedfile::write(locdb(), {onShare});
    const QString warning = QString::fromUtf8(
        "Il database si trova in una cartella di rete (fuse.sshfs).\nUn database in una cartella "
        "di rete può essere usato da una sola postazione alla volta: non aprirlo "
        "contemporaneamente da altri computer.\nPer condividere i dati tra più postazioni usare "
        "un server PostgreSQL (vedere il manuale).");

    // The start shows exactly one Ok warning naming the file system kind, then goes on to the
    // splash.
    t.start();
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    const Dialogs::Message& shown = t.dialogs().messages[0];
    EXPECT_EQ(shown.text, warning);
    EXPECT_EQ(shown.title, "Attenzione!");
    EXPECT_EQ(shown.icon, Dialogs::Icon::Warning);
    EXPECT_EQ(shown.buttons, Dialogs::Buttons::Ok);
    ASSERT_NE(t.app().loaded<Splash>(), nullptr) << "OK goes on opening the database";
    // continueToMenu skips the splash timer.
    t.app().loaded<Splash>()->continueToMenu();
    TestApp::settle();
    MainMenu* menu = t.app().loaded<MainMenu>();
    ASSERT_NE(menu, nullptr);
    // The patient list opens on the share file without a second warning.
    TestApp::click(menu, "Elenco Pazienti");
    EXPECT_EQ(t.app().screen<PatientCard>().records().databaseName(), onShare);
    EXPECT_EQ(t.app().screen<PatientCard>().records().recordCount(), 2);
    EXPECT_EQ(t.dialogs().messages.size(), 1) << "screens opening on the file warn no more";

    // Reopens the location window from the menu, confirms a path and skips the splash; returns the
    // messages shown, less the window's standing hint.
    const auto confirmAgain = [this](const QString& path) {
        t.dialogs().clear();
        TestApp::trigger(t.app().loaded<MainMenu>(), "Modifica posizione Database");
        location().findChild<QLineEdit*>("txtPercorso")->setText(path);
        TestApp::click(&location(), "OK");
        t.app().loaded<Splash>()->continueToMenu();
        TestApp::settle();
        QStringList texts = t.dialogs().texts();
        texts.removeOne("E' possibile spostare il database in una posizione a proprio pacimento");
        return texts;
    };
    // Confirming the file already in use does not open it again, so no warning is shown.
    EXPECT_EQ(confirmAgain(onShare), QStringList()) << "the file in use is not opened again";
    EXPECT_EQ(confirmAgain(t.databasePath()), QStringList()) << "a local file";
    // Back on the share after the local file it is taken into use again and warned about again,
    // once.
    EXPECT_EQ(confirmAgain(onShare), QStringList{warning}) << "opened again";
    EXPECT_EQ(t.app().databasePath(), onShare);
}

TEST_F(StartupTest, ChiudiOnTheMenuEndsTheProgram) {
    // The menu's "Chiudi" emits App::finished once.
    MainMenu& menu = t.startToMenu();
    EXPECT_TRUE(menu.isVisible());
    QSignalSpy finished(&t.app(), &App::finished);
    TestApp::click(&menu, "Chiudi");
    EXPECT_EQ(finished.count(), 1);
}

} // namespace

namespace {

TEST(ServerStartupTest, APasswordTypedInTheServerAddressIsUsedButNeverRemembered) {
    // Only a server location has a user part for a password to go into.
    if (!testengine::onServer())
        GTEST_SKIP() << "riguarda solo il server";
    TestApp t;
    const QString location = t.databasePath();
    Database::create(location, t.clock().today());
    QString typed = location;
    // The typed location carries the password between the user name and '@'; the ASSERT below
    // checks the replacement really happened.
    typed.replace("corvella_admin@", "corvella_admin:" + qEnvironmentVariable("PGPASSWORD") + "@");
    ASSERT_NE(typed, location);
    // Only the typed password may let the connection in.
    const QByteArray password = qgetenv("PGPASSWORD");
    // PGPASSWORD, the libpq environment variable, is removed before OK so only the typed password
    // can connect, then put back.
    qunsetenv("PGPASSWORD");
    t.start();
    DatabaseLocation& window = t.app().screen<DatabaseLocation>();
    window.findChild<QLineEdit*>("txtPercorso")->setText(typed);
    TestApp::click(&window, "OK");
    qputenv("PGPASSWORD", password);
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
    EXPECT_NE(t.app().loaded<Splash>(), nullptr) << "the practice is open";
    // The box and Locdb hold the location without the password.
    EXPECT_EQ(window.databasePath(), location) << "the box no longer shows the password";
    EXPECT_EQ(quotedfile::read(ProgramFolder(t.folder()).locdbPath()), QStringList{location});
}

} // namespace
