// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/ConsentForms.h"
#include "practice/ConsentDocument.h"
#include "practice/PracticeTexts.h"
#include "practice/Scanner.h"
#include "practice/TextFields.h"

#include "store/StoreError.h"
#include "support/TempDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using namespace consentforms;

// A fixed instant in UTC, passed to save as the time of each change, so results do not depend on
// the machine's zone.
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC);

// The new card's ID is read back as the highest ID, which holds while nothing else inserts cards
// between the two statements.
qint64 addCard(Database& db, const QString& surname) {
    db.exec(QStringLiteral("INSERT INTO Pazienti (cognome, Nome) VALUES (?, 'Anna')"), {surname});
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM Pazienti")).toLongLong();
}

// A small white PNG built in memory. The tests compare a stored picture with a second call's
// output, so the same image must encode to the same bytes.
QByteArray pngBytes() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Starts with the PDF marker and holds bytes that are not text, a zero byte among them. Reading it
// back unchanged shows that the document is kept as raw bytes.
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n\x00\x01\x02\xff binary body\n%%EOF\n");

// A name not in the forms list records a failure and returns a default Form.
Form formNamed(Database& db, const QString& name) {
    for (const Form& f : forms(db))
        if (f.name == name)
            return f;
    ADD_FAILURE() << name.toStdString();
    return {};
}

// A file signing by user anna on 5 March 2026; tests then change the signer, guardian or source as
// the case needs.
Signing signing(qint64 patient, const Form& form, int version, const QByteArray& document) {
    Signing s;
    s.patient = patient;
    s.form = form.id;
    s.version = version;
    s.date = QDate(2026, 3, 5);
    s.source = Source::File;
    s.document = document;
    s.user = QStringLiteral("anna");
    return s;
}

// The surname mixes an umlaut, a hyphen, an apostrophe and an accent, and must come through
// filling intact in every form but the privacy one. No placeholder may survive, each form is at
// version 1, the guardian name appears exactly in the forms marked guardian, and the set spans
// three kinds.
TEST(ConsentForms, TheStartingSetFillsEveryFieldFromACardAndItsDocument) {
    TempDatabase t;
    const QList<Form> all = forms(t.db());
    const qint64 card = addCard(t.db(), QStringLiteral("Müller-D'Alì"));
    textfields::Values values = textfields::cardValues(t.db(), card, QDate(2026, 3, 5));
    values[QStringLiteral("prestazioni")] = QStringLiteral("Devitalizzazione 36");
    values[QStringLiteral("tutore")] = QStringLiteral("Maria Verdi");
    QSet<Kind> kinds;
    for (const Form& f : all) {
        SCOPED_TRACE(f.name.toStdString());
        const std::optional<practicetexts::Version> text =
            practicetexts::current(t.db(), textKey(f.id));
        ASSERT_TRUE(text);
        EXPECT_EQ(f.version, 1);
        EXPECT_EQ(textfields::textProblem(text->text), std::nullopt);
        const QString filled = textfields::fill(text->text, values);
        EXPECT_FALSE(filled.contains(u'{')) << filled.toStdString();
        EXPECT_TRUE(filled.contains(QStringLiteral("Müller-D'Alì")) || f.kind == Kind::Privacy)
            << filled.toStdString();
        EXPECT_EQ(f.guardian, filled.contains(QStringLiteral("Maria Verdi")));
        kinds.insert(f.kind);
    }
    EXPECT_EQ(kinds, (QSet<Kind>{Kind::Treatment, Kind::Privacy, Kind::Contacts}));
    EXPECT_TRUE(knownCategories(t.db()).contains(QStringLiteral("Endodonzia")));
    EXPECT_TRUE(knownCategories(t.db()).contains(QStringLiteral("Anestesia locale")));
}

