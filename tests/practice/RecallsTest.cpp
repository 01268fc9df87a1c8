// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/Recalls.h"
#include "practice/TextFields.h"

#include "store/Connection.h"
#include "store/Schema.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every period in this file is computed from this fixed day, 5 March 2026, so the expected lists
// do not change with the real clock.
const QDate kToday(2026, 3, 5);

// Builds a filter with only the period set, so kind, contact state and outcome keep their defaults
// and filter nothing.
recalls::Filter thisMonth() {
    recalls::Filter filter;
    filter.period = recalls::thisMonth(kToday);
    return filter;
}

// One card to insert. The defaults give a current card that may be contacted and has email
// consent, so each row in the fixture only spells out what it changes.
struct Card {
    QString surname;
    QString recall;
    QString kind;
    bool archived = false;
    bool doNotContact = false;
    bool emailConsent = true;
};

// An archived card is written in two places: microd is set to 1 and spee gets the "(Scheda
// Archiviata)" text. The first name and email are the same for every card. The new card's id is
// taken as the largest ID in Pazienti once the insert is done.
qint64 addCard(Database& db, const Card& c) {
    db.exec(
        QStringLiteral("INSERT INTO Pazienti (cognome, Nome, \"Data richiamo\", TipoRichiamo, "
                       "microd, spee, NonContattare, ConsensoEmail, Email) "
                       "VALUES (?, 'A', ?, ?, ?, ?, ?, ?, 'a@example.it')"),
        {c.surname, c.recall, c.kind, c.archived ? 1 : 0,
         c.archived ? QStringLiteral("(Scheda Archiviata)") : QStringLiteral("(Scheda Corrente)"),
         c.doNotContact ? 1 : 0, c.emailConsent ? 1 : 0});
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM Pazienti")).toLongLong();
}

// Keeps the order of the list's lines, so the comparisons check the sort order as well as which
// cards are listed.
QStringList surnames(const recalls::List& list) {
    QStringList names;
    for (const recalls::Line& line : list.lines)
        names << line.surname;
    return names;
}

// The practice's two example cards have no recall, so only these are on any list.
class RecallList : public ::testing::Test {
protected:
    // The recall dates use several written forms ("20/03/2026", "1 3 26", "2025-12-01"), so
    // parsing is tested with each one. "fine mese" cannot be read as a date, so Testo is the
    // single card counted in notDates and never appears in a list. Testo and Oggi have no kind.
    void SetUp() override {
        for (const Card& c : std::initializer_list<Card>{
                 {"Marzo", "20/03/2026", "Igiene"},
                 {"InizioMese", "1 3 26", "Controllo"},
                 {"Scaduto", "2025-12-01", "Controllo"},
                 {"Aprile", "15/04/2026", "Igiene"},
                 {"Archiviato", "10/03/2026", "Igiene", true},
                 {"NonContattare", "11/03/2026", "Igiene", false, true},
                 {"SenzaConsenso", "12/03/2026", "Igiene", false, false, false},
                 {"Testo", "fine mese", ""},
                 {"Oggi", "05/03/2026", ""},
             })
            ids.insert(c.surname, addCard(t.db(), c));
    }
    TempDatabase t;
    // Maps each surname to its new card id, so the contact test can log contacts against a named
    // card.
    QHash<QString, qint64> ids;
};

