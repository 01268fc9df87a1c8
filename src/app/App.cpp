// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/App.h"

#include "app/GuardedApplication.h"

#include "common/Clock.h"
#include "common/PrintSurface.h"
#include "practice/ProgramFiles.h"
#include "store/Backups.h"
#include "store/CopyKeys.h"
#include "store/CopySettings.h"
#include "store/Database.h"
#include "store/FileSystem.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/AccessRoles.h"
#include "ui/Dialogs.h"
#include "ui/StoreMessages.h"
#include "ui/TextFit.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QPrinter>
#include <QSysInfo>
#include <QTimer>

// The patient record gets the database path as a function, not as a value, so it reads
// databasePath() each time it needs it. That path is the location window's field, which can change
// after construction.
App::App(ProgramFolder folder, Clock& clock, Dialogs& dialogs)
    : m_folder(std::move(folder))
    , m_record(new PatientRecord([this] { return databasePath(); }, this))
    , m_clock(clock)
    , m_dialogs(dialogs) {
    // The program folder is made before anything else here could copy into it or import from it.
    m_folder.ensureExists();
    // Every error the guarded application catches is told with the same fixed critical message
    // over the active screen; the error text passed in is ignored.
    GuardedApplication::setErrorReporter([this](const QString&) {
        m_dialogs.inform(m_active, QStringLiteral("Corvella ha intercettato un errore!"),
                         Dialogs::Icon::Critical);
    });
    // An upgrade of a database is preceded by a safety copy marked BeforeUpgrade; makeSafetyCopy
    // reports its own failures and does not throw them to the migrating code.
    Database::setBeforeMigration(
        [this](Database& db) { makeSafetyCopy(db, Backups::Occasion::BeforeUpgrade); });
    // Without an application object there is nothing to filter. With one, every event of every
    // object passes eventFilter, which stamps the last input for the idle lock.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // checkIdle runs every 15000 ms, so a lock comes up to 15 seconds after the idle time has
    // passed. Example: 10 idle minutes, last key at 10:00:00, lock at the first check from
    // 10:10:00 on, at the latest 10:10:15.
    auto* idle = new QTimer(this);
    idle->setInterval(15000);
    connect(idle, &QTimer::timeout, this, &App::checkIdle);
    idle->start();
    // Every row change of any database passes through recordChange, which keeps only those of the
    // practice in use.
    Database::setChangeRecorder(
        [this](Database& db, const RowChange& change) { recordChange(db, change); });
    // The card moving to another patient while it is shown is that patient's card opened.
    connect(&m_record->rows(), &Recordset::currentChanged, this, [this] {
        // Logged only for a loaded, visible card on a stored row; a row being added is skipped.
        // With opened false, patientShown skips a move back onto the patient the card already
        // logged.
        Screen* card = loaded(ScreenId::PatientCard);
        const Recordset& rows = m_record->rows();
        if (card && card->isVisible() && rows.isOpen() && rows.hasCurrent() && !rows.isAdding())
            patientShown(*card, rows.id(), false);
    });
    // A cancelled password question yields an empty string, not nothing.
    Database::setPasswordSource([this](const QString& location) {
        return m_dialogs
            .askPassword(m_active, QStringLiteral("Password per il database %1:").arg(location))
            .value_or(QString());
    });
}

// The static hooks capture this, so they are emptied before the App goes; otherwise Database or
// the application would call into a destroyed object. Screens already destroyed leave null
// pointers, and deleting null does nothing.
App::~App() {
    Database::setBeforeMigration({});
    Database::setChangeRecorder({});
    Database::setPasswordSource({});
    GuardedApplication::setErrorReporter({});
    for (const QPointer<Screen>& s : m_screens)
        delete s.data();
}

// The cast holds only because each screen is made with its App as its Navigation, as screen<T>()
// does with new T(*this).
App& Screen::app() const {
    return static_cast<App&>(m_navigation);
}

void App::hideIfLoaded(ScreenId id) {
    if (Screen* s = loaded(id))
        hide(*s);
}

// The patient must be stored and the window allowed before the target is asked. The opening is
// logged with opened true, so reopening on the same patient logs again.
bool App::openForPatient(ScreenId id, const PatientInHand& patient, Screen& from) {
    if (!patient.isStored() || !mayOpen(id))
        return false;
    Screen& target = screen(id);
    if (!target.takePatient(patient, from))
        return false;
    patientShown(target, patient.id, true);
    return true;
}

