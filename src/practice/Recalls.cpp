// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/Recalls.h"

#include "common/ItalianFormats.h"
#include "store/Database.h"

#include <QHash>
#include <algorithm>

namespace recalls {

namespace {

// Lists the cards whose recall falls in a period, with each card's newest contact since its recall
// became current, and keeps the recall kinds and the contacts log the list rests on. list reads
// the cards, parses each typed recall date, drops those outside the period or kind, counts the
// archived and do-not-contact ones, then walks the whole log once to attach contacts, and only
// after that filters by contact state and sorts. A kind's interval decides how far back a contact
// still counts. Cards name their kind by text, so saveKind renames it on the cards too. A card is
// archived when microd is set or spee holds kArchived.
const QString kArchived = QStringLiteral("(Scheda Archiviata)");

// Keyed by the trimmed names kinds gives, to match the card's trimmed kind in list.
QHash<QString, int> monthsByName(Database& db) {
    QHash<QString, int> months;
    for (const Kind& k : kinds(db))
        months.insert(k.name, k.months);
    return months;
}

// Reads six columns from `first`: patient, moment, way, text, outcome, user. An unreadable moment
// gives an invalid QDateTime, an unknown way name Phone.
Contact contactFrom(const Statement& st, int first) {
    Contact c;
    c.patient = st.wholeNumber(first).value_or(0);
    c.when = QDateTime::fromString(st.text(first + 1), Qt::ISODate);
    c.way = wayNamed(st.text(first + 2)).value_or(Way::Phone);
    c.text = st.text(first + 3);
    c.outcome = st.text(first + 4);
    c.user = st.text(first + 5);
    return c;
}

// Outcome compares the answer exactly; a line with no contact never matches it.
bool matchesState(const Line& line, const Filter& filter) {
    switch (filter.state) {
    case ContactState::Any:
        return true;
    case ContactState::NotContacted:
        return !line.lastContact;
    case ContactState::Contacted:
        return line.lastContact.has_value();
    case ContactState::Outcome:
        break;
    }
    return line.lastContact && line.lastContact->outcome == filter.outcome;
}

} // namespace

// ---- Kinds --------------------------------------------------------------------------------

QList<Kind> kinds(Database& db) {
    Statement st(db, QStringLiteral("SELECT ID, Nome, Mesi FROM TipiRichiamo ORDER BY Nome"));
    QList<Kind> all;
    // A NULL ID gives 0, the name is trimmed, and months are clamped to 1..kMaxMonths, NULL giving
    // kDefaultMonths.
    while (st.step())
        all << Kind{
            st.wholeNumber(0).value_or(0), st.text(1).trimmed(),
            int(std::clamp<qint64>(st.wholeNumber(2).value_or(kDefaultMonths), 1, kMaxMonths))};
    return all;
}

// The name is judged trimmed. The duplicate check ignores case and skips the kind's own ID, so a
// rename that only changes case is allowed.
std::optional<QString> kindProblem(Database& db, const Kind& kind) {
    const QString name = kind.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Indicare il nome del tipo di richiamo.");
    if (name.size() > kMaxKindName)
        return QStringLiteral("Il nome del tipo di richiamo è troppo lungo: al massimo %1 "
                              "caratteri.")
            .arg(kMaxKindName);
    if (kind.months < 1 || kind.months > kMaxMonths)
        return QStringLiteral("L'intervallo del richiamo va da 1 a %1 mesi.").arg(kMaxMonths);
    for (const Kind& other : kinds(db))
        if (other.id != kind.id && other.name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Esiste già un tipo di richiamo \"%1\".").arg(other.name);
    return std::nullopt;
}

qint64 saveKind(Database& db, const Kind& kind) {
    const QString name = kind.name.trimmed();
    // The kind's change and the cards' rename are committed together by tx.commit.
    Transaction tx(db);
    qint64 id = kind.id;
    if (id == 0) {
        db.exec(QStringLiteral("INSERT INTO TipiRichiamo (Nome, Mesi) VALUES (?, ?)"),
                {name, kind.months});
        // The new kind's ID is read back as the largest ID in the table.
        id = db.scalar(QStringLiteral("SELECT MAX(ID) FROM TipiRichiamo")).toLongLong();
    } else {
        // The old name is read before the update; cards are renamed only when there was one and it
        // differs exactly, so a change of case alone reaches the cards too.
        const QString old =
            db.scalar(QStringLiteral("SELECT Nome FROM TipiRichiamo WHERE ID = ?"), {id})
                .toString();
        db.exec(QStringLiteral("UPDATE TipiRichiamo SET Nome = ?, Mesi = ? WHERE ID = ?"),
                {name, kind.months, id});
        if (!old.isEmpty() && old != name)
            db.exec(QStringLiteral("UPDATE Pazienti SET TipoRichiamo = ? WHERE TipoRichiamo = ?"),
                    {name, old});
    }
    tx.commit();
    return id;
}

int monthsFor(Database& db, qint64 patientId) {
    const QVariant months =
        db.scalar(QStringLiteral("SELECT Mesi FROM TipiRichiamo JOIN Pazienti ON "
                                 "TipiRichiamo.Nome = Pazienti.TipoRichiamo WHERE Pazienti.ID = ?"),
                  {patientId});
    bool isNumber = false;
    const qint64 value = months.toLongLong(&isNumber);
    // No matching kind gives a NULL value and the default; unlike kinds, a stored value outside
    // 1..kMaxMonths gives kDefaultMonths here rather than being clamped.
    return isNumber && value >= 1 && value <= kMaxMonths ? int(value) : kDefaultMonths;
}

// ---- The contacts log ---------------------------------------------------------------------

QString wayName(Way way) {
    // These names are what logContact stores and wayNamed reads back; Sms leaves the switch so
    // every value returns.
    switch (way) {
    case Way::Phone:
        return QStringLiteral("telefono");
    case Way::Letter:
        return QStringLiteral("lettera");
    case Way::Email:
        return QStringLiteral("e-mail");
    case Way::Sms:
        break;
    }
    return QStringLiteral("SMS");
}

std::optional<Way> wayNamed(const QString& name) {
    // An exact match only; contactFrom turns an unknown name into Phone.
    for (Way way : {Way::Phone, Way::Letter, Way::Email, Way::Sms})
        if (wayName(way) == name)
            return way;
    return std::nullopt;
}

QStringList outcomes() {
    return {QStringLiteral("Prenotato"), QStringLiteral("Non risponde"),
            QStringLiteral("Richiamare"), QStringLiteral("Rifiuta")};
}

void logContact(Database& db, const Contact& contact) {
    // The moment is stored as UTC ISO text with milliseconds, so ordering Momento as text is
    // ordering by time, as contactsOf and list do.
    db.exec(QStringLiteral("INSERT INTO Contatti (IDPaziente, Momento, Modo, Testo, Esito, Utente) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {contact.patient, contact.when.toUTC().toString(Qt::ISODateWithMs),
             wayName(contact.way), contact.text, contact.outcome, contact.user});
}

QList<Contact> contactsOf(Database& db, qint64 patientId) {
    // ID DESC puts the later of two contacts with the same moment first.
    Statement st(db,
                 QStringLiteral("SELECT IDPaziente, Momento, Modo, Testo, Esito, Utente FROM "
                                "Contatti WHERE IDPaziente = ? ORDER BY Momento DESC, ID DESC"));
    st.bind({patientId});
    QList<Contact> contacts;
    while (st.step())
        contacts << contactFrom(st, 0);
    return contacts;
}

// ---- The list -----------------------------------------------------------------------------

Period thisMonth(const QDate& today) {
    // 14 February 2026 gives 1 to 28 February.
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

Period nextMonth(const QDate& today) {
    // Taken from the month's first day, so 31 January still gives the whole of February.
    return thisMonth(QDate(today.year(), today.month(), 1).addMonths(1));
}

Period overdue(const QDate& today) {
    // Open at the start, ending yesterday.
    return {QDate(), today.addDays(-1)};
}

std::optional<QDate> recallDate(const QString& stored) {
    // ISO is tried before the typed forms; blank text is no date.
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return fmt::parseDate(text);
}

List list(Database& db, const Filter& filter) {
    // The kinds' intervals are read once, before the cards.
    const QHash<QString, int> months = monthsByName(db);
    // The recall is text as typed, so the period is chosen here rather than by the engine.
    Statement st(
        db, QStringLiteral("SELECT ID, cognome, Nome, \"Data richiamo\", TipoRichiamo, Indirizzo, "
                           "PHone, CELLULARE, Email, ConsensoSMS, ConsensoEmail, ConsensoPosta, "
                           "NonContattare, microd, spee FROM Pazienti "
                           "WHERE \"Data richiamo\" IS NOT NULL AND \"Data richiamo\" <> ''"));
    List result;
    QHash<qint64, qsizetype> lineOf;
    // A nonzero whole number is set; NULL or non-numbers are not.
    const auto flag = [&](int i) { return st.wholeNumber(i).value_or(0) != 0; };
    while (st.step()) {
        const std::optional<QDate> due = recallDate(st.text(3));
        // The SQL leaves out NULL and '' only, so text of blanks gets here and is neither counted
        // nor listed; other text that is no date is counted.
        if (!due) {
            if (!st.text(3).trimmed().isEmpty())
                ++result.notDates;
            continue;
        }
        // Bounds are inclusive, an invalid one open.
        if ((filter.period.from.isValid() && *due < filter.period.from) ||
            (filter.period.to.isValid() && *due > filter.period.to))
            continue;
        const QString kind = st.text(4).trimmed();
        if (!filter.kind.isEmpty() && kind != filter.kind)
            continue;
        // Period and kind are checked first, so the counts cover only matching cards; a card both
        // archived and marked "Non contattare" counts as archived only.
        if (flag(13) || st.text(14).trimmed() == kArchived) {
            ++result.archived;
            continue;
        }
        if (flag(12)) {
            ++result.doNotContact;
            continue;
        }
        Line line;
        line.id = st.wholeNumber(0).value_or(0);
        line.surname = st.text(1).trimmed();
        line.name = st.text(2).trimmed();
        line.recall = *due;
        line.kind = kind;
        // An empty or unknown kind gets kDefaultMonths.
        line.months = months.value(kind, kDefaultMonths);
        line.address = st.text(5).trimmed();
        line.phone = st.text(6).trimmed();
        line.mobile = st.text(7).trimmed();
        line.email = st.text(8).trimmed();
        line.consents.sms.given = flag(9);
        line.consents.email.given = flag(10);
        line.consents.post.given = flag(11);
        // Maps a card ID to its line's index, valid because lines are removed and sorted only
        // after the contact pass.
        lineOf.insert(line.id, result.lines.size());
        result.lines << line;
    }

    // The newest contact of each line since its recall became current (its interval before it).
    // The texts sent are not needed here, and a letter's can be long.
    Statement contacts(db, QStringLiteral("SELECT IDPaziente, Momento, Modo, '', Esito, Utente "
                                          "FROM Contatti ORDER BY Momento, ID"));
    // Contacts come oldest first, so each one that counts overwrites the previous and the newest
    // stays; contacts of unlisted cards are passed over.
    while (contacts.step()) {
        const auto at = lineOf.constFind(contacts.wholeNumber(0).value_or(0));
        if (at == lineOf.cend())
            continue;
        Line& line = result.lines[*at];
        Contact c = contactFrom(contacts, 0);
        // With a recall on 15 March 2027 and 12 months, a contact on 15 March 2026 counts and one
        // on 14 March does not; a contact with an invalid moment never counts.
        if (c.when.isValid() && c.when.toLocalTime().date() >= line.recall.addMonths(-line.months))
            line.lastContact = std::move(c);
    }

    // The state is judged only after every contact has been attached.
    result.lines.removeIf([&](const Line& line) { return !matchesState(line, filter); });
    // Ties fall to surname and name ignoring case, then the ID, so the order is total.
    std::sort(result.lines.begin(), result.lines.end(), [](const Line& a, const Line& b) {
        if (a.recall != b.recall)
            return a.recall < b.recall;
        if (const int c = a.surname.compare(b.surname, Qt::CaseInsensitive))
            return c < 0;
        if (const int c = a.name.compare(b.name, Qt::CaseInsensitive))
            return c < 0;
        return a.id < b.id;
    });
    return result;
}

} // namespace recalls
