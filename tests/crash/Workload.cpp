// SPDX-License-Identifier: GPL-3.0-or-later

#include "Workload.h"

#include "Journal.h"
#include "StoreState.h"
#include "common/ItalianFormats.h"
#include "practice/Erasure.h"
#include "store/Database.h"
#include "store/Recordset.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// What is written to daf: the first three leave a card regular for the clean-up, the others make
// it irregular.
const QStringList kRegularDaf = {"", "€ 0,00", "€ 0.00"};
const QStringList kIrregularDaf = {"€ 12,50", "€ 1.234,00", "-€ 5,00"};
// Runs random transactions against the database through two recordsets and keeps its own expected
// state. Each transaction is journaled before it commits and marked committed after, so a killed
// run can be checked against the journal.
class Workload {
public:
    // The expected state is read from the database as it stands, so a run started on an existing
    // database carries on from its contents.
    Workload(const QString& path, const QString& journalPath, quint64 seed)
        : m_db(Database::open(path))
        , m_journal(journalPath)
        , m_random(seed)
        , m_state(StoreState::read(path)) {
        for (Recordset* source : {&m_cards, &m_ledger})
            source->setDatabaseName(path);
        m_cards.setRecordSource(QStringLiteral("Pazienti"));
        m_ledger.setRecordSource(QStringLiteral("Fatti"));
        m_cards.refresh();
        m_ledger.refresh();
    }

    // The order matters: changes are journaled, then committed, then marked committed, so a
    // committed line never appears for a transaction that is missing from the database. The dice
    // give 30% new card, 25% edit, 15% added rows, 12% deleted row, 11% deleted card, 6% clean-up
    // and 1% erase. With no cards a new card is always made, because the other kinds pick from
    // existing cards.
    void run(qint64 tx) {
        m_tx = tx;
        QJsonArray changes;
        Transaction transaction(*m_db);
        const int dice = int(m_random.bounded(100));
        const char* kind = nullptr;
        if (m_state.cards.isEmpty() || dice < 30)
            kind = newCard(changes);
        else if (dice < 55)
            kind = editCard(changes);
        else if (dice < 70)
            kind = addRows(changes);
        else if (dice < 82)
            kind = deleteRow(changes);
        else if (dice < 93)
            kind = deleteCard(changes);
        else if (dice < 99)
            kind = removeIrregular(changes);
        else
            kind = eraseAll(changes);
        m_journal.changing(tx, QLatin1String(kind), changes);
        transaction.commit();
        m_journal.committed(tx);
        // Expectations change only after the commit has returned.
        m_state.apply(changes);
    }

private:
    // The alphabet includes accented vowels and a space, so stored text exercises non-ASCII
    // characters and blanks.
    QString word(int length) {
        static const QString letters = QStringLiteral("abcdefghilmnoprstuvzàèéìòù ");
        QString text;
        for (int i = 0; i < length; ++i)
            text += letters[int(m_random.bounded(int(letters.size())))];
        return text;
    }
    // Marks a card or row with the transaction that last wrote it, for example "T42".
    QString tag() const { return QStringLiteral("T%1").arg(m_tx); }
    // bounded(36000) yields 0 to 35999, so dates run from 1 January 1930 to 35999 days later.
    QString date() { return fmt::dateText(QDate(1930, 1, 1).addDays(m_random.bounded(36000))); }
    // The result is always a multiple of 100 units below 500,000,000 units, so the stored figures
    // never carry more than two decimals.
    QString amount() { return fmt::amountText(Amount{qint64(m_random.bounded(5000000)) * 100}); }
    QString daf() {
        // One draw in four takes an irregular value, and either list then gives each of its
        // entries an equal chance.
        const QStringList& choices = m_random.bounded(4) == 0 ? kIrregularDaf : kRegularDaf;
        return choices[int(m_random.bounded(int(choices.size())))];
    }
    // Expects at least one card; run guarantees this before calling any action that uses it.
    qint64 anyCard() {
        const QList<qint64> ids = m_state.cards.keys();
        return ids[int(m_random.bounded(int(ids.size())))];
    }
    // Puts the sources on a card or a row the writer knows of; the store must still hold it.
    void standOnCard(qint64 id) {
        if (!m_cards.seek(Recordset::Index::PrimaryKey, id))
            throw StoreError(StoreErrorCode::RowMissing, QStringLiteral("card %1").arg(id));
    }
    void standOnRow(qint64 id) {
        if (!m_ledger.moveToId(id))
            throw StoreError(StoreErrorCode::RowMissing, QStringLiteral("ledger row %1").arg(id));
    }

    // Writes the values into the current (or new) row of the source and stores it.
    static QJsonObject store(Recordset& source, const char* kind, const QStringList& columns,
                             const QStringList& values) {
        for (int c = 0; c < columns.size(); ++c)
            source.setValue(columns[c], values[c]);
        const qint64 id = source.id();
        source.update();
        return QJsonObject{{kind, id}, {"v", QJsonArray::fromStringList(values)}};
    }
    QJsonObject storeCard(const QStringList& values) {
        return store(m_cards, "card", StoreState::kCardColumns, values);
    }
    QJsonObject storeRow(const QStringList& values) {
        return store(m_ledger, "row", StoreState::kRowColumns, values);
    }
    QStringList newRowValues(qint64 card, int index, int count) {
        // Values follow kRowColumns: the card's ID as patient code, then date, description and two
        // amounts.
        return {
            QString::number(card), date(),
            QStringLiteral("%1 riga %2 di %3 %4").arg(tag()).arg(index).arg(count).arg(word(20)),
            amount(), amount()};
    }