// When the practice has no users nothing is logged or remembered. Example: the card logged patient
// 7; a second currentChanged on 7 logs nothing, a move to 9 logs and remembers 9.
void App::patientShown(Screen& screen, qint64 id, bool opened) {
    if (!m_accessRequired || (!opened && m_patientShown.value(&screen, 0) == id))
        return;
    m_patientShown.insert(&screen, id);
    recordEvent(QStringLiteral("Apertura"), id, screen.windowTitle());
}

// The user name is empty before anyone has logged in; the workstation is the machine's host name.
accesslog::Entry App::entryNow(accesslog::Entry entry) const {
    entry.when = m_clock.now();
    entry.user = m_user ? m_user->name : QString();
    entry.workstation = QSysInfo::machineHostName();
    return entry;
}

// The three leading empty fields are the ones entryNow fills in.
std::optional<accesslog::Entry> App::eventEntry(const QString& event, std::optional<qint64> patient,
                                                const QString& detail) const {
    if (!m_accessRequired)
        return std::nullopt;
    return entryNow({{}, {}, {}, patient, event, detail});
}

// True also when nothing had to be written: a practice without users, or no database in use. The
// database is opened for each event.
bool App::recordEvent(const QString& event, std::optional<qint64> patient, const QString& detail) {
    if (!m_accessRequired || m_databaseInUse.isEmpty())
        return true;
    try {
        accesslog::append(*Database::open(m_databaseInUse),
                          entryNow({{}, {}, {}, patient, event, detail}));
        return true;
    } catch (const StoreError& error) {
        m_dialogs.inform(m_active,
                         QStringLiteral("Impossibile scrivere il registro degli accessi.\n%1")
                             .arg(storeErrorMessage(error)),
                         Dialogs::Icon::Critical);
        return false;
    }
}

// Only the practice in use is logged. Unlike recordEvent, an append failure is not caught here, so
// it reaches the caller and fails with the caller's work.
void App::recordEventIn(Database& db, const QString& event, std::optional<qint64> patient,
                        const QString& detail) {
    if (db.path() != m_databaseInUse)
        return;
    if (const std::optional<accesslog::Entry> entry = eventEntry(event, patient, detail))
        accesslog::append(db, *entry);
}

void App::recordChange(Database& db, const RowChange& change) {
    // Changes of the practice in use are logged once someone has logged in; the copies and the
    // scratch files of a restore are not the practice.
    if (!m_accessRequired || !m_user || db.path() != m_databaseInUse)
        return;
    accesslog::append(db, entryNow(accesslog::changeEntry(change)));
}

// The program starts from the database-location window; every other window comes after a database
// is chosen.
void App::start() {
    show(ScreenId::DatabaseLocation);
}

// The screen is listed before its load runs, so loaded<T>() already finds it if its own load
// refers to it.
void App::adopt(Screen* screen) {
    m_screens.push_back(screen);
    screen->load();
}

// Screens destroyed since they were made leave null QPointers, which are skipped.
QList<Screen*> App::loadedScreens() const {
    QList<Screen*> list;
    for (const QPointer<Screen>& s : m_screens)
        if (s)
            list << s.data();
    return list;
}

// After closeAll, or when mayOpen refuses (and tells why), nothing is shown. Refused commands are
// disabled at each showing, because the logged-in user can change between showings.
void App::show(Screen& screen) {
    if (m_finished || !mayShow(screen))
        return;
    disableRefusedCommands(screen);
    screen.show();
    // The offscreen platform of the tests cannot raise windows; nothing else needs the skip.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        screen.raise();
    screen.activateWindow();
    setActive(&screen);
    // What activation filled in is shown whole too.
    textfit::fit(&screen);
}

// Hiding a screen that is not the active one leaves the active one as it was.
void App::hide(Screen& screen) {
    screen.hide();
    if (m_active == &screen)
        setActive(nullptr);
}

// Ignored once the program is ending, so a window brought to the front then does not run
// activated().
void App::screenActivatedByUser(Screen& screen) {
    if (!m_finished)
        setActive(&screen);
}

