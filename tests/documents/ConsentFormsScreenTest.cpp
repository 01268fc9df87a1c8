// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/ConsentForms.h"
#include "ledger/PatientDiary.h"
#include "ledger/TreatmentEntry.h"
#include "practice/ConsentForms.h"
#include "practice/ContactConsents.h"
#include "practice/PatientLists.h"
#include "practice/PriceList.h"
#include "registry/CardConsents.h"
#include "registry/PatientCard.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "ui/Dialogs.h"
#include "ui/SignaturePad.h"

#include "practice/PatientLists.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// Form names as consentforms::forms lists them; choose() and the category test match them exactly,
// so a change in the stored name makes those lookups fail.
const QString kEndodontics = QStringLiteral("Consenso informato: Endodonzia");
const QString kContacts = QStringLiteral("Consenso ai contatti");

// Helpers that drive the consent window the way a user does, all starting from the patient card
// that CardFixture opens.
class ConsentFormsTest : public CardFixture {
protected:
    // Triggers the card's menu caption for the given patient and lets pending events settle before
    // taking the loaded window, since the window only appears after the event loop has run.
    ConsentForms& openForms(qint64 id) {
        TestApp::trigger(&openCard(id), "&Moduli di consenso");
        TestApp::settle();
        ConsentForms* forms = t.app().loaded<ConsentForms>();
        EXPECT_TRUE(forms && forms->isVisible());
        return *forms;
    }
    // Looks the form up by its visible name and selects it by id; a name not in the list records a
    // test failure carrying that name and selects nothing.
    void choose(ConsentForms& forms, const QString& name) {
        for (const consentforms::Form& f : forms.forms())
            if (f.name == name)
                return forms.chooseForm(f.id);
        ADD_FAILURE() << name.toStdString();
    }
    // Draws a zigzag stroke on the pad: a press at (20,100), moves every 10 px from x=30 to x=200
    // with y = 100 - (x % 40) (x=30 gives 70, x=40 gives 100), then a release at (210,90). The
    // stroke leaves the pad non-empty, which is what signOnScreen needs to accept it.
    void drawSignature(ConsentForms& forms) {
        auto* pad = forms.findChild<SignaturePad*>(QStringLiteral("picFirma"));
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(20, 100));
        for (int x = 30; x <= 200; x += 10) {
            // The move is built by hand so that it carries Qt::LeftButton as a held button; the
            // pad then treats it as a drag rather than a hover.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 100 - (x % 40)),
                             pad->mapToGlobal(QPointF(x, 100 - (x % 40))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(pad, &move);
        }
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(210, 90));
    }
    // A new row of the patient's diary, its reference "Altro".
    TreatmentEntry* newEntry(qint64 patient) {
        // Opens the diary from the card and presses its entry button; the returned pointer is null
        // when no entry window was loaded, so callers assert on it.
        TestApp::trigger(&openCard(patient), "&Diario");
        TestApp::settle();
        TestApp::click(&t.app().screen<PatientDiary>(), "Inserimento dati");
        TestApp::settle();
        TreatmentEntry* entry = t.app().loaded<TreatmentEntry>();
        // The reference is set only when an entry exists; "Altro" is used so that the tests do not
        // depend on a tooth being chosen.
        if (entry)
            entry->findChild<QComboBox*>(QStringLiteral("Riferimento"))
                ->setCurrentText(QStringLiteral("Altro"));
        return entry;
    }
    // Writes the bytes into the fixture's folder and returns the path; tests push that path onto
    // t.dialogs().files so the next file picker returns it.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(t.folder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

