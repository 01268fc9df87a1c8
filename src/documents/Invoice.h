// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"

#include "ui/Screen.h"

#include <QPointer>
#include <optional>

class Binder;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class Recordset;

// "Fatture": the invoice of one patient. The window is the invoice: printing prints its image,
// then stores the next number and, if the user wants, the ledger row and the free-notes line.
class Invoice : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormFatture");
    static constexpr int kDescriptionLimit = 255;
    static const QStringList& descriptions();
    explicit Invoice(App& app);
    ~Invoice() override;

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    void activated() override;
    void closing() override;

    // The diary's "Fattura": hides the diary and shows the invoice of its patient (the ID and
    // names the diary shows), the one the ledger row is written for.
    void openForPatient(Screen& diary, qint64 id, const QString& firstName, const QString& surname);

    Recordset& records() const { return *m_cards; }
    Recordset& settings() const { return *m_setup; }

    // "€ 101.30": the sum rounded once to cents, "." before the decimals, no grouping.
    static QString amountShown(Amount sum);

    void previousNumber(); // "<"
    void nextNumber();     // ">"
    void applyStampDuty(); // a click on "Bollo: " or on the stamp duty
    // The checks the pointer moving over the window runs; false when one failed.
    bool runChecks();
    void print();       // "&Stampa"
    void leave();       // "&Esci"
    void backToDiary(); // "&Diario"
    void backToCard();  // "&Scheda"

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void computeAmount();
    void descriptionChanged();
    void birthDateLeft();
    bool savePending();
    bool record(qint64 number, bool intoDiary);
    QImage invoiceImage();

    Recordset* m_cards;
    Recordset* m_setup;
    Binder* m_cardBinder;
    Binder* m_setupBinder;
    QLabel* m_reminder = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_number = nullptr;
    QWidget* m_previous = nullptr;
    QWidget* m_next = nullptr;
    QComboBox* m_descriptions = nullptr;
    QComboBox* m_traceable = nullptr; // "Sì" or "No"; not printed
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_fee = nullptr;
    QLabel* m_bolloCaption = nullptr;
    QLabel* m_bollo = nullptr;
    QLineEdit* m_stampApplied = nullptr;
    QLineEdit* m_birth = nullptr;
    Amount m_sum;
    bool m_checking = false;
    struct DiaryPatient {
        qint64 id;
        QString firstName;
        QString surname;
    };
    std::optional<DiaryPatient> m_patient;
    QPointer<Screen> m_diary;
};