// deactivated() of the previous screen may itself show another one. Example: deactivating A shows
// C; the nested call makes C active, and B, no longer m_active, is not activated. previous is a
// QPointer, so a screen destroyed meanwhile is not called.
void App::setActive(Screen* screen) {
    if (m_active == screen)
        return;
    QPointer<Screen> previous = m_active;
    m_active = screen;
    if (previous)
        previous->deactivated();
    if (screen && m_active == screen)
        screen->activated();
}

// A StoreError in the closing steps is reported by the screen itself and does not stop the close;
// other exceptions go on to the caller.
void App::runClosingSteps(Screen& screen) {
    try {
        screen.closing();
    } catch (const StoreError& error) {
        screen.reportStoreError(error);
    }
}

// The active screen is cleared before its closing steps, so deactivated() runs first. Dead
// pointers are dropped from the list as well. deleteLater destroys the screen once control returns
// to the event loop, not during the caller's code.
void App::closeScreen(Screen& screen) {
    m_patientShown.remove(&screen);
    if (m_active == &screen)
        setActive(nullptr);
    runClosingSteps(screen);
    screen.hide();
    std::erase_if(m_screens, [&screen](const QPointer<Screen>& s) { return s == &screen || !s; });
    screen.deleteLater();
}

// A second call does nothing. m_active is cleared directly, so no screen runs deactivated() here.
void App::closeAll() {
    if (m_finished)
        return;
    m_finished = true;
    m_active = nullptr;
    // Closing steps may ask for other windows; nothing is shown once the program is ending.
    const std::vector<QPointer<Screen>> screens = m_screens;
    // The loop runs over a snapshot, so screens made or closed by the closing steps do not disturb
    // it.
    for (const QPointer<Screen>& s : screens)
        if (s)
            runClosingSteps(*s);
    // The patient record is closed after every screen's closing steps have run and before the
    // screens are deleted.
    closePatientRecord();
    for (const QPointer<Screen>& s : m_screens) {
        if (s) {
            s->hide();
            s->deleteLater();
        }
    }
    m_screens.clear();
    // Without a database in use there is nothing to copy. A failure is reported with no parent,
    // since the screens are gone.
    if (!m_databaseInUse.isEmpty()) {
        try {
            makeSafetyCopy(*Database::open(m_databaseInUse), Backups::Occasion::Usual);
        } catch (const StoreError& error) {
            reportCopyFailed(nullptr, error, {});
        }
    }
    // finished is emitted even when the safety copy failed.
    emit finished();
}

void App::makeSafetyCopy(Database& db, Backups::Occasion occasion) {
    try {
        // A server practice is copied by the one workstation named in its settings, once a day.
        if (db.isServer() &&
            !copysettings::serverCopyDue(copysettings::read(db), QSysInfo::machineHostName(),
                                         m_clock.today()))
            return;
        copyNow(db, occasion);
    } catch (const StoreError& error) {
        reportCopyFailed(m_active, error, {});
    }
}

// Steps in order: make the copy, rotate old copies, note the last good date, then the second
// folder. A failure in make throws to the caller, and nothing after it runs.
void App::copyNow(Database& db, Backups::Occasion occasion) {
    const Backups backups(m_folder);
    const QString copy = backups.make(db, m_clock.now(), copykeys::read(db), occasion);
    backups.rotate(m_clock.today());
    copysettings::State settings;
    // If read throws, setLastGood is not reached and settings keeps its default-constructed value.
    try {
        settings = copysettings::read(db);
        copysettings::setLastGood(db, m_clock.now());
    } catch (const StoreError&) {
        // The copy is made and checked; only its date is not noted, and the next copy notes its
        // own.
    }
    // No second folder in the settings: the copy in the program folder is the only one.
    if (settings.secondFolder.isEmpty())
        return;
    try {
        Backups::writeInto(settings.secondFolder, copy, m_clock.today());
    } catch (const StoreError& error) {
        // A drive left unplugged is told once a day, not at every closing.
        if (settings.secondFolderTold == m_clock.today())
            return;
        try {
            copysettings::setSecondFolderTold(db, m_clock.today());
        } catch (const StoreError&) {
            // Told again at the next copy rather than never.
        }
        m_dialogs.inform(m_active,
                         QStringLiteral("La copia di sicurezza non è stata scritta nel secondo "
                                        "luogo: %1.\nLa copia nella cartella Backup è stata fatta. "
                                        "Questo avviso si ripete al più una volta al giorno.")
                             .arg(error.detail()),
                         Dialogs::Icon::Warning);
    }
}

