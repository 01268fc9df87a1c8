// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Navigation.h"

#include <QMainWindow>
#include <QStringList>
#include <optional>

class App;
class Binder;
class PatientRecord;
class QAbstractButton;
class QAction;
class QIcon;
class QMenu;
class Recordset;
class StoreError;
struct PatientInHand;

// A window of the program. App creates it the first time anything references it and runs its
// load step once; hiding keeps it, closing destroys it. objectName is the window's name and the
// title its caption.
class Screen : public QMainWindow {
    Q_OBJECT
public:
    Screen(Navigation& navigation, const QString& name, const QString& caption);

    // The running program, for the screens (defined with it, so this layer includes nothing of it).
    App& app() const;
    Navigation& navigation() const { return m_navigation; }
    // The patient in hand, which every per-patient screen is a view of.
    PatientRecord& patientRecord() const;

    // Runs once, right after the window is made.
    virtual void load() {}
    // The active screen changed to this one, or away from it. Dialogs never count.
    virtual void activated() {}
    virtual void deactivated() {}
    // Closing steps: bound record sources write their pending edits.
    virtual void closing() {}
    // Writes the pending edits of the window's record sources now; a failure is reported and
    // gives false.
    virtual bool writePendingEdits();

    // A per-patient screen shows this patient and comes to the front; `from` is the screen the
    // user left. False when it cannot (the user is told why). Other screens take no patient.
    virtual bool takePatient(const PatientInHand& patient, Screen& from);
    // A per-patient screen follows the patient without coming to the front.
    virtual void followPatient(const PatientInHand&) {}
    // The window comes to the front on a new, blank item of its own (a new card, a prescription
    // for someone not on file).
    virtual void startNew() {}

    // Prints the image of the window's client area as it looks now; false when cancelled.
    bool printWindow();

    // Shows the target and hides this screen: "go to that window". A window the user may not
    // open is refused and this one stays.
    void leaveFor(ScreenId target);
    // The command opens that window: when the user's role may not open it, the command is
    // disabled with a tooltip saying why, each time this window is shown.
    static void leadsTo(QObject* command, ScreenId target);
    // The property that holds a command's window.
    static constexpr const char* kLeadsTo = "corvellaLeadsTo";
    // Shows this patient's card in place of this window (the search, the list, the queries);
    // false, and this window stays, when no card has that ID.
    bool leaveForCard(qint64 id);
    // Writes the source's row, then shows a per-patient screen on the patient in hand in place of
    // this window; false, and this window stays, when either fails (the user is told why).
    bool leaveForPatientScreen(ScreenId target, Recordset& rows);
    // Hides this window and shows the one it was opened from, or the card when that one is gone.
    void returnTo(Screen* openedFrom);

    // Points a record source at the program's database and opens it on its first row; a failure
    // is reported and gives false.
    bool openOnDatabase(Recordset& source);

    // An entry window's "Cancella": after "Cancellare tutti i dati inseriti?", a new row not yet
    // stored is dropped and a stored one deleted. False when not confirmed or not deleted (the
    // failure reported).
    bool deleteEnteredRow(Recordset& row);

    // Writes the source's current row now (update-record); a failure is reported and gives
    // false. With no current row there is nothing to write.
    bool saveRow(Recordset& source);

    // Shows the message of a failed store operation.
    void reportStoreError(const StoreError& error);
    // The price list's entries in alphabetical order, for the screens that pick services from
    // it; nothing when it cannot be read (reported), so the services shown stay: an empty list
    // would look like a price list with nothing in it.
    std::optional<QStringList> priceListToPick();
    // A per-patient screen's way to take its patient: its source on the patient's row, then the
    // window to the front. A card deleted meanwhile (on another workstation) opens nothing and
    // the user is told; a store failure is reported. False when nothing opened.
    bool showPatientRow(Recordset& source, qint64 id);
    // A command leaving the screen failed: pending edits that cannot be written show
    // "Corvella ha intercettato un errore!" and close the screen; other failures are reported.
    void leavingFailedClosing(const StoreError& error);

protected:
    // A binder of the window's boxes on the patient record's row: a column that an operation
    // stores is shown again at once, the other boxes keep what is typed. A view follows the
    // record's moves only while shown (a hidden one costs nothing as the card moves, and shows
    // the row in hand when it appears); the card, the record's main view, always.
    enum class Filled { WhileShown, Always };
    Binder* bindToPatientRecord(Filled filled = Filled::WhileShown);
    // Opens the patient record on the program's database (it stays where it stands when it is
    // open there already); a failure is reported and gives false.
    bool openPatientRecord();

    // The window's close box; by default the screen closes.
    virtual void closeBoxClicked();
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A menu command with its caption (access key included) as objectName; on the menu bar
    // when `menu` is null.
    QAction* addMenuItem(QMenu* menu, const QString& caption);
    // Fixes the client area below the menu bar to hold a layout of this size in twips.
    void fixClientSize(int width, int height);
    // A push button with its caption, access key included.
    QAbstractButton* addButton(const QString& caption, int left, int top, int width, int height,
                               QWidget* parent = nullptr);
    // A button whose caption wraps, with the picture (if any) above it.
    QAbstractButton* addPictureButton(const QString& caption, const QIcon& picture, int left,
                                      int top, int width, int height, QWidget* parent = nullptr);

private:
    Navigation& m_navigation;
};
