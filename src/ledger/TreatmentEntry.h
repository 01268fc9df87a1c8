// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/EntryChecks.h"
#include "ui/LayoutTable.h"
#include "ui/Screen.h"

class Binder;
class CardColumns;
class ClinicalNotes;
class ToothEntries;
class Odontogram;
class QComboBox;
class QLineEdit;
class Recordset;

// "Inserimento dati": one row of the ledger for the diary's patient. A row is stored only whole:
// the value checks run first and nothing else (chart, clinical notes, card) is written before
// the row itself is stored. Every way of leaving other than the saving buttons discards.
class TreatmentEntry : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmINSERT");
    static inline const QString kEndOfCycle = QStringLiteral(
        "        FINE CICLO   <>   FINE CICLO   <>   FINE CICLO   <>   FINE CICLO   ");
    static inline const QString kNeedsReference = QStringLiteral(
        "Devi indicare il riferimento. E' possibile inserire testo solo se preceduto dal numero "
        "di riferimento del dente o da: 'Altro > ( )' inserito tramite combo.");
    explicit TreatmentEntry(App& app);

    void load() override;
    void activated() override;
    void closing() override;

    Recordset& records() const { return *m_rows; }

    // A new row for this patient; false when it cannot be started.
    bool startNew(qint64 patientId, const QString& name, const QString& surname);
    // The stored row with this ID; false when there is none.
    bool openRow(qint64 id);

    // Commands.
    void chooseEntry(int index); // "Elenco prestazioni:"
    void save();                 // "Salva"
    enum class ChartStatus { InProgress, Done };
    void recordInChart(ChartStatus status); // the two "Registra ... in Odontogramma"
    void addClinicalNote();                 // "Note"
    void endCycle();                        // "Fine ciclo"
    void deleteRow();                       // "Cancella"
    void discard();                         // "Annulla", "Esci"
    // The checks on pointer movement over the background: date, then the amounts.
    void runPointerChecks();
    // The price list, read again from the store; on a failure the list shown stays.
    void fillPriceList();

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row's boxes with their captions, bound to its columns.
    static QList<form::Item> formItems();
    // The tooth and the price-list line chosen to fill the row.
    static QList<form::Item> choiceItems();
    void buildForm();
    // Whether a key or paste may change the description box; refuses it with the box's rules.
    bool descriptionEditAllowed();
    // The warning of a charged line whose treatment category has no valid signed consent for
    // the patient: go on, or open the form.
    void checkConsent(const QString& description);
    // Runs the value checks, then stores the row; false (the window open with everything typed)
    // when it cannot be stored.
    bool storeRow();
    // The row is stored: the yearly recall when set, then back to the diary.
    void finish();
    void setYearlyRecall();
    // The drawing coloured by the row's patient's chart, as stored.
    void showPatientTeeth();

    Recordset* m_rows;
    Binder* m_binder;
    CardColumns& m_card;
    ClinicalNotes& m_notes;
    ToothEntries& m_chart;
    EntryChecks m_checks;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_surname = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_reference = nullptr;
    QComboBox* m_priceList = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_charged = nullptr;
    QLineEdit* m_paid = nullptr;
    QLineEdit* m_invoiced = nullptr;
    qint64 m_patientId = 0;        // the row's patient (`CodicePaziente`)
    Odontogram* m_teeth = nullptr; // the chosen tooth marked; a click chooses another
};