// The stored list holds an empty item among four, and only three lines are offered, so the blank
// is skipped and item(1) is "Devitalizzazione 36".
TEST_F(ConsentFormsTest, FillsTheFormFromTheCardAndSignsItOnScreenIntoAPdf) {
    // The treatments come from the lines of the estimate ticked.
    patientlists::write(*db, 3, patientlists::Kind::WorksToDo,
                        {"Igiene professionale", "", "Devitalizzazione 36", "Corona 36"});
    ConsentForms& forms = openForms(3);
    choose(forms, kEndodontics);
    auto* lines = forms.findChild<QListWidget*>(QStringLiteral("lstPreventivo"));
    ASSERT_EQ(lines->count(), 3);
    lines->item(1)->setCheckState(Qt::Checked);
    // Ticking an estimate line copies its text into the treatments field, and the preview is
    // filled from that field.
    EXPECT_EQ(forms.findChild<QLineEdit*>(QStringLiteral("txtPrestazioni"))->text(),
              "Devitalizzazione 36");
    const QString preview =
        forms.findChild<QPlainTextEdit*>(QStringLiteral("txtAnteprima"))->toPlainText();
    // The preview is filled from card 3 and from the date the tests treat as today; no '{' may
    // remain, so every placeholder has been replaced.
    EXPECT_TRUE(preview.contains(QStringLiteral("ROSSI Mario, nato/a il 14/05/1970")))
        << preview.toStdString();
    EXPECT_TRUE(preview.contains(QStringLiteral("Prestazioni previste: Devitalizzazione 36")));
    EXPECT_TRUE(preview.contains(QStringLiteral("Data: 05/03/2026")));
    EXPECT_FALSE(preview.contains(u'{'));

    // An empty box is refused and nothing is kept.
    EXPECT_FALSE(forms.signOnScreen());
    // The refusal names the empty box, and signedBy staying empty shows that nothing was stored
    // before the refusal.
    EXPECT_TRUE(t.dialogs().texts().last().contains(QStringLiteral("vuoto")));
    EXPECT_TRUE(consentforms::signedBy(*db, 3).isEmpty());

    // With a stroke drawn, signing stores one record from the screen at version 1; the stored
    // PDF's hash must match documentHash of the same bytes.
    drawSignature(forms);
    ASSERT_TRUE(forms.signOnScreen());
    const QList<consentforms::Signed> kept = consentforms::signedBy(*db, 3);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].source, consentforms::Source::Screen);
    EXPECT_EQ(kept[0].version, 1);
    const QByteArray pdf = consentforms::document(*db, kept[0].id);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(kept[0].hash, consentforms::documentHash(pdf));
    EXPECT_EQ(forms.findChild<QTableWidget*>(QStringLiteral("grdFirmati"))->rowCount(), 1);
    // Printed: the filled words and the places of both signatures.
    ASSERT_TRUE(forms.print());
    const QStringList printed = t.app().lastPrintTranscript();
    EXPECT_TRUE(printed.filter(QStringLiteral("CONSENSO INFORMATO - ENDODONZIA")).size() == 1);
    EXPECT_FALSE(
        printed.filter(QStringLiteral("firme: Firma del paziente, Firma del medico")).isEmpty());
}