// Given at most once per run, and the flag is set before anything is read, so a read failure does
// not bring the question back later.
std::optional<QString> App::copyReminder() {
    if (m_copyReminderGiven || m_databaseInUse.isEmpty())
        return std::nullopt;
    m_copyReminderGiven = true;
    try {
        const std::shared_ptr<Database> db = Database::open(m_databaseInUse);
        const copysettings::State settings = copysettings::read(*db);
        // A practice is watched from the first start that knows about good copies, so a new
        // practice, or one just brought up to date, is given its week.
        if (!settings.watchedSince.isValid() && !settings.lastGood.isValid())
            copysettings::setWatchedSince(*db, m_clock.today());
        if (!copysettings::overdue(settings, m_clock.today()))
            return std::nullopt;
        // With a last good copy the message dates it in dd/MM/yyyy form; without one it says no
        // verified copy was ever made.
        return settings.lastGood.isValid()
                   ? QStringLiteral("Non ci sono copie di sicurezza verificate dal %1.\nLe copie "
                                    "si fanno alla chiusura del programma: chiudere il programma "
                                    "almeno una volta al giorno e controllare le impostazioni "
                                    "delle copie.")
                         .arg(settings.lastGood.toString(QStringLiteral("dd/MM/yyyy")))
                   : QStringLiteral("Non è ancora stata fatta nessuna copia di sicurezza "
                                    "verificata di questo database.\nLe copie si fanno alla "
                                    "chiusura del programma: chiudere il programma almeno una "
                                    "volta al giorno e controllare le impostazioni delle copie.");
    } catch (const StoreError&) {
        // A database that cannot be read is told by the screens that read it.
        return std::nullopt;
    }
}

// A copy that could not be created shows only the error's detail; other codes show the full store
// message. consequence follows the reason directly, so it brings its own punctuation, as ". Il
// database…" does.
void App::reportCopyFailed(QWidget* parent, const StoreError& error, const QString& consequence) {
    const QString reason =
        error.code() == StoreErrorCode::CannotCreate ? error.detail() : storeErrorMessage(error);
    m_dialogs.inform(
        parent,
        QStringLiteral("Impossibile creare la copia di sicurezza: %1%2").arg(reason, consequence),
        Dialogs::Icon::Warning);
}

bool App::writePendingEdits() {
    // Stops at the first screen that cannot write; the screens after it are not asked.
    for (Screen* screen : loadedScreens())
        if (!screen->writePendingEdits())
            return false;
    // What the views of the patient record typed is written with its row.
    Recordset& rows = m_record->rows();
    if (!rows.isOpen() || !rows.hasCurrent())
        return true;
    try {
        rows.update();
        return true;
    } catch (const StoreError& error) {
        // The failure goes to the active screen, or else to the card when it is loaded; with
        // neither, nothing is shown, but false is still returned.
        if (Screen* reporter = m_active ? m_active.data() : loaded(ScreenId::PatientCard))
            reporter->reportStoreError(error);
        return false;
    }
}

void App::closePatientRecord() {
    try {
        m_record->close();
    } catch (const StoreError& error) {
        m_dialogs.inform(m_active, storeErrorMessage(error), Dialogs::Icon::Critical);
    }
}

// Confirming the database already in use changes nothing and closes no window. Access is read
// before anything is closed, so a damaged practice leaves the old one in use with its windows.
bool App::useDatabase(const QString& path) {
    if (path == m_databaseInUse)
        return true;
    if (!readAccess(path))
        return false;
    // Screens read from the old file write their pending edits there and are made again on the
    // new one when next referenced; the location window itself stays.
    closeScreensOnData(nullptr);
    m_databaseInUse = path;
    m_user.reset();
    warnIfOnNetworkShare(path);
    importProgramFiles();
    return true;
}

