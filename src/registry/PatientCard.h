// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/PatientInHand.h"
#include "ui/AgeLabels.h"
#include "ui/RecordNavigator.h"
#include "ui/Screen.h"
#include "ui/ScreenId.h"

#include <memory>

class Binder;
class ClinicalNotes;
class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class Recordset;
class StoreError;

// "Scheda": the patient card, the patient record's main view: its navigation, search and list
// move the record, whose row is the patient in hand of the whole program. The form and its checks
// are in PatientCard.cpp, the commands in PatientCardCommands.cpp.
class PatientCard : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmScheda");
    static inline const QString kCurrent = QStringLiteral("(Scheda Corrente)");
    static inline const QString kArchived = QStringLiteral("(Scheda Archiviata)");
    explicit PatientCard(App& app);

    void load() override;
    void activated() override;
    void closing() override;

    Recordset& records() const { return *m_cards; }

    // The main menu's "Nuovo Paziente": a blank card compiled today, the menu hidden.
    void startNew() override;
    // Shows the patient's card; from the patient queries with the button that goes back to them.
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    // Shows the card of this patient (the search and the list open cards this way). False, and
    // the card left as it was, when no card has that ID.
    bool showPatient(qint64 id);
    // Writes the card's pending edits and moves the card, unseen, onto this patient. False when no
    // card has that ID or the edits cannot be written (the card then shown with them).
    bool standOn(qint64 id);
    // Writes the card's pending edits and stays on its row. Edits that cannot be written keep the
    // card open with all of them, the message naming the box at fault and the focus in it.
    bool writePendingEdits() override;

    bool standsOn(qint64 id) const;

    // Commands.
    void newCard();
    void deleteCard();
    void duplicateCard();
    void print();
    void goToMenu();
    void goToSearch();
    void goToList();
    void goToNotes();          // "&Fatture emesse"
    void goToClinicalRecord(); // `CartellaCl`, "&Cartella clinica"
    void goToWorksChart();     // `Metro`, "&Lavori da eseguire" (F2)
    void goToArchive();        // "Immagini"
    void goToEstimate();       // `Camera`, "&Preventivo / Piano di trattamento"
    void goToDiary();          // `Diario`, "&Diario" (F1)
    void goToPriceList();
    // Shows the "SQL" button, which returns to the patient queries (they opened this card).
    void showQueriesButton();
    void goToQueries(); // "SQL"
    void showPrescriptionsNotice();
    void setRecall(int days); // 0: empty the recall date

    // Checks, as the user's pointer and keys trigger them.
    enum class Trigger { LeaveMainField, BackgroundClick, PointerMove, DoubleClickMainField };
    void runChecks(Trigger trigger);

    // The age shown: years and remaining months, or nothing when hidden.
    using Age = AgeLabels::Age;
    std::optional<Age> shownAge() const;

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbarAndMenus();
    void buildFields();
    // The age, the attention sign and the recall buttons: shown, never typed in.
    void buildSignals();
    void navigate(RecordNavigator::Step step);
    void showAge();
    void hideAge();
    void updateWarning();
    // The mark of a card whose patient never signed the privacy notice.
    void updatePrivacyMark();
    void fillStatusLine();
    // The recall kind box's list: the practice's kinds, and none.
    void fillRecallKinds();
    bool requiredDataPresent(bool birthDateToo = true);
    // Writes the pending edits by moving away and back; false (the card closed) when they cannot
    // be written.
    bool saveStep(bool toNext = false);
    // A command that leaves the row failed: edits that cannot be written keep the card open with
    // them (the box at fault named and focused), other failures are reported.
    void leavingFailed(const StoreError& error);
    void pendingEditNotWritable(const QString& column);
    void tableEmpty();
    // How a command that opens a per-patient screen leaves the card.
    struct Leaving {
        bool backgroundChecks = false; // run the background-click checks first
        bool birthDateRequired = true;
        bool focusSurnameWhenIncomplete = false;
        bool saveToNext = false; // the save step moves to the next row, not the last
    };
    // Runs the command's checks and the save step, opens the target on the patient in hand and
    // hides the card; false when the card stays.
    bool openForPatient(ScreenId target, const Leaving& leaving);
    // Writes the card being left (by moving to the first row) and starts a blank one.
    bool startBlankCard();

    Recordset* m_cards;
    Binder* m_binder;
    ClinicalNotes& m_clinicalNotes;
    QAction* m_deleteAction = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_surname = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_birth = nullptr;
    QLineEdit* m_compiled = nullptr;
    QLineEdit* m_dateCode = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_recall = nullptr;
    QLineEdit* m_spee = nullptr;
    QCheckBox* m_archived = nullptr;
    QCheckBox* m_duplicated = nullptr;
    QCheckBox* m_male = nullptr;
    QCheckBox* m_female = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_recallKind = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_statusLine = nullptr;
    QAbstractButton* m_queries = nullptr;
    std::unique_ptr<AgeLabels> m_age;
    QLabel* m_warning = nullptr;
    QLabel* m_privacyMark = nullptr;
    QLabel* m_warningBlink = nullptr;
    QTimer* m_blinkOn = nullptr;
    QTimer* m_blinkOff = nullptr;
    QLabel* m_statusDate = nullptr;
    QLabel* m_statusTime = nullptr;
    QList<QLineEdit*> m_mainFields;
    bool m_checking = false;
};