// Lines come sorted by recall date: InizioMese 01/03, Oggi 05/03, SenzaConsenso 12/03, Marzo
// 20/03. Archiviato (10/03) and NonContattare (11/03) fall in March but are only counted.
// SenzaConsenso has no email consent and is still listed. The 10–12 March range includes both
// ends, so all three cards are caught. Overdue leaves out Oggi, whose recall is today.
TEST_F(RecallList, ChoosesThePeriodAndKindAndCountsWhatItLeavesOut) {
    const struct {
        recalls::Period period;
        QString kind;
        QStringList expected;
        int archived, doNotContact;
    } cases[] = {
        {recalls::thisMonth(kToday), {}, {"InizioMese", "Oggi", "SenzaConsenso", "Marzo"}, 1, 1},
        {recalls::thisMonth(kToday), "Igiene", {"SenzaConsenso", "Marzo"}, 1, 1},
        {recalls::nextMonth(kToday), {}, {"Aprile"}, 0, 0},
        // Overdue: before today, however long ago.
        {recalls::overdue(kToday), {}, {"Scaduto", "InizioMese"}, 0, 0},
        {{QDate(2026, 3, 10), QDate(2026, 3, 12)}, {}, {"SenzaConsenso"}, 1, 1},
        {{}, "Nessuno", {}, 0, 0},
    };
    // notDates is expected to be 1 in every case, including the "Nessuno" kind that Testo does not
    // match, so the count of unreadable dates does not depend on the kind.
    for (const auto& c : cases) {
        recalls::Filter filter;
        filter.period = c.period;
        filter.kind = c.kind;
        const recalls::List list = recalls::list(t.db(), filter);
        EXPECT_EQ(surnames(list), c.expected) << c.kind.toStdString();
        EXPECT_EQ(list.archived, c.archived);
        EXPECT_EQ(list.doNotContact, c.doNotContact);
        EXPECT_EQ(list.notDates, 1);
    }
    const recalls::List march = recalls::list(t.db(), thisMonth());
    // The first March line is InizioMese, whose "1 3 26" is read as 1 March 2026. Its Controllo
    // kind gives 12 months.
    const recalls::Line& first = march.lines.first();
    EXPECT_EQ(first.recall, QDate(2026, 3, 1));
    EXPECT_EQ(first.kind, u"Controllo");
    EXPECT_EQ(first.months, 12);
    EXPECT_TRUE(first.consents.email.given);
    // lines[2] is SenzaConsenso, the only March card stored with ConsensoEmail = 0.
    EXPECT_FALSE(march.lines[2].consents.email.given);
}

TEST_F(RecallList, FiltersByTheContactsSinceTheRecallBecameCurrent) {
    // Logs a phone contact with no text, made by the user "segreteria", for the card with the
    // given surname.
    const auto contact = [&](const QString& who, const QDateTime& when, const QString& outcome) {
        recalls::logContact(
            t.db(),
            {ids.value(who), when, recalls::Way::Phone, {}, outcome, QStringLiteral("segreteria")});
    };
    // Marzo (Igiene, 6 months): a call in January counts, one from the year before does not.
    contact("Marzo", QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC), "Prenotato");
    // Worked numbers: Marzo's recall of 20/03/2026 minus 6 months gives 20/09/2025. The call on
    // 10/01/2026 falls after that day and the call of March 2025 falls before it.
    contact("Marzo", QDateTime(QDate(2026, 1, 10), QTime(9, 0), Qt::UTC), "Non risponde");
    // Oggi has no kind, so its interval is 12 months and the window starts 05/03/2025. Both calls
    // count, and the later one, "Richiamare", is its latest contact.
    contact("Oggi", QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), "Non risponde");
    contact("Oggi", QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC), "Richiamare");
    // SenzaConsenso (Igiene, 12/03/2026) counts only from 12/09/2025. This August call is older,
    // so the card stays in NotContacted.
    contact("SenzaConsenso", QDateTime(QDate(2025, 8, 1), QTime(9, 0), Qt::UTC), "Prenotato");

    // Oggi had "Non risponde" on 2 March and is still not expected under that outcome. The outcome
    // filter therefore matches only the latest contact in the window.
    const struct {
        recalls::ContactState state;
        QString outcome;
        QStringList expected;
    } cases[] = {
        {recalls::ContactState::Any, {}, {"InizioMese", "Oggi", "SenzaConsenso", "Marzo"}},
        {recalls::ContactState::NotContacted, {}, {"InizioMese", "SenzaConsenso"}},
        {recalls::ContactState::Contacted, {}, {"Oggi", "Marzo"}},
        {recalls::ContactState::Outcome, "Non risponde", {"Marzo"}},
        {recalls::ContactState::Outcome, "Richiamare", {"Oggi"}},
    };
    for (const auto& c : cases) {
        recalls::Filter filter = thisMonth();
        filter.state = c.state;
        filter.outcome = c.outcome;
        EXPECT_EQ(surnames(recalls::list(t.db(), filter)), c.expected) << int(c.state);
    }
    const recalls::List all = recalls::list(t.db(), thisMonth());
    // lines[1] is Oggi. Its lastContact is the call of 4 March, not the earlier one on 2 March.
    ASSERT_TRUE(all.lines[1].lastContact);
    EXPECT_EQ(all.lines[1].lastContact->outcome, u"Richiamare");
    EXPECT_EQ(all.lines[1].lastContact->user, u"segreteria");
}