// A database that cannot even be opened counts as damaged. m_accessRequired changes only when the
// practice is taken.
bool App::readAccess(const QString& path) {
    users::Access access;
    try {
        access = users::accessOf(*Database::open(path));
    } catch (const StoreError& error) {
        access = {users::Access::State::Damaged, storeErrorMessage(error)};
    }
    if (access.state == users::Access::State::Damaged) {
        m_dialogs.inform(m_active,
                         QStringLiteral("Il database %1 non viene aperto: %2.\nSenza i suoi "
                                        "utenti i dati resterebbero senza protezione.")
                             .arg(path, access.fault),
                         Dialogs::Icon::Critical);
        return false;
    }
    m_accessRequired = access.state == users::Access::State::Protected;
    return true;
}

// m_user is set before the log row is written, so "Accesso" is logged as the new user. The idle
// clock starts over from now.
void App::logIn(const users::User& user) {
    m_accessRequired = true;
    m_user = user;
    m_lastInput = m_clock.now();
    m_loginThrottle.succeeded();
    recordEvent(QStringLiteral("Accesso"));
}

// The lock is checked first, then the windows that are always allowed, then login, then role; each
// refusal is told once.
bool App::mayOpen(ScreenId id) {
    // While locked nothing else comes up; what asked stays as it was.
    if (m_locked)
        return id == ScreenId::WorkstationLock;
    if (!m_accessRequired || id == ScreenId::DatabaseLocation || id == ScreenId::Login ||
        id == ScreenId::WorkstationLock)
        return true;
    QString refusal;
    if (!m_user)
        refusal = QStringLiteral("Accesso non consentito: effettuare prima l'accesso con utente e "
                                 "password.");
    else if (!accessroles::allows(m_user->role, id))
        refusal = accessroles::refusal(id);
    else
        return true;
    m_dialogs.inform(m_active, refusal, Dialogs::Icon::Warning);
    return false;
}

// A screen App did not make has no id and is always shown.
bool App::mayShow(Screen& screen) {
    const std::optional<ScreenId> id = idOf(screen);
    return !id || mayOpen(*id);
}

// Each id is looked up with loaded(); the first one that maps to this screen is returned.
std::optional<ScreenId> App::idOf(const Screen& screen) const {
    for (int i = 0; i < kScreenIds; ++i)
        if (loaded(static_cast<ScreenId>(i)) == &screen)
            return static_cast<ScreenId>(i);
    return std::nullopt;
}

// Nothing is disabled before login. Only actions and buttons that carry the kLeadsTo property, a
// ScreenId stored as int, are looked at. Nothing here enables a command again.
void App::disableRefusedCommands(Screen& screen) {
    if (!m_user)
        return;
    QList<QObject*> commands;
    for (QAction* action : screen.findChildren<QAction*>())
        commands << action;
    for (QAbstractButton* button : screen.findChildren<QAbstractButton*>())
        commands << button;
    for (QObject* command : commands) {
        const QVariant target = command->property(Screen::kLeadsTo);
        if (!target.isValid())
            continue;
        const auto id = static_cast<ScreenId>(target.toInt());
        if (accessroles::allows(m_user->role, id))
            continue;
        command->setProperty("enabled", false);
        command->setProperty("toolTip", accessroles::disabledTip(id));
    }
}

// The report is shown only when something came in or something could not.
void App::importProgramFiles() {
    if (!programfiles::hasFiles(m_folder))
        return;
    try {
        const programfiles::ImportReport report =
            programfiles::importFrom(*Database::open(m_databaseInUse), m_folder);
        if (report.broughtIn() || !report.problems.isEmpty())
            m_dialogs.inform(m_active, report.summary());
    } catch (const StoreError& error) {
        m_dialogs.inform(m_active,
                         QStringLiteral("Impossibile importare l'agenda, gli elenchi dei pazienti "
                                        "e il tariffario dalla cartella del programma.\n%1\nI "
                                        "file restano dove sono: saranno importati alla prossima "
                                        "apertura.")
                             .arg(storeErrorMessage(error)),
                         Dialogs::Icon::Warning);
    }
}

// The file system's type is named in the warning; a local database says nothing.
void App::warnIfOnNetworkShare(const QString& path) {
    const FileSystemKind fileSystem = fileSystemOf(path);
    if (!fileSystem.network)
        return;
    m_dialogs.inform(
        m_active,
        QStringLiteral("Il database si trova in una cartella di rete (%1).\nUn database in una "
                       "cartella di rete può essere usato da una sola postazione alla volta: non "
                       "aprirlo contemporaneamente da altri computer.\nPer condividere i dati tra "
                       "più postazioni usare un server PostgreSQL (vedere il manuale).")
            .arg(fileSystem.type),
        Dialogs::Icon::Warning, QStringLiteral("Attenzione!"));
}

