// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/AccessLog.h"
#include "practice/PatientInHand.h"
#include "practice/PatientRecord.h"
#include "practice/PracticeUsers.h"
#include "store/Backups.h"
#include "store/ProgramFolder.h"
#include "ui/Screen.h"
#include "ui/ScreenId.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class Clock;
class Database;
class Dialogs;
class PrintSurface;
class StoreError;

// The running program: its folder, clock and dialogs, the screens made so far, which of them is
// active, printing, and close-all.
class App : public QObject, public Navigation {
    Q_OBJECT
public:
    App(ProgramFolder folder, Clock& clock, Dialogs& dialogs);
    ~App() override;

    // Program start: the database-location window.
    void start();

    // The screen of this class, made (and loaded) the first time it is referenced.
    template <class T> T& screen() {
        if (T* existing = loaded<T>())
            return *existing;
        T* made = new T(*this);
        adopt(made);
        return *made;
    }
    template <class T> T* loaded() const {
        for (const QPointer<Screen>& s : m_screens)
            if (T* t = qobject_cast<T*>(s.data()))
                return t;
        return nullptr;
    }
    QList<Screen*> loadedScreens() const override;
    // The same by what the screen is: screens name each other this way, never by class.
    Screen& screen(ScreenId id) override;
    Screen* loaded(ScreenId id) const override;
    void show(ScreenId id) { show(screen(id)); }
    void hideIfLoaded(ScreenId id);

    // Where the screens meet. A screen asks App for what another screen holds or does; these
    // are the only calls between screens, and navigation/ScreenDirectory.cpp is the one file that
    // knows every screen's class.
    //
    // The patient in hand: the one cursor on the cards that the card moves and every per-patient
    // screen is a view of, with the operations other screens run on a patient's card.
    PatientRecord& patientRecord() const override { return *m_record; }
    // Opens a per-patient screen (diary, chart, clinical record, estimate, archive, invoice,
    // prescriptions, card notes) on the patient, coming from `from`. The opener has written its
    // own pending edits first (the card its row); false when the screen could not open.
    bool openForPatient(ScreenId id, const PatientInHand& patient, Screen& from) override;
    // The card stands on this stored patient, its pending edits written; false (reported) when
    // they cannot be written or the card is gone.
    bool standOnPatient(qint64 id);
    // The settings' "disable deletion" switch.
    bool deletionDisabled();

    // Shows a screen and makes it the active one.
    void show(Screen& screen) override;
    void hide(Screen& screen) override;
    // Runs the screen's closing steps and destroys it; its next reference loads it again.
    void closeScreen(Screen& screen) override;
    // Closes every loaded screen, each running its closing steps, takes the safety copy of the
    // database in use (a failure is reported and stops nothing), then ends the program.
    void closeAll();
    // Every loaded screen writes its pending edits now; false (reported) when one cannot.
    bool writePendingEdits();
    bool isFinished() const { return m_finished; }

    Screen* activeScreen() const { return m_active; }
    // The toolkit reports that the user brought a screen to the front.
    void screenActivatedByUser(Screen& screen) override;
    bool mayOpen(ScreenId id) override;

    const ProgramFolder& folder() const override { return m_folder; }
    Clock& clock() const override { return m_clock; }
    Dialogs& dialogs() const override { return m_dialogs; }
    // The database every screen opens: the path field of the location window.
    QString databasePath() override;
    // The location window confirmed this database: every screen loaded on another one is closed,
    // so that nothing goes on reading or writing the old file. A database on a network share is
    // used all the same, after a warning given once each time it is taken into use. The program
    // folder's day files, lists and price list not taken in yet are then imported into it, and
    // what came in and what could not is said once (a failure too; the practice opens anyway).
    // A practice that should have users and whose users cannot be read is not taken into use
    // (the user is told the fault): false.
    bool useDatabase(const QString& path);

    // Users and logging in. A practice with users shows no window but the location window and the
    // login until someone has logged in; another practice taken into use logs the user out.
    bool accessRequired() const { return m_accessRequired; }
    const std::optional<users::User>& user() const { return m_user; }
    // Also how the owner who turns users on stays at work as that owner.
    void logIn(const users::User& user);
    // The wait after failed logins at this workstation, for the whole run.
    users::LoginThrottle& loginThrottle() { return m_loginThrottle; }
    // Writes an event to the access log of the practice in use, as the user logged in at this
    // workstation, when the practice has users; a failure is reported and gives false.
    bool recordEvent(const QString& event, std::optional<qint64> patient = std::nullopt,
                     const QString& detail = {});
    void recordEventIn(Database& db, const QString& event, std::optional<qint64> patient,
                       const QString& detail) override;
    // The access log's row of an event, for an operation that writes it in its own transaction;
    // nothing when the practice has no users.
    std::optional<accesslog::Entry> eventEntry(const QString& event, std::optional<qint64> patient,
                                               const QString& detail) const;