TEST(RecallKinds, StartWithHygieneAndCheckUpAndGiveTheCardsInterval) {
    TempDatabase t;
    // A new database starts with exactly these two kinds, listed by name.
    QList<recalls::Kind> kinds = recalls::kinds(t.db());
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[0].name, u"Controllo");
    EXPECT_EQ(kinds[0].months, 12);
    EXPECT_EQ(kinds[1].name, u"Igiene");
    EXPECT_EQ(kinds[1].months, 6);

    const qint64 hygiene = addCard(t.db(), {"Uno", "", "Igiene"});
    const qint64 none = addCard(t.db(), {"Due", "", ""});
    const qint64 gone = addCard(t.db(), {"Tre", "", "Ortodonzia"});
    // Three cases fall back to 12 months: a card with no kind, a card whose kind name matches no
    // kind, and an id with no card.
    EXPECT_EQ(recalls::monthsFor(t.db(), hygiene), 6);
    EXPECT_EQ(recalls::monthsFor(t.db(), none), 12);
    EXPECT_EQ(recalls::monthsFor(t.db(), gone), 12);
    EXPECT_EQ(recalls::monthsFor(t.db(), 999999), 12);

    // Renamed with a new interval: the cards of that kind follow.
    recalls::Kind renamed = kinds[1];
    renamed.name = QStringLiteral("Igiene orale");
    renamed.months = 4;
    // kindProblem returns an empty optional when the kind can be saved. Saving changes the
    // existing kind because the copy keeps its id.
    ASSERT_FALSE(recalls::kindProblem(t.db(), renamed));
    recalls::saveKind(t.db(), renamed);
    // The renamed kind keeps its cards. The card's own kind text (tipo_richiamo) now reads the new
    // name, and its interval follows to 4 months.
    EXPECT_EQ(recalls::monthsFor(t.db(), hygiene), 4);
    EXPECT_EQ(textfields::cardValues(t.db(), hygiene, kToday).value("tipo_richiamo"),
              u"Igiene orale");
    // An id of 0 makes a new kind and returns its positive id. The card that already named
    // "Ortodonzia" picks up its 3 months at once, so cards are matched to kinds by name.
    const qint64 added = recalls::saveKind(t.db(), {0, QStringLiteral("Ortodonzia"), 3});
    EXPECT_GT(added, 0);
    EXPECT_EQ(recalls::monthsFor(t.db(), gone), 3);

    // The refusals cover a name that is blank once spaces are trimmed, "controllo" clashing with
    // "Controllo" whatever the case, a 41-character name, and months outside 1–120. Each check
    // only needs a fragment of the message.
    const struct {
        recalls::Kind kind;
        QString problem;
    } refused[] = {
        {{0, QStringLiteral("  "), 6}, "Indicare il nome"},
        {{0, QStringLiteral("controllo"), 6}, "Esiste già"},
        {{0, QString(41, u'x'), 6}, "troppo lungo"},
        {{0, QStringLiteral("Sbiancamento"), 0}, "da 1 a 120 mesi"},
        {{0, QStringLiteral("Sbiancamento"), 121}, "da 1 a 120 mesi"},
    };
    for (const auto& c : refused) {
        const std::optional<QString> problem = recalls::kindProblem(t.db(), c.kind);
        ASSERT_TRUE(problem) << c.kind.name.toStdString();
        EXPECT_TRUE(problem->contains(c.problem)) << problem->toStdString();
    }
}