// The card signs version 1 before the text changes, so the signed copy must still point at version
// 1 and its text.
TEST(ConsentForms, ASavedChangeIsANewVersionAndASignedCopyKeepsTheVersionSigned) {
    TempDatabase t;
    Form endo = formNamed(t.db(), QStringLiteral("Consenso informato: Endodonzia"));
    const QString first = practicetexts::current(t.db(), textKey(endo.id))->text;
    const qint64 card = addCard(t.db(), QStringLiteral("Rossi"));
    const qint64 signedId = sign(t.db(), signing(card, endo, 1, kPdf), std::nullopt);

    // Signatures of versions below resignFrom stop counting, as
    // TellsWhichCategoriesLackAValidConsent shows; the saved form must carry the field over.
    endo.resignFrom = 2;
    const Form saved = save(t.db(), endo, first + QStringLiteral("\nNuovo paragrafo."),
                            QStringLiteral("titolare"), kNow);
    EXPECT_EQ(saved.version, 2);
    EXPECT_EQ(saved.resignFrom, 2);
    // Saving the same words again keeps the version.
    EXPECT_EQ(save(t.db(), saved, first + QStringLiteral("\nNuovo paragrafo."), {}, kNow).version,
              2);

    // value(0) gives a default Signed if the card has none, and the ID check then fails.
    const Signed copy = signedBy(t.db(), card).value(0);
    EXPECT_EQ(copy.id, signedId);
    EXPECT_EQ(copy.version, 1);
    EXPECT_EQ(practicetexts::version(t.db(), textKey(endo.id), copy.version)->text, first);

    // A new form gets its own key, version 1.
    Form mine{0, QStringLiteral("Bite notturno"), Kind::Treatment, {QStringLiteral("Gnatologia")}};
    // Saved with id 0, the form comes back with an ID above 0 and keeps its categories as given.
    const Form made = save(t.db(), mine, QStringLiteral("Consenso al bite per {nome}."), {}, kNow);
    EXPECT_GT(made.id, 0);
    EXPECT_EQ(made.version, 1);
    EXPECT_EQ(made.categories, QStringList{QStringLiteral("Gnatologia")});
}

// Each bad form must throw Refused with a message naming the problem. The cases are: an unaccepted
// placeholder, named back in the message; one character over kMaxTextLength; a control character;
// and a blank name. No attempt may change the stored name or text.
TEST(ConsentForms, AFormThatMayNotBeSavedIsRefusedAndLeavesTheStoredOneAlone) {
    TempDatabase t;
    const Form endo = formNamed(t.db(), QStringLiteral("Consenso informato: Endodonzia"));
    const QString before = practicetexts::current(t.db(), textKey(endo.id))->text;
    Form unnamed = endo;
    unnamed.name = QStringLiteral("  ");
    const struct {
        Form form;
        QString text;
        QString problem;
    } cases[] = {
        {endo, QStringLiteral("Per {paziente}"), QStringLiteral("{paziente}")},
        {endo, QString(textfields::kMaxTextLength + 1, u'a'), QStringLiteral("troppo lungo")},
        {endo, QStringLiteral("testo\x01binario"), QStringLiteral("caratteri non validi")},
        {unnamed, QStringLiteral("Testo"), QStringLiteral("nome")},
    };
    for (const auto& c : cases) {
        try {
            save(t.db(), c.form, c.text, {}, kNow);
            ADD_FAILURE() << c.problem.toStdString();
        } catch (const Refused& refused) {
            EXPECT_TRUE(refused.message().contains(c.problem)) << refused.message().toStdString();
        }
    }
    EXPECT_EQ(form(t.db(), endo.id)->name, endo.name);
    EXPECT_EQ(practicetexts::current(t.db(), textKey(endo.id))->text, before);
}