// Three files tried in order: a text file is refused as not a PDF, an empty one as empty, and only
// the real PDF is stored. That is why signedBy must return exactly one record whose bytes equal
// pdf.
TEST_F(ConsentFormsTest, ASignedFileIsKeptByteForByteAndAnythingElseRefused) {
    ConsentForms& forms = openForms(4);
    choose(forms, kEndodontics);
    // QByteArrayLiteral keeps the embedded zero byte; building it from a plain C string would stop
    // there, and the byte-for-byte check would pass on a cut-off file.
    const QByteArray pdf = QByteArrayLiteral("%PDF-1.7\n\x00\xff scanned page\n%%EOF");
    const struct {
        QString file;
        QByteArray bytes;
        QString message; // empty: kept
    } cases[] = {
        {QStringLiteral("lettera.txt"), "Non sono un modulo", QStringLiteral("non è un PDF")},
        {QStringLiteral("vuoto.pdf"), QByteArray(), QStringLiteral("vuoto")},
        {QStringLiteral("firmato.pdf"), pdf, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Queues this case's path as the answer to the next file dialog.
        t.dialogs().files << writeFile(c.file, c.bytes);
        // signFromFile returns true exactly when the case has no expected message.
        EXPECT_EQ(forms.signFromFile(), c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(t.dialogs().texts().last().contains(c.message))
                << t.dialogs().texts().last().toStdString();
        }
    }
    const QList<consentforms::Signed> kept = consentforms::signedBy(*db, 4);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(consentforms::document(*db, kept[0].id), pdf);
    EXPECT_EQ(kept[0].source, consentforms::Source::File);

    // Withdrawn from the list, with its note; a second withdrawal is refused.
    auto* list = forms.findChild<QTableWidget*>(QStringLiteral("grdFirmati"));
    // The withdrawal takes the selected row, the typed note and a Yes to the confirmation. It sets
    // the withdrawal date to today and shows the note in the grid's sixth column.
    list->selectRow(0);
    forms.findChild<QLineEdit*>(QStringLiteral("txtNotaRevoca"))
        ->setText(QStringLiteral("Revocato a voce"));
    t.dialogs().answers << Dialogs::Answer::Yes;
    ASSERT_TRUE(forms.withdrawChosen());
    EXPECT_EQ(consentforms::signedBy(*db, 4)[0].withdrawn, QDate(2026, 3, 5));
    EXPECT_TRUE(list->item(0, 5)->text().contains(QStringLiteral("Revocato a voce")));
    // Withdrawing the same row again is refused, and the stored note is left as the first
    // withdrawal wrote it.
    list->selectRow(0);
    t.dialogs().answers << Dialogs::Answer::Yes;
    EXPECT_FALSE(forms.withdrawChosen());
    EXPECT_EQ(consentforms::signedBy(*db, 4)[0].withdrawalNote, QStringLiteral("Revocato a voce"));
}

// Signing the contact form with SMS and post ticked sets the card's consents. They reach the
// database only after the form is closed and the card's pending edits are written.
TEST_F(ConsentFormsTest, SigningTheContactConsentSetsTheCardsConsentsThatOtherWindowsRead) {
    ConsentForms& forms = openForms(3);
    choose(forms, kContacts);
    forms.findChild<QCheckBox*>(QStringLiteral("chkSMS"))->setChecked(true);
    forms.findChild<QCheckBox*>(QStringLiteral("chkposta"))->setChecked(true);
    t.dialogs().files << writeFile(QStringLiteral("contatti.pdf"), "%PDF-1.4 contatti");
    ASSERT_TRUE(forms.signFromFile());
    TestApp::click(&forms, QStringLiteral("&Esci"));
    // The consents land on the card as pending edits; without this write, contactconsent::read
    // would still see the old values.
    ASSERT_TRUE(card().writePendingEdits());

    const contactconsent::Consents consents = contactconsent::read(*db, 3);
    EXPECT_TRUE(consents.allows(contactconsent::Way::Sms));
    EXPECT_FALSE(consents.allows(contactconsent::Way::Email));
    EXPECT_TRUE(consents.allows(contactconsent::Way::Post));
    // The SMS consent counts from the signing day.
    EXPECT_EQ(consents.sms.since, QDate(2026, 3, 5));

    // The card's "Consensi" window shows them, and what is typed there is stored with the card.
    TestApp::trigger(&openCard(3), "C&onsensi...");
    TestApp::settle();
    // The card's own consents window must show what the form set, and what is changed there is
    // written on OK.
    CardConsents* window = t.app().loaded<CardConsents>();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_TRUE(window->findChild<QCheckBox*>(QStringLiteral("ConsensoSMS"))->isChecked());
    EXPECT_FALSE(window->findChild<QCheckBox*>(QStringLiteral("ConsensoEmail"))->isChecked());
    // With do-not-contact set, allows reports no SMS even though the SMS box was left ticked.
    window->findChild<QCheckBox*>(QStringLiteral("NonContattare"))->setChecked(true);
    window->findChild<QLineEdit*>(QStringLiteral("NotaConsensi"))
        ->setText(QStringLiteral("Chiede di non essere chiamato"));
    TestApp::click(window, QStringLiteral("&OK"));
    const contactconsent::Consents after = contactconsent::read(*db, 3);
    EXPECT_TRUE(after.doNotContact);
    EXPECT_FALSE(after.allows(contactconsent::Way::Sms));
    EXPECT_EQ(after.note, QStringLiteral("Chiede di non essere chiamato"));
}

// The privacy mark is one label on the card screen, refreshed each time a card is loaded. After
// signing for patient 3, showing patient 4 keeps it visible, and showing 3 again hides it.
TEST_F(ConsentFormsTest, TheCardIsMarkedUntilThePrivacyNoticeIsSigned) {
    PatientCard& shown = openCard(3);
    auto* mark = shown.findChild<QLabel*>(QStringLiteral("lblPrivacy"));
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->isHidden());
    ConsentForms& forms = openForms(3);
    choose(forms, QStringLiteral("Informativa sul trattamento dei dati personali"));
    t.dialogs().files << writeFile(QStringLiteral("privacy.pdf"), "%PDF-1.4 privacy");
    ASSERT_TRUE(forms.signFromFile());
    openCard(4);
    EXPECT_FALSE(mark->isHidden());
    openCard(3);
    EXPECT_TRUE(mark->isHidden());
}

