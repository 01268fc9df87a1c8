// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PeriodontalExams.h"

#include "store/Database.h"
#include "store/Schema.h"

#include <QStringList>

namespace periodontalexams {

using perio::SiteValues;
using perio::ToothValues;

namespace {

// The order here must match scoreValues and the field order of Scores, because all three are
// paired by position only.
const QStringList& scoreColumns() {
    static const QStringList columns{
        QStringLiteral("DentiPresenti"),   QStringLiteral("SitiEsaminati"),
        QStringLiteral("SitiSondati"),     QStringLiteral("SitiPlacca"),
        QStringLiteral("SitiSanguinanti"), QStringLiteral("Siti4e5"),
        QStringLiteral("Siti6oPiu"),       QStringLiteral("SommaProfondita"),
        QStringLiteral("SommaAttacco")};
    return columns;
}

// Same order as scoreColumns, so each value binds to its own column's "?".
QVariantList scoreValues(const perio::Scores& s) {
    return {s.teethPresent, s.sitesExamined, s.sitesProbed, s.plaqueSites,  s.bleedingSites,
            s.sites4to5,    s.sites6plus,    s.depthSum,    s.attachmentSum};
}

// Stored counts are read as they are: a value that is not a whole number counts as 0.
perio::Scores scoresFrom(const Statement& st, int first) {
    // With first equal to 2, as in listOf, this reads columns 2 to 10.
    const auto at = [&](int i) { return int(st.wholeNumber(first + i).value_or(0)); };
    // Aggregate initialisation follows the declared field order of Scores, teethPresent first.
    return {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)};
}

// Index 0 gives "Dente11".
QString toothColumn(int tooth) {
    return QStringLiteral("Dente") + perio::teeth()[tooth];
}

// All 52 columns in teeth() order, so read can map column 2 + t to tooth t.
QString toothColumnList() {
    QStringList columns;
    for (int t = 0; t < int(perio::teeth().size()); ++t)
        columns << schema::quoted(toothColumn(t));
    return columns.join(QStringLiteral(", "));
}

// Used only to show a flag in a refused edit.
QString flag(bool on) {
    return on ? QStringLiteral("sì") : QStringLiteral("no");
}

QString number(const std::optional<int>& value) {
    return value ? QString::number(*value) : QString();
}

// Merges one value: what was typed where the store still holds what was shown.
class Merge {
public:
    // Keeps references, so all three teeth must outlive it; only stored is written.
    Merge(const ToothValues& shown, const ToothValues& typed, ToothValues& stored)
        : m_shown(shown)
        , m_typed(typed)
        , m_stored(stored) {}

    // Nothing happens when the typed value equals the shown one. The typed value is taken when the
    // store still holds what was shown, or holds the typed value already; otherwise the store's
    // value stays and the edit is refused. For example, shown depth 3 and typed 4: a stored 3
    // becomes 4, while a stored 5 stays 5 and "4" is refused.
    template <class Access, class Text>
    void value(const QString& caption, Access access, Text text) {
        const auto& typed = access(m_typed);
        if (typed == access(m_shown))
            return;
        auto& stored = access(m_stored);
        if (stored == access(m_shown) || stored == typed)
            stored = typed;
        else
            refused.append({caption, text(typed)});
    }

