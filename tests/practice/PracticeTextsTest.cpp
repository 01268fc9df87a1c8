// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PracticeTexts.h"
#include "practice/ContactConsents.h"
#include "practice/TextFields.h"

#include "store/StoreError.h"
#include "support/TempDatabase.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Inserts one card from seven values in the INSERT's column order (surname, name, birth date, tax
// code, address, email, recall date), where a null QVariant leaves that column empty. It returns
// MAX(ID) as the ID of the card just added.
qint64 addCard(Database& db, const QVariantList& values) {
    db.exec(QStringLiteral("INSERT INTO Pazienti (cognome, Nome, \"Data di nascita\", "
                           "CodFiscalePaz, Indirizzo, Email, \"Data richiamo\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            values);
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM Pazienti")).toLongLong();
}

TEST(TextFields, FillsEachCardsFieldsAndLeavesOtherBracesAlone) {
    TempDatabase t;
    t.db().exec(QStringLiteral("UPDATE Setup SET intest1 = 'Studio Bianchi', intest2 = "
                               "'Dott.ssa Anna Bianchi'"));
    // {Cognome} differs from a known field only in case, {x} is unknown and {} is empty. The
    // expected texts keep all three unchanged, so only exact field names are filled.
    const QString form = QStringLiteral(
        "{cognome} {nome}, nato/a il {data_nascita}, C.F. {codice_fiscale}, {indirizzo} "
        "<{email}> richiamo {data_richiamo}; {studio}, {medico}, {data}. {Cognome} {x} {}");
    // Worked case: birth date 1950-02-03 fills as 03/02/1950 and the lower-case tax code is
    // upper-cased. {data} is the day passed to cardValues, so 2026-03-05 gives 05/03/2026.
    // {studio} and {medico} come from Setup's intest1 and intest2, set above.
    const struct {
        QVariantList card;
        QString expected;
    } cases[] = {
        {{"D'Alì", "Niccolò", "1950-02-03", "dllncc50b03h501x", "Via Università 3, Forlì",
          "n@example.it", "2027-01-15"},
         "D'Alì Niccolò, nato/a il 03/02/1950, C.F. DLLNCC50B03H501X, Via Università 3, Forlì "
         "<n@example.it> richiamo 2027-01-15; Studio Bianchi, Dott.ssa Anna Bianchi, 05/03/2026. "
         "{Cognome} {x} {}"},
        // Empty columns fill as nothing; a recall that is no date stays as typed.
        {{"Rossi", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "fine mese"},
         "Rossi , nato/a il , C.F. ,  <> richiamo fine mese; Studio Bianchi, Dott.ssa Anna "
         "Bianchi, 05/03/2026. {Cognome} {x} {}"},
    };
    for (const auto& c : cases) {
        const qint64 id = addCard(t.db(), c.card);
        EXPECT_EQ(textfields::fill(form, textfields::cardValues(t.db(), id, QDate(2026, 3, 5))),
                  c.expected);
    }
    // Values the document adds (a guardian) fill beside the card's.
    textfields::Values values = textfields::cardValues(t.db(), 999999, QDate(2026, 3, 5));
    values[QStringLiteral("tutore")] = QStringLiteral("Maria Verdi");
    EXPECT_EQ(textfields::fill(QStringLiteral("{cognome}|{tutore}"), values), u"|Maria Verdi");
}

// textProblem returns nothing when the text may be saved, otherwise a message. Unknown fields are
// named once each, in order of first use, comma-separated and ended by a full stop, so a repeated
// {cognom} appears once. Names in the extra list count as known. Tabs and newlines pass; a NUL or
// U+FFFD does not; one character past kMaxTextLength is refused.
TEST(TextFields, NamesWhatIsWrongWithATextBeforeItIsSaved) {
    const struct {
        QString text;
        QStringList extra;
        QString problem; // a part of the message; empty when the text may be saved
    } cases[] = {
        {QStringLiteral("Gentile {nome} {cognome},\n\tsi ricorda..."), {}, {}},
        {QStringLiteral("{nome} {cognom} {dataa} {cognom}"), {}, "{cognom}, {dataa}."},
        {QStringLiteral("{reparto}"), {QStringLiteral("reparto")}, {}},
        {QStringLiteral("a\u0000b"), {}, "caratteri non validi"},
        {QStringLiteral("a\uFFFDb"), {}, "caratteri non validi"},
        {QString(textfields::kMaxTextLength + 1, u'x'), {}, "troppo lungo"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> problem = textfields::textProblem(c.text, c.extra);
        if (c.problem.isEmpty())
            EXPECT_FALSE(problem) << problem->toStdString();
        else
            EXPECT_TRUE(problem && problem->contains(c.problem)) << c.text.left(40).toStdString();
    }
}

// save returns the version number it stored under. Saving the key's current text again returns
// that version unchanged (1, not 2), even with a different user. A new text takes the next number.
// Each key counts from 1 on its own. An empty user is accepted.
TEST(PracticeTexts, EverySavedChangeIsANewVersionAndOldOnesStayReadable) {
    TempDatabase t;
    // The starting consent forms hold the "modulo/<ID>" keys of a new practice.
    const QString key = QStringLiteral("prova/1");
    // A fixed UTC instant lets the stored save time be compared for equality when read back.
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 30), QTimeZone::utc());
    EXPECT_FALSE(practicetexts::current(t.db(), key));
    EXPECT_EQ(practicetexts::save(t.db(), key, QStringLiteral("primo"), QStringLiteral("anna"), at),
              1);
    EXPECT_EQ(practicetexts::save(t.db(), key, QStringLiteral("primo"), QString(), at), 1);
    EXPECT_EQ(practicetexts::save(t.db(), key, QStringLiteral("secondo"), QString(), at), 2);
    EXPECT_EQ(
        practicetexts::save(t.db(), QStringLiteral("prova/2"), QStringLiteral("x"), QString(), at),
        1);

    EXPECT_EQ(practicetexts::current(t.db(), key)->text, u"secondo");
    const std::optional<practicetexts::Version> first = practicetexts::version(t.db(), key, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, u"primo");
    EXPECT_EQ(first->user, u"anna");
    EXPECT_EQ(first->saved, at);
    // Asking for a version past the last saved one gives no result rather than an error.
    EXPECT_FALSE(practicetexts::version(t.db(), key, 3));
    EXPECT_EQ(practicetexts::history(t.db(), key).size(), 2);
    // A 65-character key is refused with StoreError instead of being stored.
    EXPECT_THROW(practicetexts::save(t.db(), QString(65, u'k'), QStringLiteral("x"), {}, at),
                 StoreError);
}

// read gives a way only when that way's consent flag is set and NonContattare is not. An
// unreadable consent date such as 'ieri' still allows the way but leaves `since` empty. An ID with
// no card reads as no consents rather than failing.
TEST(ContactConsents, AWayIsAllowedOnlyWithItsConsentAndNoRefusal) {
    TempDatabase t;
    const qint64 id = addCard(t.db(), {"Rossi", "Ada", {}, {}, {}, {}, {}});
    using contactconsent::Way;
    EXPECT_FALSE(contactconsent::read(t.db(), id).allows(Way::Email));
    t.db().exec(QStringLiteral("UPDATE Pazienti SET ConsensoEmail = 1, DataConsensoEmail = "
                               "'2026-01-02', ConsensoPosta = 1, DataConsensoPosta = 'ieri', "
                               "NotaConsensi = 'a voce' WHERE ID = ?"),
                {id});
    contactconsent::Consents c = contactconsent::read(t.db(), id);
    EXPECT_TRUE(c.allows(Way::Email));
    EXPECT_EQ(c.email.since, QDate(2026, 1, 2));
    EXPECT_TRUE(c.allows(Way::Post));
    EXPECT_FALSE(c.post.since);
    EXPECT_FALSE(c.allows(Way::Sms));
    EXPECT_EQ(c.note, u"a voce");
    // The do-not-contact flag overrides consents that stay set in their own columns.
    t.db().exec(QStringLiteral("UPDATE Pazienti SET NonContattare = 1 WHERE ID = ?"), {id});
    c = contactconsent::read(t.db(), id);
    EXPECT_FALSE(c.allows(Way::Email) || c.allows(Way::Post));
    EXPECT_FALSE(contactconsent::read(t.db(), id + 1).allows(Way::Email));
}

} // namespace