    // The lock of an unattended workstation: after the idle minutes the owner set (checked
    // every 15 seconds on the program's clock, from the last key or click), every window is
    // hidden as it is under "Postazione bloccata".
    void checkIdle();
    bool isLocked() const { return m_locked; }
    // The lock's user typed their password: the windows come back as they were. Another user:
    // the windows' pending edits are stored, the windows close and that user starts on the main
    // menu; while the edits cannot be stored the lock stays, and says so.
    void unlock(const users::User& user);

    // Puts a safety copy back in place of the database in use. Every screen writes its pending
    // edits and the data as they are are saved as a new safety copy; then every loaded screen
    // but the location window and `from` closes (each is made again on the restored data at its
    // next reference) and the copy is restored. A failure is reported and leaves the data as
    // they were; true when the copy was restored. The program folder's files the restored data
    // have not taken in are then imported, as at an opening.
    bool restoreCopy(Screen& from, const QString& copyPath);
    // Once per start, on the practice in use: what to tell when it has had no good safety copy
    // for a week (none at all, on a practice watched for a week); nothing otherwise.
    std::optional<QString> copyReminder();

    // One printing command: the print dialog, a preview of the document, then `draw` on the
    // chosen printer, then end document. Cancelling either dialog prints nothing; returns whether
    // anything was printed. `draw` must have no side effects (it also draws the preview): logs,
    // numbering and recording belong after a true return.
    bool print(QWidget* parent, const std::function<void(PrintSurface&)>& draw) override;
    // What the last printing command printed (see PrintSurface's transcript).
    const QStringList& lastPrintTranscript() const { return m_lastTranscript; }

signals:
    void finished();

protected:
    // Notes the moment of every key and click, for the idle lock.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(Screen* screen);
    void setActive(Screen* screen);
    void runClosingSteps(Screen& screen);
    // Closes every loaded screen but the location window and `keep`.
    void closeScreensOnData(const Screen* keep);
    void warnIfOnNetworkShare(const QString& path);
    // Whether the screen may be shown to whoever is using the program now; a refusal is told.
    bool mayShow(Screen& screen);
    // Which window the screen is; nothing for one App did not make.
    std::optional<ScreenId> idOf(const Screen& screen) const;
    // Disables, with a tooltip saying why, the screen's commands leading to windows the user's
    // role may not open.
    void disableRefusedCommands(Screen& screen);
    // Reads whether the practice at `path` asks for users; false (told) when its users are
    // damaged.
    bool readAccess(const QString& path);
    // The import of the program folder's files into the database in use, with its report.
    void importProgramFiles();
    // The automatic safety copy, then the oldest copies beyond those kept go; a failure is
    // reported, never thrown.
    void makeSafetyCopy(Database& db, Backups::Occasion occasion);
    // Makes a safety copy, checked, kept by the rule, noted as the last good one and written
    // into the second folder too (a failure there is told once a day). Throws StoreError when the
    // copy cannot be made.
    void copyNow(Database& db, Backups::Occasion occasion);
    void reportCopyFailed(QWidget* parent, const StoreError& error, const QString& consequence);

    // Writes the patient record's pending edits and lets go of its practice; a failure is
    // reported.
    void closePatientRecord();
    // The access log's row of a patient a window starts showing: each time it is opened on the
    // patient, and when the card moves to another patient (not when it is shown again on the
    // one it showed).
    void patientShown(Screen& screen, qint64 id, bool opened);
    // The log row of a change, within the change's transaction (the change's store fails with it).
    void recordChange(Database& db, const RowChange& change);
    accesslog::Entry entryNow(accesslog::Entry entry) const;

    ProgramFolder m_folder;
    PatientRecord* m_record;
    Clock& m_clock;
    Dialogs& m_dialogs;
    std::vector<QPointer<Screen>> m_screens;
    QPointer<Screen> m_active;
    bool m_finished = false;
    QStringList m_lastTranscript;
    QString m_databaseInUse;
    bool m_accessRequired = false;
    std::optional<users::User> m_user;
    users::LoginThrottle m_loginThrottle;
    QHash<const Screen*, qint64> m_patientShown;
    QDateTime m_lastInput;
    bool m_locked = false;
    bool m_copyReminderGiven = false;
    QList<QPointer<Screen>> m_lockedScreens;
    QPointer<Screen> m_activeBeforeLock;
};