// The diary entry warns when a chosen line's category, taken from the category map, has no signed
// consent for the patient. The map key is the line as the price list shows it, " ( )" included.
TEST_F(ConsentFormsTest, TheTreatmentEntryWarnsWhenTheChargedCategoryLacksAValidConsent) {
    pricelist::writeStored(*db, {pricelist::makeEntry("Devitalizzazione", "200"),
                                 pricelist::makeEntry("Visita", "30")});
    // A line is named by its description as the price list shows it, marker included.
    const QString devitalisation = QStringLiteral("Devitalizzazione ( )");
    consentforms::setCategoryMap(*db, {{devitalisation, QStringLiteral("Endodonzia")}});
    // Finds the Endodontics form by name, falling back to a default Form when it is missing.
    const consentforms::Form endo = [&] {
        for (const consentforms::Form& f : consentforms::forms(*db))
            if (f.name == kEndodontics)
                return f;
        return consentforms::Form{};
    }();
    // Signs the Endodontics form for a patient directly in the store, dated 01/03/2026 with
    // minimal PDF bytes, bypassing the window.
    const auto signEndo = [&](qint64 patient) {
        consentforms::Signing s;
        s.patient = patient;
        s.form = endo.id;
        s.version = 1;
        s.date = QDate(2026, 3, 1);
        s.document = "%PDF-1.4";
        return consentforms::sign(*db, s, std::nullopt);
    };
    const QString warning = QStringLiteral("Manca il consenso informato firmato per: Endodonzia");
    const struct {
        const char* what;
        qint64 patient;
        QString line;
        bool warned;
    } cases[] = {
        {"none signed", 3, devitalisation, true},
        {"a line with no category", 3, QStringLiteral("Visita ( )"), false},
        {"signed", 4, devitalisation, false},
    };
    // Only patient 4 has signed, so the first case warns for patient 3, the line without a
    // category never warns, and patient 4's signed line does not warn.
    signEndo(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TreatmentEntry* entry = newEntry(c.patient);
        ASSERT_TRUE(entry);
        QComboBox* list = entry->findChild<QComboBox*>(QStringLiteral("Elenco prestazioni"));
        // The dialogs are reset for each case and a Yes is queued, so a warning, if shown, goes on
        // without opening the forms.
        t.dialogs().clear();
        t.dialogs().answers = {Dialogs::Answer::Yes}; // go on
        ASSERT_GE(list->findText(c.line), 0);
        entry->chooseEntry(list->findText(c.line));
        EXPECT_EQ(!t.dialogs().texts().filter(warning).isEmpty(), c.warned);
        // Leaving the entry and settling lets the next case's newEntry open a fresh entry window.
        TestApp::click(entry, QStringLiteral("Esci"));
        TestApp::settle();
    }

    // "No" opens the form on the patient, standing on the form that covers the category.
    TreatmentEntry* entry = newEntry(3);
    ASSERT_TRUE(entry);
    QComboBox* list = entry->findChild<QComboBox*>(QStringLiteral("Elenco prestazioni"));
    // Answering No to the warning opens the consent window on patient 3 with the form covering the
    // category already current and filled from the card.
    t.dialogs().answers = {Dialogs::Answer::No};
    entry->chooseEntry(list->findText(devitalisation));
    ConsentForms* forms = t.app().loaded<ConsentForms>();
    ASSERT_TRUE(forms && forms->isVisible());
    EXPECT_EQ(forms->findChild<QListWidget*>(QStringLiteral("lstModuli"))->currentItem()->text(),
              kEndodontics);
    EXPECT_TRUE(forms->filledText().contains(QStringLiteral("ROSSI")));
}

} // namespace