// The patient record is let go too, after the screens have run their closing steps.
void App::closeScreensOnData(const Screen* keep) {
    for (Screen* screen : loadedScreens())
        if (screen != keep && screen != loaded(ScreenId::DatabaseLocation))
            closeScreen(*screen);
    closePatientRecord();
}

bool App::restoreCopy(Screen& from, const QString& copyPath) {
    // The server check comes first, so a server practice is never asked a passphrase or copied
    // here.
    if (Database::isServerLocation(databasePath())) {
        m_dialogs.inform(&from,
                         QStringLiteral("Le copie di sicurezza riguardano i database su file: i "
                                        "dati sul server si ripristinano con gli strumenti del "
                                        "server. Il database in uso non è stato modificato."),
                         Dialogs::Icon::Warning);
        return false;
    }
    const auto cannotRestore = [this, &from](const QString& why) {
        m_dialogs.inform(&from,
                         QStringLiteral("Impossibile ripristinare la copia di sicurezza.\n%1\nIl "
                                        "database in uso è rimasto com'era.")
                             .arg(why),
                         Dialogs::Icon::Critical);
        return false;
    };
    // An encrypted copy's passphrase is asked, and checked, before anything is touched.
    QByteArray passphrase;
    // A wrong passphrase is turned into a CopyError, so it reaches the user through the same
    // cannotRestore path as a damaged header.
    if (copycipher::isEncrypted(copyPath)) {
        const std::optional<QString> typed =
            m_dialogs.askPassword(&from, QStringLiteral("Frase di accesso della copia cifrata:"));
        if (!typed)
            return false;
        passphrase = typed->toUtf8();
        try {
            if (!copycipher::opens(copycipher::readHeader(copyPath).key, passphrase))
                throw copycipher::CopyError(copycipher::Fault::WrongPassphrase, copyPath);
        } catch (const copycipher::CopyError& error) {
            return cannotRestore(error.message());
        }
    }
    // What was typed goes into the data as they are, so the copy made next keeps it.
    if (!writePendingEdits())
        return false;
    // The same open database serves both the safety copy and the restore.
    const Backups backups(m_folder);
    std::shared_ptr<Database> db;
    try {
        db = Database::open(databasePath());
        copyNow(*db, Backups::Occasion::Usual);
    } catch (const StoreError& error) {
        reportCopyFailed(&from, error, QStringLiteral(". Il database non è stato modificato."));
        return false;
    }
    // No screen may go on showing the rows being replaced, nor write edits over them.
    closeScreensOnData(&from);
    try {
        backups.restore(*db, copyPath, m_clock.today(), passphrase);
    } catch (const StoreError& error) {
        return cannotRestore(storeErrorMessage(error));
    } catch (const copycipher::CopyError& error) {
        return cannotRestore(error.message());
    }
    // A copy made before the practice's files moved into the store holds none of them: they
    // come in from the folder as at the first opening.
    importProgramFiles();
    return true;
}