TEST(ConsentForms, ASignedDocumentIsKeptByteForByteWithItsHashOrRefused) {
    TempDatabase t;
    const Form minor = formNamed(t.db(), QStringLiteral("Consenso informato: cure a paziente "
                                                        "minorenne"));
    const qint64 card = addCard(t.db(), QStringLiteral("Bianchi"));
    const qint64 logBefore =
        t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM RegistroAccessi")).toLongLong();

    Signing bySomeone = signing(card, minor, 1, kPdf);
    bySomeone.signer = Signer::Guardian;
    bySomeone.guardianName = QStringLiteral(" Maria Verdi ");
    // Passing a log entry makes sign add one access-log row, counted below.
    const accesslog::Entry log{kNow,
                               QStringLiteral("anna"),
                               QStringLiteral("pc1"),
                               card,
                               QStringLiteral("Consenso firmato"),
                               minor.name};
    const qint64 id = sign(t.db(), bySomeone, log);
    EXPECT_EQ(document(t.db(), id), kPdf);
    const Signed kept = signedBy(t.db(), card).value(0);
    // The kept hash is documentHash of the bytes, 64 characters long.
    EXPECT_EQ(kept.hash, QStringLiteral("%1").arg(documentHash(kPdf)));
    EXPECT_EQ(kept.hash.size(), 64);
    EXPECT_EQ(kept.signer, Signer::Guardian);
    // The guardian name is kept without the spaces around it.
    EXPECT_EQ(kept.guardianName, QStringLiteral("Maria Verdi"));
    EXPECT_EQ(kept.documentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM RegistroAccessi")).toLongLong(),
              logBefore + 1);
    // The SHA-256 of a known text.
    EXPECT_EQ(documentHash("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    Signing noGuardian = bySomeone;
    noGuardian.guardianName.clear();
    Signing oldVersion = signing(card, minor, 7, kPdf);
    // Each refusal must leave the card with its one signed copy. The oversized case is
    // kMaxDocumentBytes + 6 bytes with the PDF marker in front, so only its size can fail. Version
    // 7 of a form still at version 1 is refused as no longer valid.
    const struct {
        Signing signing;
        QString problem;
    } refused[] = {
        {signing(card, minor, 1, QByteArray()), QStringLiteral("vuoto")},
        {signing(card, minor, 1, QByteArray("testo qualsiasi, non un documento")),
         QStringLiteral("non è un PDF")},
        {signing(card, minor, 1, QByteArray(kMaxDocumentBytes + 1, 'x').prepend("%PDF-")),
         QStringLiteral("al massimo 20 MB")},
        {noGuardian, QStringLiteral("genitore o tutore")},
        {oldVersion, QStringLiteral("non è più")},
    };
    for (const auto& c : refused) {
        try {
            sign(t.db(), c.signing, log);
            ADD_FAILURE() << c.problem.toStdString();
        } catch (const Refused& r) {
            EXPECT_TRUE(r.message().contains(c.problem)) << r.message().toStdString();
        }
    }
    EXPECT_EQ(signedBy(t.db(), card).size(), 1);
    // A PNG is accepted too, and its type is read from its bytes as image/png.
    const qint64 picture = sign(t.db(), signing(card, minor, 1, pngBytes()), std::nullopt);
    EXPECT_EQ(document(t.db(), picture), pngBytes());
    EXPECT_EQ(signedBy(t.db(), card).value(0).documentType, QStringLiteral("image/png"));
}

// A second withdrawal of the same copy is refused, and the first date and note remain; the
// document itself stays readable.
TEST(ConsentForms, AWithdrawalIsWrittenOnceAndTheConsentStaysOnRecord) {
    TempDatabase t;
    const Form endo = formNamed(t.db(), QStringLiteral("Consenso informato: Endodonzia"));
    const qint64 card = addCard(t.db(), QStringLiteral("Verdi"));
    const qint64 id = sign(t.db(), signing(card, endo, 1, kPdf), std::nullopt);
    withdraw(t.db(), id, QDate(2026, 4, 1), QStringLiteral("Ci ha ripensato"), std::nullopt);
    EXPECT_THROW(withdraw(t.db(), id, QDate(2026, 5, 1), QStringLiteral("altro"), std::nullopt),
                 Refused);
    const Signed s = signedBy(t.db(), card).value(0);
    EXPECT_EQ(s.withdrawn, QDate(2026, 4, 1));
    EXPECT_EQ(s.withdrawalNote, QStringLiteral("Ci ha ripensato"));
    EXPECT_EQ(document(t.db(), id), kPdf);
}

TEST(ConsentForms, TellsWhichCategoriesLackAValidConsent) {
    TempDatabase t;
    Form endo = formNamed(t.db(), QStringLiteral("Consenso informato: Endodonzia"));
    const Form implants = formNamed(t.db(), QStringLiteral("Consenso informato: Implantologia"));
    const QString endoText = practicetexts::current(t.db(), textKey(endo.id))->text;
    // Version 2 of the endodontics form; version 3 asks to be signed anew.
    endo = save(t.db(), endo, endoText + u'2', {}, kNow);
    // With resignFrom at 3, only version 3 signatures count. The cases check this: version 2 alone
    // lacks consent, while versions 2 and 3 together do not.
    endo.resignFrom = 3;
    endo = save(t.db(), endo, endoText + u'3', {}, kNow);

    const QString endodonzia = QStringLiteral("Endodonzia");
    const struct {
        const char* what;
        QList<int> endoVersionsSigned;
        bool withdrawn;
        QStringList asked;
        QStringList lacking;
    } cases[] = {
        {"signed", {3}, false, {endodonzia}, {}},
        {"none signed", {}, false, {endodonzia}, {endodonzia}},
        {"withdrawn", {3}, true, {endodonzia}, {endodonzia}},
        {"an old version needing re-signing", {2}, false, {endodonzia}, {endodonzia}},
        {"an old one and the new one", {2, 3}, false, {endodonzia}, {}},
        {"a line with no category", {}, false, {QString()}, {}},
        {"another category signed only",
         {3},
         false,
         {endodonzia, QStringLiteral("Implantologia"), endodonzia},
         {QStringLiteral("Implantologia")}},
    };
    // Each case gets its own card named after it, so signatures never cross cases. A withdrawn
    // signature does not count, a line with no category asks for nothing, and only the unsigned
    // Implantologia is reported in the last case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 card = addCard(t.db(), QString::fromLatin1(c.what));
        for (int version : c.endoVersionsSigned) {
            const qint64 id = sign(t.db(), signing(card, endo, version, kPdf), std::nullopt);
            if (c.withdrawn)
                withdraw(t.db(), id, QDate(2026, 3, 6), {}, std::nullopt);
        }
        EXPECT_EQ(lackingConsent(t.db(), card, c.asked), c.lacking);
    }
    // Lowering the version that must be signed anew makes the old signature hold again.
    const qint64 old = addCard(t.db(), QStringLiteral("Vecchia firma"));
    sign(t.db(), signing(old, endo, 1, kPdf), std::nullopt);
    EXPECT_EQ(lackingConsent(t.db(), old, {endodonzia}), QStringList{endodonzia});
    // Saving the same text keeps version 3 while lowering resignFrom to 0, and the version 1
    // signature then counts again.
    endo.resignFrom = 0;
    save(t.db(), endo, endoText + u'3', {}, kNow);
    EXPECT_EQ(lackingConsent(t.db(), old, {endodonzia}), QStringList{});
    // The privacy notice is checked apart from the categories: it stays false until the card signs
    // that form.
    EXPECT_FALSE(privacyNoticeSigned(t.db(), old));
    sign(t.db(),
         signing(old,
                 formNamed(t.db(), QStringLiteral("Informativa sul trattamento dei dati "
                                                  "personali")),
                 1, kPdf),
         std::nullopt);
    EXPECT_TRUE(privacyNoticeSigned(t.db(), old));
    EXPECT_EQ(implants.categories, QStringList{QStringLiteral("Implantologia")});
}

TEST(ConsentForms, MapsPriceListLinesToCategories) {
    TempDatabase t;
    setCategoryMap(t.db(), {{QStringLiteral("Devitalizzazione"), QStringLiteral("Endodonzia")},
                            {QStringLiteral("Visita"), QString()}});
    // A mapping to an empty category is not kept: "Visita" has no category, and the map holds one
    // line.
    EXPECT_EQ(categoryOf(t.db(), QStringLiteral("Devitalizzazione")), u"Endodonzia");
    EXPECT_EQ(categoryOf(t.db(), QStringLiteral("Visita")), QString());
    EXPECT_EQ(categoryMap(t.db()).size(), 1);
}

// SANE's test backend leaks a buffer of its reader thread and is unloaded by sane_exit, before the
// leak check could name it: kept loaded here, it is named and suppressed (tests/lsan.supp).
void keepSaneTestBackendLoaded() {
    // Every directory under /usr/lib is tried, then /usr/lib itself. A missing path makes dlopen
    // return null, which is ignored. RTLD_NODELETE keeps a loaded library mapped even after it is
    // closed.
    for (const QString& arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs))
        dlopen(QFile::encodeName(QStringLiteral("/usr/lib/%1/sane/libsane-test.so.1").arg(arch))
                   .constData(),
               RTLD_NOW | RTLD_NODELETE);
    dlopen("/usr/lib/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
}

TEST(Scanner, APageFromSanesTestDeviceIsKeptAsThePicturesBytes) {
    // Only SANE's own test backend, from a configuration of our own.
    QTemporaryDir config;
    QFile dll(QDir(config.path()).filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    const QByteArray before = qgetenv("SANE_CONFIG_DIR");
    // SANE_CONFIG_DIR points at a fresh directory whose dll.conf lists only the test backend. Its
    // old value is restored both on the skip path and after the scan.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
    keepSaneTestBackendLoaded();
    const QList<scanner::Device> found = scanner::devices();
    const auto test = std::find_if(found.begin(), found.end(), [](const scanner::Device& d) {
        return d.name.startsWith(QStringLiteral("test"));
    });
    if (test == found.end()) {
        qputenv("SANE_CONFIG_DIR", before);
        GTEST_SKIP() << "SANE's test backend is not installed";
    }
    QString error;
    const std::optional<QImage> page = scanner::scanPage(test->name, &error);
    qputenv("SANE_CONFIG_DIR", before);
    ASSERT_TRUE(page) << error.toStdString();
    EXPECT_GT(page->width(), 0);
    EXPECT_GT(page->height(), 0);

    QString noError;
    // A device that does not exist gives no page and an error naming the device.
    EXPECT_FALSE(scanner::scanPage(QStringLiteral("nessuno:0"), &noError));
    EXPECT_TRUE(noError.contains(QStringLiteral("nessuno:0")));

    // The scanned page is stored as PNG with source Scanner and must read back byte for byte.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    page->save(&buffer, "PNG");
    TempDatabase t;
    const qint64 card = addCard(t.db(), QStringLiteral("Scansione"));
    Signing s =
        signing(card, formNamed(t.db(), QStringLiteral("Consenso informato: Protesi")), 1, png);
    s.source = Source::Scanner;
    const qint64 id = sign(t.db(), s, std::nullopt);
    EXPECT_EQ(document(t.db(), id), png);
    EXPECT_EQ(signedBy(t.db(), card).value(0).source, Source::Scanner);
}

TEST(ConsentDocument, APdfOfTheFilledFormWithTheSignatureInItsPlace) {
    QImage drawing(300, 100, QImage::Format_ARGB32);
    drawing.fill(Qt::transparent);
    // Built from the form's text, two captions and a blank transparent drawing. The result must
    // start with the PDF marker, and documentType must recognise it.
    const QByteArray pdf = consentdocument::pdf(
        {QStringLiteral("TITOLO\nCorpo del modulo."), QStringLiteral("Firma del paziente"),
         QStringLiteral("Modulo: prova, versione 1"), drawing});
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(documentType(pdf), QStringLiteral("application/pdf"));
}

} // namespace
