// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/ConsentForms.h"
#include "ui/ConsentFormChooser.h"
#include "ui/Screen.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class SignaturePad;

// "Moduli di consenso", from the card and the clinical record: the practice's forms (the owner
// edits them, with the fields beside the text), each filled for the patient in hand, previewed,
// printed with the signature places, and signed on screen or brought in signed from a file; the
// patient's signed consents, which can be withdrawn but never changed.
class ConsentForms : public Screen, public ConsentFormChooser {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormModuliConsenso");
    explicit ConsentForms(App& app);

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;

    // Shows the form, filled for the patient, on every page of the window.
    void chooseForm(qint64 formId);
    // The first form covering a treatment category (the treatment entry's "open the form").
    void chooseCategory(const QString& category) override;
    // "Nuovo modulo", "Salva modulo" (the owner's).
    void newForm();
    bool saveForm();
    // "Stampa...": the filled form through the print dialog, with empty signature places.
    bool print();
    // "Registra firma": the drawing in the box put into the form's PDF and kept.
    bool signOnScreen();
    // "Da file...": a signed PDF or picture chosen from disk.
    bool signFromFile();
    // "da scanner": a page from the first scanner connected, kept as a picture.
    bool signFromScanner();
    // "Revoca": withdraws the signed consent chosen in the list.
    bool withdrawChosen();

    // The form filled for the patient in hand as the preview shows it.
    QString filledText() const;
    const QList<consentforms::Signed>& signedConsents() const { return m_signed; }
    const QList<consentforms::Form>& forms() const { return m_forms; }

protected:
    void closeBoxClicked() override;

private:
    void buildFormPage(QWidget* page);
    void buildSigningPage(QWidget* page);
    void buildSignedPage(QWidget* page);
    void readForms(qint64 keep);
    void readSigned();
    void readEstimateLines();
    void showForm(int row);
    void refreshPreview();
    bool mayEdit() const;
    QString signerCaption() const;
    std::optional<consentforms::Form> chosenForm() const;
    // Keeps a signed document: the record, the log row and, for the contact consent, the card's
    // consents.
    bool keep(consentforms::Source source, const QByteArray& document);

    QPointer<Screen> m_openedFrom;
    qint64 m_patientId = 0;
    QString m_patientName;
    QList<consentforms::Form> m_forms;
    QList<consentforms::Signed> m_signed;
    QTabWidget* m_pages;
    QListWidget* m_list;
    QLineEdit* m_formName;
    QComboBox* m_kind;
    QLineEdit* m_categories;
    QCheckBox* m_guardianForm;
    QSpinBox* m_resignFrom;
    QLabel* m_version;
    QPlainTextEdit* m_text;
    QListWidget* m_fields;
    QAbstractButton* m_save;
    QLabel* m_patientLabel;
    QLineEdit* m_treatments;
    // The lines of the patient's estimate; those ticked fill the treatments.
    QListWidget* m_estimateLines;
    QComboBox* m_signer;
    QLineEdit* m_guardianName;
    QCheckBox* m_sms;
    QCheckBox* m_email;
    QCheckBox* m_post;
    QPlainTextEdit* m_preview;
    SignaturePad* m_pad;
    QTableWidget* m_signedList;
    QLineEdit* m_withdrawalNote;
};