    // A card and its first ledger rows, all in one transaction.
    const char* newCard(QJsonArray& changes) {
        // The new card's ID is kept so its rows can carry it as their patient code.
        const qint64 id = m_cards.addNew();
        changes << storeCard(
            {tag(), word(12), word(40), date(), daf(), word(int(m_random.bounded(6000)))});
        // Between 0 and 6 rows.
        const int count = int(m_random.bounded(7));
        for (int i = 1; i <= count; ++i) {
            m_ledger.addNew();
            changes << storeRow(newRowValues(id, i, count));
        }
        return "new card";
    }

    // New values on a card and on every one of its rows.
    const char* editCard(QJsonArray& changes) {
        const qint64 id = anyCard();
        QStringList card = m_state.cards[id];
        // The source must stand on the card before store writes to it. The card's values start
        // from the expected state and only tag, address, daf and notes change.
        standOnCard(id);
        card[0] = tag();
        card[2] = word(40);
        card[4] = daf();
        card[5] = word(int(m_random.bounded(6000)));
        changes << storeCard(card);
        // Every row of the card is rewritten in the same transaction, each seeked before its
        // values are stored.
        for (qint64 row : m_state.rowsOf(id)) {
            QStringList values = m_state.rows[row];
            standOnRow(row);
            values[2] = QStringLiteral("%1 modificata %2").arg(tag(), word(20));
            values[3] = amount();
            changes << storeRow(values);
        }
        return "card and rows edited";
    }

    // Rows added to a card, and the card's figure changed with them.
    const char* addRows(QJsonArray& changes) {
        const qint64 id = anyCard();
        const int count = 1 + int(m_random.bounded(4));
        for (int i = 1; i <= count; ++i) {
            m_ledger.addNew();
            changes << storeRow(newRowValues(id, i, count));
        }
        QStringList card = m_state.cards[id];
        standOnCard(id);
        card[0] = tag();
        card[4] = daf();
        changes << storeCard(card);
        return "rows added";
    }

    // When the chosen card has no rows, one or more rows are added instead and the journal records
    // "rows added".
    const char* deleteRow(QJsonArray& changes) {
        const qint64 id = anyCard();
        const QList<qint64> rows = m_state.rowsOf(id);
        if (rows.isEmpty())
            return addRows(changes);
        const qint64 row = rows[int(m_random.bounded(int(rows.size())))];
        standOnRow(row);
        m_ledger.deleteCurrent();
        changes << QJsonObject{{"dropRow", row}};
        QStringList card = m_state.cards[id];
        standOnCard(id);
        card[0] = tag();
        changes << storeCard(card);
        return "row deleted";
    }

    // The card with all of its ledger rows.
    const char* deleteCard(QJsonArray& changes) {
        const qint64 id = anyCard();
        // The rows are deleted before their card, yet one dropCard change is journaled because
        // apply removes the card's rows with it.
        for (qint64 row : m_state.rowsOf(id)) {
            standOnRow(row);
            m_ledger.deleteCurrent();
        }
        standOnCard(id);
        m_cards.deleteCurrent();
        changes << QJsonObject{{"dropCard", id}};
        return "card deleted";
    }

    // Predicts the clean-up: every card whose daf text is not a regular one should go. A different
    // count throws StoreError and ends the run.
    const char* removeIrregular(QJsonArray& changes) {
        int expected = 0;
        for (auto it = m_state.cards.cbegin(); it != m_state.cards.cend(); ++it) {
            if (kRegularDaf.contains(it.value()[4]))
                continue;
            changes << QJsonObject{{"dropCard", it.key()}};
            ++expected;
        }
        const int removed = erasure::removeIrregularCards(*m_db);
        if (removed != expected)
            throw StoreError(StoreErrorCode::Sql, QStringLiteral("the clean-up removed %1 cards, "
                                                                 "%2 were irregular")
                                                      .arg(removed)
                                                      .arg(expected));
        // The clean-up worked on the database directly, so both recordsets are reloaded before
        // later seeks.
        m_cards.refresh();
        m_ledger.refresh();
        return "irregular cards removed";
    }

    const char* eraseAll(QJsonArray& changes) {
        // The recordsets are reloaded after erasing so their contents match the now empty tables.
        erasure::eraseAll(*m_db);
        changes << QJsonObject{{"eraseAll", true}};
        m_cards.refresh();
        m_ledger.refresh();
        return "everything erased";
    }

    std::shared_ptr<Database> m_db;
    JournalWriter m_journal;
    QRandomGenerator64 m_random;
    StoreState m_state;
    Recordset m_cards;
    Recordset m_ledger;
    qint64 m_tx = 0;
};

} // namespace

// Runs transactions forever, numbered from firstTx. The loop ends only when a StoreError reaches
// here or the process is killed, and a StoreError is reported on stderr before returning 3.
int runWorkload(const QString& databasePath, const QString& journalPath, quint64 seed,
                qint64 firstTx) {
    try {
        Workload workload(databasePath, journalPath, seed);
        for (qint64 tx = firstTx;; ++tx)
            workload.run(tx);
    } catch (const StoreError& error) {
        std::fprintf(stderr, "writer: %s (%s)\n", error.what(), qPrintable(error.detail()));
    }
    return 3;
}
