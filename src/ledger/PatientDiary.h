// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"
#include "ledger/EndOfCycleSheet.h"
#include "practice/PatientInHand.h"
#include "ui/MoneyFigures.h"
#include "ui/Screen.h"
#include "ui/ScreenId.h"

#include <optional>

class QLabel;
class QLineEdit;
class QTableView;
class QWidget;
class CardColumns;
class ClinicalNotes;
class EstimateLog;
class Recordset;
class RecordsetTableModel;

// "Diario": one patient's rows of the ledger in the order they were entered, the five figures,
// and the way in to the treatment entry. Openers set the patient; rows and figures are selected
// again every time the diary becomes the active screen.
class PatientDiary : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmOrn");
    // The header of the column whose click opens a row.
    static inline const QString kModifyHeader =
        QStringLiteral("Modifica                    eeeeeeeeeeeeeeeewwwwwwww");
    static constexpr int kIdColumn = 5;
    // Dovuto, then Pagato and Fatturato, in the grid's columns.
    static constexpr int kChargedColumn = 2;
    explicit PatientDiary(App& app);

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    // The diary takes the patient, hidden, so its commands work on the card in hand.
    void followPatient(const PatientInHand& patient) override;
    void activated() override;

    // The diary's patient, as openers set it and later screens read it.
    void setPatient(qint64 id, const QString& name, const QString& surname);
    qint64 patientId() const { return m_patientId; }
    QString patientName() const;
    QString patientSurname() const;

    // The figures of the rows shown, summed by the engine; sums are absent while no row is shown.
    struct Figures {
        std::optional<AmountSum> charged;  // "Totale dovuto"
        std::optional<AmountSum> paid;     // "Totale Pagato"
        std::optional<AmountSum> invoiced; // "Totale Fatturato"
        AmountSum balanceDue;              // "Deve a saldo" (shown only when not negative)
        AmountSum toInvoice;               // "Da fatturare"
    };
    const Figures& figures() const { return m_figures; }
    // The "Deve a saldo" box as shown.
    QString balanceDueText() const;
    // The rows shown (the diary's record source).
    Recordset& records() const { return *m_rows; }
    RecordsetTableModel& grid() const { return *m_model; }

    // Selects the patient's rows again and recomputes the figures and the card's marks.
    void requery();

    // Commands.
    void newEntry();           // "Inserimento dati", F1
    void openRow(int gridRow); // a click in "Modifica"
    void goToCard();           // "Scheda"
    void goToMenu();           // "Menu"
    void goToList();           // "&Elenco"
    void goToSearch();         // "Cerca"
    void goToClinicalRecord(); // "Cartella  Cl."
    void goToWorksChart();     // "Memo", F2
    void goToArchive();        // "Immagini"
    void goToConverter();      // the converter button
    void print();              // "Stampa"
    void goToEstimate();       // "Preventivo"
    void goToInvoice();        // "Fattura"
    void goToPrescriptions();  // "&Ricettario"
    void printGrid();          // "&Stampa griglia"
    // "&Foglio di Fine Ciclo" asks first; the treatment entry's "Fine ciclo" has asked already.
    void askAndPrintEndOfCycleSheet();
    void printEndOfCycleSheet(endofcycle::Form form);

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window a command of the toolbar opens, if any.
    static std::optional<ScreenId> windowOf(void (PatientDiary::*command)());
    void buildToolbar(QWidget* client);
    void buildFigures(QWidget* client);
    void buildGrid(QWidget* client);
    void buildMenus();
    void computeFigures();
    // The card and the entry window are left for another screen.
    void leaveFor(Screen& target, bool hideEntry = true);
    // Positions the card on the diary's patient (storing its pending edits); false when it
    // cannot be done.
    bool positionCard();
    // Positions the card and then the target's source on the diary's patient, and shows it.
    // The diary's own patient, as the screens it opens take it.
    PatientInHand patient() const;
    void openOnPatient(ScreenId target);
    void hideEntry();

    Recordset* m_rows;
    CardColumns& m_card;
    ClinicalNotes& m_notes;
    EstimateLog& m_log;
    RecordsetTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    qint64 m_patientId = 0; // 0: no patient
    QLabel* m_name = nullptr;
    QLabel* m_surname = nullptr;
    QWidget* m_toolbar = nullptr;
    QLineEdit* m_charged = nullptr;
    QLineEdit* m_paid = nullptr;
    QLineEdit* m_balance = nullptr;
    QLineEdit* m_invoiced = nullptr;
    QLineEdit* m_toInvoice = nullptr;
    QMenu* m_fileMenu = nullptr;
    Figures m_figures;
    moneyfigures::UnreadableNotice m_unreadable;
};
