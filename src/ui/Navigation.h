// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/ScreenId.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Clock;
class Database;
class Dialogs;
class PatientRecord;
struct PatientInHand;
class PrintSurface;
class ProgramFolder;
class QWidget;
class Screen;

// What a window needs of the running program: the windows by what they are, which one is in
// front, the patient in hand, the practice in use, its clock, dialogs and printing. The program
// implements it; the shared widgets reach the program only through it.
class Navigation {
public:
    virtual Screen& screen(ScreenId id) = 0;
    virtual Screen* loaded(ScreenId id) const = 0;
    virtual QList<Screen*> loadedScreens() const = 0;
    virtual void show(Screen& screen) = 0;
    virtual void hide(Screen& screen) = 0;
    // Runs the screen's closing steps and destroys it; its next reference loads it again.
    virtual void closeScreen(Screen& screen) = 0;
    // Opens a per-patient screen on the patient, coming from `from`; false when it could not.
    virtual bool openForPatient(ScreenId id, const PatientInHand& patient, Screen& from) = 0;
    // The toolkit reports that the user brought a screen to the front.
    virtual void screenActivatedByUser(Screen& screen) = 0;
    // Whether whoever uses the program may open the window; a refusal is told to the user.
    virtual bool mayOpen(ScreenId id) = 0;

    virtual PatientRecord& patientRecord() const = 0;
    // The database every screen opens.
    virtual QString databasePath() = 0;
    virtual const ProgramFolder& folder() const = 0;
    virtual Clock& clock() const = 0;
    virtual Dialogs& dialogs() const = 0;
    // One printing command (see App::print).
    virtual bool print(QWidget* parent, const std::function<void(PrintSurface&)>& draw) = 0;
    // Writes an event of the practice in use (an export, an erasure) to its access log, as the
    // user logged in here, in the caller's transaction on `db`, so the work and its row are stored
    // together; nothing in a practice without users. Throws StoreError.
    virtual void recordEventIn(Database& db, const QString& event, std::optional<qint64> patient,
                               const QString& detail) = 0;

protected:
    ~Navigation() = default;
};