TEST(RecallKinds, ArriveWithTheUpgradeOfAnOlderPracticeAndAreNotCopiedTwice) {
    QTemporaryDir dir;
    const QString location = testengine::newLocation(dir.path());
    {
        // The inner block closes this database before it is opened again below.
        auto db = Database::create(location, kToday);
        // The practice as the version before recalls left it.
        db->exec(QStringLiteral("DROP TABLE TipiRichiamo"));
        db->exec(QStringLiteral("DROP TABLE Contatti"));
        db->exec(QStringLiteral("ALTER TABLE Pazienti DROP COLUMN TipoRichiamo"));
        // Dropping the recall tables and column and marking the schema one version back makes the
        // next open upgrade this practice.
        db->connection().setVersionMark(schema::kApplicationId, schema::kVersion - 1);
    }
    auto db = Database::open(location);
    QStringList names;
    for (const recalls::Kind& kind : recalls::kinds(*db))
        names << QStringLiteral("%1 %2").arg(kind.name).arg(kind.months);
    // Exactly the two default kinds are present after the upgrade, each seeded once.
    EXPECT_EQ(names, (QStringList{"Controllo 12", "Igiene 6"}));
    EXPECT_EQ(recalls::monthsFor(*db, 1), 12);
    recalls::logContact(*db, {1,
                              QDateTime(kToday, QTime(9, 0), Qt::UTC),
                              recalls::Way::Phone,
                              {},
                              QStringLiteral("Prenotato"),
                              {}});
    EXPECT_EQ(recalls::contactsOf(*db, 1).size(), 1);
}

// Expected order, newest first: the 10:30 phone call comes before the 9:30 letter. The contact
// logged for id + 1 belongs to another id and stays out of this card's log.
TEST(RecallContacts, AreLoggedWithWayTextOutcomeAndUserNewestFirst) {
    TempDatabase t;
    const qint64 id = addCard(t.db(), {"Uno", "", ""});
    const QDateTime morning(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC);
    recalls::logContact(t.db(), {id, morning, recalls::Way::Letter,
                                 QStringLiteral("Gentile Uno, è tempo del richiamo."),
                                 recalls::kSent, QStringLiteral("anna")});
    recalls::logContact(t.db(), {id,
                                 morning.addSecs(3600),
                                 recalls::Way::Phone,
                                 {},
                                 QStringLiteral("Prenotato"),
                                 QStringLiteral("bruno")});
    recalls::logContact(t.db(), {id + 1, morning, recalls::Way::Sms, {}, recalls::kSent, {}});
    const QList<recalls::Contact> log = recalls::contactsOf(t.db(), id);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].way, recalls::Way::Phone);
    EXPECT_EQ(log[0].outcome, u"Prenotato");
    EXPECT_EQ(log[0].when, morning.addSecs(3600));
    EXPECT_EQ(log[1].way, recalls::Way::Letter);
    EXPECT_EQ(log[1].text, u"Gentile Uno, è tempo del richiamo.");
    EXPECT_EQ(log[1].user, u"anna");
    // wayName and wayNamed must round-trip every Way. An unknown name gives an empty optional.
    for (recalls::Way way :
         {recalls::Way::Phone, recalls::Way::Letter, recalls::Way::Email, recalls::Way::Sms})
        EXPECT_EQ(recalls::wayNamed(recalls::wayName(way)), way);
    EXPECT_FALSE(recalls::wayNamed(QStringLiteral("piccione")));
}

} // namespace