    QList<RefusedEdit> refused;

private:
    const ToothValues& m_shown;
    const ToothValues& m_typed;
    ToothValues& m_stored;
};

// The tooth fields are checked first, then each site's, so refusals come in that fixed order.
QList<RefusedEdit> merge(int tooth, const ToothValues& shown, const ToothValues& typed,
                         ToothValues& stored) {
    Merge m(shown, typed, stored);
    const QString name = QStringLiteral("Dente ") + perio::teeth()[tooth];
    m.value(
        name + QStringLiteral(", assente"), [](auto& t) -> auto& { return t.missing; }, flag);
    m.value(
        name + QStringLiteral(", impianto"), [](auto& t) -> auto& { return t.implant; }, flag);
    m.value(
        name + QStringLiteral(", mobilità"), [](auto& t) -> auto& { return t.mobility; }, number);
    for (int f = 0; f < perio::kFurcations; ++f)
        m.value(
            name + QStringLiteral(", forcazione %1").arg(f + 1),
            [f](auto& t) -> auto& { return t.furcation[f]; }, number);
    m.value(
        name + QStringLiteral(", nota"), [](auto& t) -> auto& { return t.note; },
        [](const QString& note) { return note; });
    for (int s = 0; s < perio::kSites; ++s) {
        const QString site = name + QStringLiteral(", ") + perio::siteName(tooth, s);
        // The inner lambdas capture at by reference, which holds because every call happens within
        // this iteration.
        const auto at = [s](auto& t) -> auto& {
            return t.sites[s];
        };
        m.value(
            site + QStringLiteral(", profondità"), [&](auto& t) -> auto& { return at(t).depth; },
            number);
        m.value(
            site + QStringLiteral(", margine"), [&](auto& t) -> auto& { return at(t).margin; },
            number);
        m.value(
            site + QStringLiteral(", sanguinamento"),
            [&](auto& t) -> auto& { return at(t).bleeding; }, flag);
        m.value(
            site + QStringLiteral(", placca"), [&](auto& t) -> auto& { return at(t).plaque; },
            flag);
        m.value(
            site + QStringLiteral(", suppurazione"),
            [&](auto& t) -> auto& { return at(t).suppuration; }, flag);
    }
    return m.refused;
}

// An empty tooth is written as NULL, which read then leaves at its defaults.
QVariant stored(const ToothValues& tooth) {
    const QString text = perio::encode(tooth);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Rereads the whole exam inside the caller's transaction, so the scores include the tooth just
// written. The parameters are the nine counts, then the ID.
void writeScores(Database& db, qint64 examId) {
    const perio::Exam exam = read(db, examId);
    QStringList sets;
    for (const QString& column : scoreColumns())
        sets << schema::quoted(column) + QStringLiteral(" = ?");
    QVariantList params = scoreValues(perio::score(exam));
    params << examId;
    db.exec(QStringLiteral("UPDATE EsamiParodontali SET %1 WHERE ID = ?")
                .arg(sets.join(QStringLiteral(", "))),
            params);
}

} // namespace

// Sorted by date, then by ID. A date that is not ISO text yields an invalid QDate.
QList<ExamDate> listOf(Database& db, qint64 patientId) {
    QStringList columns;
    for (const QString& column : scoreColumns())
        columns << schema::quoted(column);
    Statement st(db, QStringLiteral("SELECT ID, Data, %1 FROM EsamiParodontali "
                                    "WHERE IDPaziente = ? ORDER BY Data, ID")
                         .arg(columns.join(QStringLiteral(", "))));
    st.bind({patientId});
    QList<ExamDate> exams;
    while (st.step())
        exams.append({st.int64(0), QDate::fromString(st.text(1), Qt::ISODate), scoresFrom(st, 2)});
    return exams;
}

// Columns are the patient ID, the date, then the 52 teeth. A NULL tooth column keeps the default,
// empty tooth.
perio::Exam read(Database& db, qint64 examId) {
    Statement st(db, QStringLiteral("SELECT IDPaziente, Data, %1 FROM EsamiParodontali "
                                    "WHERE ID = ?")
                         .arg(toothColumnList()));
    st.bind({examId});
    if (!st.step())
        throw StoreError(StoreErrorCode::RowMissing, QStringLiteral("EsamiParodontali"));
    perio::Exam exam;
    exam.id = examId;
    exam.patientId = st.wholeNumber(0).value_or(0);
    exam.date = QDate::fromString(st.text(1), Qt::ISODate);
    for (int t = 0; t < int(exam.teeth.size()); ++t)
        if (!st.isNull(2 + t))
            exam.teeth[t] = perio::decode(st.text(2 + t));
    return exam;
}

// Missing teeth are marked only on a newly inserted exam. An existing exam for the same date is
// returned unchanged.
qint64 start(Database& db, qint64 patientId, const QDate& date, const QList<int>& missingTeeth) {
    const TableDef& table = *schema::table(QStringLiteral("EsamiParodontali"));
    Transaction tx(db);
    const QString isoDate = date.toString(Qt::ISODate);
    const auto existing = [&] {
        return db.scalar(QStringLiteral("SELECT ID FROM EsamiParodontali "
                                        "WHERE IDPaziente = ? AND Data = ?"),
                         {patientId, isoDate});
    };
    if (const QVariant id = existing(); id.isValid())
        return id.toLongLong();
    // The insert adds nothing when a row for this patient and date already exists, so changes()
    // tells whether this call created the exam.
    const qint64 id = db.reserveId(table);
    db.exec(QStringLiteral("INSERT INTO EsamiParodontali (ID, IDPaziente, Data) VALUES (?, ?, ?) "
                           "ON CONFLICT (IDPaziente, Data) DO NOTHING"),
            {id, patientId, isoDate});
    if (db.changes() == 0) // another workstation started it meanwhile
        return existing().toLongLong();
    // Indexes outside teeth() are skipped.
    for (int tooth : missingTeeth) {
        if (tooth < 0 || tooth >= int(perio::teeth().size()))
            continue;
        ToothValues missing;
        missing.missing = true;
        db.exec(QStringLiteral("UPDATE EsamiParodontali SET %1 = ? WHERE ID = ?")
                    .arg(schema::quoted(toothColumn(tooth))),
                {stored(missing), id});
    }
    // The new exam's scores already leave out the teeth marked missing.
    writeScores(db, id);
    tx.commit();
    return id;
}

Written writeTooth(Database& db, qint64 examId, int tooth, const ToothValues& shown,
                   const ToothValues& typed) {
    const QString column = schema::quoted(toothColumn(tooth));
    Transaction tx(db);
    Written written;
    // On a server another workstation may write the tooth between the read and the write: the
    // write is made only on what was read, as it was read (whatever a damaged file holds there),
    // and read again otherwise; a tooth that keeps changing under it is given up.
    for (int attempt = 0;; ++attempt) {
        // Each attempt rereads the raw column and merges from scratch, so refusals reflect the
        // latest stored value.
        QVariant before;
        {
            Statement st(
                db, QStringLiteral("SELECT ID, %1 FROM EsamiParodontali WHERE ID = ?").arg(column));
            st.bind({examId});
            if (!st.step())
                throw StoreError(StoreErrorCode::RowMissing, QStringLiteral("EsamiParodontali"));
            before = st.value(1);
        }
        // A NULL column counts as an empty tooth.
        written.stored = before.isValid() ? perio::decode(before.toString()) : ToothValues{};
        written.refused = merge(tooth, shown, typed, written.stored);
        QVariantList params{stored(written.stored), examId};
        // The update applies only while the column still holds before, as built by
        // schema::holdsAsRead. No changed row means another write came in between.
        db.exec(QStringLiteral("UPDATE EsamiParodontali SET %1 = ? WHERE ID = ? AND ").arg(column) +
                    schema::holdsAsRead(toothColumn(tooth), before, params),
                params);
        if (db.changes() > 0)
            break;
        // Five attempts (0 to 4), after which the tooth is given up with ChangedElsewhere.
        if (attempt == 4)
            throw StoreError(StoreErrorCode::ChangedElsewhere,
                             QStringLiteral("Dente ") + perio::teeth()[tooth]);
    }
    // The scores are written in the same transaction as the tooth, so they never disagree once
    // committed.
    writeScores(db, examId);
    tx.commit();
    return written;
}

// Deleting an ID that no longer exists simply matches no row.
void remove(Database& db, qint64 examId) {
    db.exec(QStringLiteral("DELETE FROM EsamiParodontali WHERE ID = ?"), {examId});
}

void removeOf(Database& db, qint64 patientId) {
    db.exec(QStringLiteral("DELETE FROM EsamiParodontali WHERE IDPaziente = ?"), {patientId});
}

} // namespace periodontalexams