// draw runs twice, once on the preview's pages and once on the printer, so anything it changed
// would happen twice.
bool App::print(QWidget* parent, const std::function<void(PrintSurface&)>& draw) {
    QPrinter printer(QPrinter::HighResolution);
    if (!m_dialogs.choosePrinter(parent, printer))
        return false;
    // The preview draws the same document on its own pages; nothing is printed or recorded
    // unless the user goes on from it.
    bool previewFailed = false;
    // previewFailed is captured by reference, because the preview callback has no way to return a
    // failure.
    const bool goOn = m_dialogs.previewBeforePrinting(parent, printer, [&](QPrinter& pages) {
        PrintSurface preview(pages);
        try {
            draw(preview);
            preview.endDocument();
        } catch (const PrintFailed&) {
            previewFailed = true;
        }
    });
    if (!goOn || previewFailed) {
        m_lastTranscript.clear();
        return false;
    }
    PrintSurface surface(printer);
    try {
        draw(surface);
    } catch (const PrintFailed&) {
        // The message names the output file when one was chosen, and the printer otherwise.
        const QString where = printer.outputFileName().isEmpty()
                                  ? QStringLiteral("la stampante %1").arg(printer.printerName())
                                  : QStringLiteral("il file %1").arg(printer.outputFileName());
        m_dialogs.inform(parent,
                         QStringLiteral("Impossibile stampare: non è stato possibile aprire %1. "
                                        "Nulla è stato stampato.")
                             .arg(where),
                         Dialogs::Icon::Critical);
        m_lastTranscript.clear();
        return false;
    }
    // The transcript is kept even when nothing was printed; then false is returned and nothing is
    // logged.
    surface.endDocument();
    m_lastTranscript = surface.transcript();
    if (!surface.printedAnything())
        return false;
    // A printed document is health data leaving the program: logged with the patient of the
    // window that printed it, when it is a patient's.
    const Screen* from = qobject_cast<const Screen*>(parent ? parent->window() : nullptr);
    const auto shown = m_patientShown.constFind(from);
    recordEvent(QStringLiteral("Stampa"),
                shown != m_patientShown.cend() ? std::optional(*shown) : std::nullopt,
                QStringLiteral("%1, su %2")
                    .arg(parent ? parent->window()->windowTitle() : QString(),
                         printer.outputFileName().isEmpty()
                             ? QStringLiteral("stampante %1").arg(printer.printerName())
                             : QStringLiteral("file %1").arg(printer.outputFileName())));
    return true;
}

// Only key presses, mouse presses and wheel turns count as input; the event is never consumed.
bool App::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        m_lastInput = m_clock.now();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Nothing is checked while locked, before login, after closeAll, or with no database. When the
// setting cannot be read, the default minutes apply; 0 minutes turns the lock off.
void App::checkIdle() {
    if (m_locked || !m_user || m_finished || m_databaseInUse.isEmpty())
        return;
    int minutes = users::kDefaultIdleMinutes;
    try {
        minutes = users::idleMinutes(*Database::open(m_databaseInUse));
    } catch (const StoreError&) {
        // The server out of reach: the lock goes on at the default time.
    }
    // Example: 10 minutes is 600 seconds; at 599 seconds from the last key nothing happens, at 600
    // the lock comes.
    if (minutes == 0 || m_lastInput.secsTo(m_clock.now()) < qint64(minutes) * 60)
        return;
    recordEvent(QStringLiteral("Blocco"));
    // m_active is cleared directly, not through setActive, so no screen runs deactivated().
    // mayOpen lets only the lock window through while m_locked is set.
    m_activeBeforeLock = m_active;
    m_lockedScreens.clear();
    for (Screen* screen : loadedScreens())
        if (screen->isVisible()) {
            m_lockedScreens << screen;
            // Hidden as they are: nothing is written or closed, typed text stays in its box.
            screen->hide();
        }
    m_active = nullptr;
    m_locked = true;
    show(ScreenId::WorkstationLock);
}

void App::unlock(const users::User& user) {
    Screen& lock = screen(ScreenId::WorkstationLock);
    // The same user gets back the hidden windows as they were, and the window active before the
    // lock is shown again through show(), which checks the role again.
    if (m_user && user.id == m_user->id) {
        m_locked = false;
        m_lastInput = m_clock.now();
        recordEvent(QStringLiteral("Sblocco"));
        hide(lock);
        for (const QPointer<Screen>& s : m_lockedScreens)
            if (s)
                s->show();
        if (m_activeBeforeLock)
            show(*m_activeBeforeLock);
        m_lockedScreens.clear();
        return;
    }
    // Another user: what the windows hold is stored under the user who typed it first.
    if (!writePendingEdits()) {
        m_dialogs.inform(&lock,
                         QStringLiteral("Le modifiche in corso di %1 non possono essere salvate: "
                                        "la postazione resta bloccata finché %1 non la sblocca.")
                             .arg(m_user ? m_user->name : QString()),
                         Dialogs::Icon::Warning);
        return;
    }
    // Only after the edits are stored are the other windows closed and the new user logged in;
    // that user starts from the main menu.
    m_locked = false;
    m_lockedScreens.clear();
    closeScreensOnData(&lock);
    logIn(user);
    hide(lock);
    show(ScreenId::MainMenu);
}
