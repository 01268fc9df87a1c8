// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/InvoiceRegister.h"

#include "common/ItalianFormats.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QRegularExpression>

namespace invoiceregister {

namespace {

const QString kIssuedPrefix = QStringLiteral("Emessa fattura - num.: ");

// Amounts are stored as their integer units.
QVariant amountValue(Amount a) {
    return QVariant::fromValue<qint64>(a.units);
}

// A null or non-numeric stored value gives a default Amount instead of failing the read.
Amount readStoredAmount(const Statement& st, int column) {
    const QVariant v = st.value(column);
    bool ok = false;
    const qint64 units = v.toLongLong(&ok);
    return ok ? Amount{units} : Amount{};
}

} // namespace

void add(Database& db, const IssuedInvoice& invoice) {
    // traceable and ledgerRow are written as NULL when empty, and issuedBetween reads these back
    // as empty optionals.
    const qint64 id = db.reserveId(*schema::table(QStringLiteral("FattureEmesse")));
    db.exec(QStringLiteral(
                "INSERT INTO FattureEmesse (ID, Numero, DataFattura, IDPaziente, Onorario, Bollo, "
                "Totale, Tracciabile, RigaFatti) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, invoice.number, invoice.date.toString(Qt::ISODate), invoice.patientId,
             amountValue(invoice.fee), amountValue(invoice.stampDuty), amountValue(invoice.total),
             invoice.traceable ? QVariant(qint64(*invoice.traceable ? 1 : 0)) : QVariant(),
             invoice.ledgerRow ? QVariant(*invoice.ledgerRow) : QVariant()});
}

QList<IssuedInvoice> issuedBetween(Database& db, const QDate& from, const QDate& to) {
    // Dates are stored as ISO text, so string comparison selects and orders them as dates. Ties
    // fall back to the number, then to the ID.
    Statement st(
        db, QStringLiteral(
                "SELECT Numero, DataFattura, IDPaziente, Onorario, Bollo, Totale, "
                "Tracciabile, RigaFatti FROM FattureEmesse "
                "WHERE DataFattura >= ? AND DataFattura <= ? ORDER BY DataFattura, Numero, ID"));
    st.bind({from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    QList<IssuedInvoice> out;
    while (st.step()) {
        IssuedInvoice inv;
        inv.date = QDate::fromString(st.text(1), Qt::ISODate);
        // A row whose date does not parse is skipped rather than failing the whole list.
        if (!inv.date.isValid())
            continue;
        inv.number = st.value(0).toLongLong();
        inv.patientId = st.value(2).toLongLong();
        inv.fee = readStoredAmount(st, 3);
        inv.stampDuty = readStoredAmount(st, 4);
        inv.total = readStoredAmount(st, 5);
        if (!st.isNull(6))
            inv.traceable = st.value(6).toLongLong() != 0;
        if (!st.isNull(7))
            inv.ledgerRow = st.value(7).toLongLong();
        out.append(inv);
    }
    return out;
}

IssuedLine readIssuedLine(const QString& description) {
    // The pattern is anchored at the start, and the number has 1 to 15 digits, so it always fits a
    // qint64. "Emessa fattura - num.: 42 importo: € 12.50" gives number 42 and a total parsed from
    // "12.50". Without the importo part only the number is set, and text that starts otherwise
    // gives an empty line.
    static const QRegularExpression pattern(QStringLiteral(
        "^Emessa fattura - num\\.: *(\\d{1,15})(?: importo: *€? *(-?\\d+(?:\\.\\d{1,4})?))?"));
    IssuedLine line;
    const QRegularExpressionMatch m = pattern.match(description);
    if (!m.hasMatch())
        return line;
    line.number = m.captured(1).toLongLong();
    if (m.hasCaptured(2))
        line.total = fmt::parseAmount(m.captured(2));
    return line;
}

QList<UnrecoveredRow> unrecoveredBetween(Database& db, const QDate& from, const QDate& to) {
    // The subquery drops NULLs because NOT IN against a list containing a NULL matches no row at
    // all.
    Statement st(db, QStringLiteral(
                         "SELECT ID, Data, Cognome, Nome, \"Prestazione eseguita\" FROM Fatti "
                         "WHERE \"Prestazione eseguita\" LIKE 'Emessa fattura%' AND Data >= ? AND "
                         "Data <= ? AND ID NOT IN (SELECT RigaFatti FROM FattureEmesse WHERE "
                         "RigaFatti IS NOT NULL) ORDER BY Data, ID"));
    st.bind({from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    QList<UnrecoveredRow> out;
    while (st.step())
        out.append({st.int64(0), QDate::fromString(st.text(1), Qt::ISODate),
                    (st.text(2) + u' ' + st.text(3)).trimmed(), st.text(4)});
    return out;
}

int recoverFromLedger(Database& db) {
    QList<IssuedInvoice> found;
    {
        Statement st(db, QStringLiteral(
                             "SELECT ID, Data, CodicePaziente, Fatturato, \"Prestazione eseguita\" "
                             "FROM Fatti WHERE \"Prestazione eseguita\" LIKE 'Emessa fattura%' "
                             "ORDER BY ID"));
        st.bind({});
        while (st.step()) {
            const IssuedLine line = readIssuedLine(st.text(4));
            const QDate date = QDate::fromString(st.text(1), Qt::ISODate);
            bool patientOk = false;
            // CodicePaziente holds text: it is trimmed and must parse as a number, or else the row
            // is left for unrecoveredBetween to list.
            const qint64 patient = st.text(2).trimmed().toLongLong(&patientOk);
            if (!line.number || !date.isValid() || !patientOk)
                continue;
            IssuedInvoice inv;
            inv.number = *line.number;
            inv.date = date;
            inv.patientId = patient;
            inv.fee = readStoredAmount(st, 3);
            // The total comes from the description, or else equals the fee, and the stamp duty is
            // the difference. For example, fee 100.00 and total 102.00 give 2.00; no importo part
            // gives 0. Traceable stays unknown.
            inv.total = line.total.value_or(inv.fee);
            inv.stampDuty = inv.total - inv.fee;
            inv.ledgerRow = st.int64(0);
            found.append(inv);
        }
    }
    for (const IssuedInvoice& inv : found)
        add(db, inv);
    // The number of register rows inserted, one for each ledger row that could be read.
    return int(found.size());
}

} // namespace invoiceregister
