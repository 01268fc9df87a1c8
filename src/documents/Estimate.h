// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

#include <QStringList>

class Binder;
class QAction;
class QComboBox;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QStringListModel;
class QTextEdit;
class Recordset;
class ToothEntries;

namespace estimate {
struct Document;
}
namespace odontogram {
struct Picture;
}

// "Preventivo": the estimate of one patient. Its lines are the card's works-to-do list in the
// store, read when the screen becomes active and written back when it stops being so; the total,
// agreement, free text and log are columns of the patient's row. Openers position it on the patient
// (`showPatient`, or a seek on records()) before showing it.
class Estimate : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormPreventivo");
    explicit Estimate(App& app);
    ~Estimate() override;

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    void activated() override;
    void deactivated() override;
    void closing() override;

    Recordset& records() const { return *m_rows; }
    QStringList lines() const;
    QListView* lineList() const { return m_list; }

    // Commands.
    void addLine();            // "Aggiungi al  preventivo"
    void removeLine();         // "Rimuovi dal preventivo"
    void saveAllToChart();     // "Salva tutto in odontogramma"
    void addSelectedToChart(); // "Aggiungi selezionato in odontogramma"
    void goToChart();          // "Odontogramma" (F1)
    void goToDiary();          // "&Diario" (F2)
    void backToCard();         // "&Scheda"
    void goToMenu();           // "&Esci"
    void printDetailed();      // "&Dettagliato"
    void printSummary();       // "&Sommario"
    void printForm();          // "&Form"
    void fillServices();       // the service drop-down, from the price list
    void serviceChosen(int index);

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void buildMenus();
    // The entry controls and the list take input only while the estimate stands on a patient.
    void enableEntry();
    void readSetup();
    void loadLines();
    void readLines();
    // Writes the lines to the card they were read from; false, with the message, when it fails
    // (a list changed elsewhere meanwhile is shown as stored).
    bool writeLines();
    bool linesLocked();
    void appendLog(const QString& entry);
    // The card's edits written, standing on the estimate's patient: its ID, or 0 when it cannot.
    qint64 prepareChart();
    void showChart();
    estimate::Document document() const;
    // The patient's teeth coloured by the chart's slots, the estimate's teeth marked.
    odontogram::Picture teethPicture() const;

    Recordset* m_rows;
    Binder* m_binder;
    Recordset* m_setup;
    Binder* m_setupBinder;
    ToothEntries& m_teeth;
    QStringListModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QComboBox* m_reference = nullptr;
    QComboBox* m_service = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_total = nullptr;
    QLineEdit* m_agreedOn = nullptr;
    QTextEdit* m_log = nullptr;
    QPlainTextEdit* m_freeText = nullptr;
    QList<QWidget*> m_entryControls; // hidden while the window is printed as it looks
    // Whether each printout carries the drawing of the mouth.
    QAction* m_summaryTeeth = nullptr;
    QAction* m_detailedTeeth = nullptr;

    // The card the lines belong to, named at activation, and its list as read from the store:
    // a list changed elsewhere since is never overwritten.
    qint64 m_listId = 0;
    QStringList m_asRead;
    bool m_stored = false; // the card has a stored list, possibly empty
    bool m_linesLoaded = false;
    bool m_unreadable = false; // the list could not be read: nothing is written over it
    bool m_unsaved = false;    // the last write failed: the list on screen is the only copy
};
