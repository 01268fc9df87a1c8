// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/AccountantExport.h"

#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "common/QuotedLineFile.h"
#include "practice/Ledger.h"
#include "store/Database.h"

namespace accountantexport {

namespace {

using csv::Cell;
using Rows = QList<QList<Cell>>;

// Builds a header row, each name turned from UTF-8 into a cell carrying the same true flag that
// dates, amounts and fixed captions get, while text() gives false.
QList<Cell> header(std::initializer_list<const char*> names) {
    QList<Cell> cells;
    for (const char* name : names)
        cells << Cell{QString::fromUtf8(name), true};
    return cells;
}

// The cell for free text read from the store (names, codes, descriptions, unreadable amounts), the
// only place that sets the flag to false.
Cell text(const QString& value) {
    return Cell{value, false};
}

// An amount with a decimal comma and no grouping, two decimals unless it has four.
QString decimalComma(std::int64_t units) {
    // Builds the magnitude as unsigned so that even the most negative int64 has one (negating it
    // as a signed value would overflow), then writes sign, whole part, a comma and the fraction;
    // with a scale of 10000, units 123400 give fraction 3400, which ends in 00, so "12,34", while
    // 123450 keeps four digits: "12,3450", and -5 gives "-0,0005".
    const bool negative = units < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    const quint64 fraction = magnitude % Amount::kScale;
    QString out = (negative ? QStringLiteral("-") : QString()) +
                  QString::number(magnitude / Amount::kScale) + QLatin1Char(',');
    out += fraction % 100 == 0 ? QStringLiteral("%1").arg(fraction / 100, 2, 10, QLatin1Char('0'))
                               : QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
    return out;
}

// A stored amount: its number, NULL as empty, anything unreadable as the text it holds.
Cell amountCell(const QVariant& stored) {
    // A readable amount becomes a flagged number cell; otherwise the cell is free text, so a
    // damaged value stays visible in the sheet instead of turning into a zero.
    if (const std::optional<Amount> amount = fmt::storedAmount(stored))
        return Cell{decimalComma(amount->units), true};
    return text(fmt::storedAmountText(stored));
}

// A sum that yields no amount is written as the caption "Fuori limite" in place of a number.
Cell sumCell(const AmountSum& sum) {
    if (const std::optional<Amount> amount = sum.amount())
        return Cell{decimalComma(amount->units), true};
    return Cell{QStringLiteral("Fuori limite"), true};
}

// A stored date (yyyy-mm-dd) as dd/mm/yyyy; anything else as stored.
Cell dateCell(const QVariant& stored) {
    // left(10) keeps only the date part of a value stored with a time after it, so
    // "yyyy-mm-ddThh:mm" still parses; an empty or malformed value fails isValid and is passed on
    // as text.
    const QDate date = QDate::fromString(stored.toString().left(10), Qt::ISODate);
    return date.isValid() ? Cell{fmt::dateText(date), true} : text(stored.toString());
}

// The period is inclusive at both ends and compared as ISO text, so it relies on DataFattura being
// stored in that form; the LEFT JOIN keeps invoices whose patient row is gone, their name and
// fiscal code coming out empty.
Rows invoices(Database& db, const QDate& from, const QDate& to) {
    Rows rows{header({"Numero", "Data", "Paziente", "Codice fiscale", "Onorario", "Bollo", "Totale",
                      "Pagamento tracciabile"})};
    Statement select(
        db, QStringLiteral("SELECT f.Numero, f.DataFattura, p.cognome, p.Nome, p.CodFiscalePaz, "
                           "f.Onorario, f.Bollo, f.Totale, f.Tracciabile FROM FattureEmesse f "
                           "LEFT JOIN Pazienti p ON p.ID = f.IDPaziente WHERE f.DataFattura "
                           ">= ? AND f.DataFattura <= ? ORDER BY f.DataFattura, f.Numero, f.ID"));
    select.bind({from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    while (select.step()) {
        // Three answers, not two: NULL means the flag was never recorded, any nonzero value is
        // yes, zero is no.
        const QString traceable = select.isNull(8)  ? QStringLiteral("non noto")
                                  : select.int64(8) ? QStringLiteral("sì")
                                                    : QStringLiteral("no");
        // Surname and name are joined then trimmed, so a missing patient gives an empty cell
        // rather than a lone space; the invoice number is kept as stored text in a flagged cell.
        rows << QList<Cell>{Cell{select.text(0), true},
                            dateCell(select.value(1)),
                            text((select.text(2) + QLatin1Char(' ') + select.text(3)).trimmed()),
                            text(select.text(4)),
                            amountCell(select.value(5)),
                            amountCell(select.value(6)),
                            amountCell(select.value(7)),
                            Cell{traceable, true}};
    }
    return rows;
}

// The period's ledger rows: the patients' (`patients`) or the cash movements (no patient).
Rows ledgerRows(Database& db, const QDate& from, const QDate& to, bool patients) {
    // The same query serves both tables; only the header and the columns taken from each row
    // differ.
    Rows rows{patients
                  ? header({"Data", "Paziente", "Descrizione", "Dovuto", "Pagato", "Fatturato"})
                  : header({"Data", "Riferimento", "Pagamento per contanti",
                            "Pagamento tramite banca", "Versamento", "Prelievo"})};
    // The select list order fixes the indices read below: 0 to 6 for the patients' table, 7 to 11
    // for the cash table, 12 the patient code that decides which table a row belongs to.
    Statement select(
        db, ledger::periodSelect(QStringLiteral("Fatti.Data, Fatti.Cognome, Fatti.Nome, "
                                                "Fatti.\"Prestazione eseguita\", Fatti.Dovuto, "
                                                "Fatti.Pagato, Fatti.Fatturato, Fatti.Riferimento, "
                                                "Fatti.PagamentiCtn, Fatti.PagamentiBanca, "
                                                "Fatti.versamentoCC, Fatti.Prelievi, "
                                                "Fatti.CodicePaziente"),
                                 QStringLiteral("Fatti.Data, Fatti.ID")));
    // Bound as day numbers, not ISO text as the invoice query is, since the ledger query is built
    // by ledger::periodSelect.
    select.bind({fmt::dayNumber(from), fmt::dayNumber(to)});
    while (select.step()) {
        // A row is skipped when "code is empty" matches the wanted table: for patients, a row with
        // a blank code is skipped; for cash, a row with any code is skipped, so each row lands in
        // exactly one of the two tables.
        if (select.text(12).trimmed().isEmpty() == patients)
            continue;
        if (patients)
            rows << QList<Cell>{
                dateCell(select.value(0)),
                text((select.text(1) + QLatin1Char(' ') + select.text(2)).trimmed()),
                text(select.text(3)),
                amountCell(select.value(4)),
                amountCell(select.value(5)),
                amountCell(select.value(6))};
        else
            rows << QList<Cell>{dateCell(select.value(0)),    text(select.text(7)),
                                amountCell(select.value(8)),  amountCell(select.value(9)),
                                amountCell(select.value(10)), amountCell(select.value(11))};
    }
    return rows;
}

// A two-column table: the period, the number of ledger rows, then each figure from
// ledger::periodTotals in the order of the array below, and a last row only when some amounts
// could not be read.
Rows totals(Database& db, const QDate& from, const QDate& to) {
    const ledger::PeriodTotals t =
        ledger::periodTotals(db, fmt::dayNumber(from), fmt::dayNumber(to));
    Rows rows{header({"Voce", "Importo"})};
    rows << QList<Cell>{
        Cell{QStringLiteral("Periodo"), true},
        Cell{fmt::dateText(from) + QStringLiteral(" - ") + fmt::dateText(to), true}};
    rows << QList<Cell>{Cell{QStringLiteral("Righe"), true}, Cell{QString::number(t.rows), true}};
    // Captions paired with their sums keep the rows in this order; the last three are computed by
    // PeriodTotals from the others.
    const std::pair<const char*, AmountSum> figures[] = {{"Maturato", t.charged},
                                                         {"Incassato", t.paid},
                                                         {"Fatturato", t.invoiced},
                                                         {"Pagamenti per banca", t.bankPayments},
                                                         {"Pagamenti contante", t.cashPayments},
                                                         {"Versamenti", t.deposits},
                                                         {"Prelievi", t.withdrawals},
                                                         {"Da fatturare", t.toInvoice()},
                                                         {"Da incassare", t.toCollect()},
                                                         {"Liquidità di cassa", t.cashOnHand()}};
    for (const auto& [caption, sum] : figures)
        rows << QList<Cell>{Cell{QString::fromUtf8(caption), true}, sumCell(sum)};
    // Lists the columns whose unreadable amounts were left out of the totals, so the reader knows
    // the figures are partial.
    if (!t.unreadableColumns.isEmpty())
        rows << QList<Cell>{Cell{QStringLiteral("Importi non leggibili, esclusi"), true},
                            text(t.unreadableColumns.join(QStringLiteral(", ")))};
    return rows;
}

// Every patient, ordered by ID, ignoring the period; the columns follow the header one to one.
Rows cards(Database& db) {
    Rows rows{header({"ID", "Cognome", "Nome", "Codice fiscale", "Data di nascita", "Telefono",
                      "Cellulare", "Email", "Indirizzo", "Note", "Stato"})};
    Statement select(db, QStringLiteral("SELECT ID, cognome, Nome, CodFiscalePaz, "
                                        "\"Data di nascita\", PHone, CELLULARE, Email, "
                                        "Indirizzo, ContenzBite, motiv FROM Pazienti ORDER BY ID"));
    select.bind({});
    while (select.step()) {
        QList<Cell> row{Cell{select.text(0), true}};
        // Column 4 is the date of birth: reformatted when present, otherwise its text is copied as
        // it is like every other column.
        for (int c = 1; c < 11; ++c)
            row << (c == 4 && !select.isNull(4) ? dateCell(select.value(4)) : text(select.text(c)));
        rows << row;
    }
    return rows;
}

} // namespace

// The order the kinds are offered in, and the order kindNamed searches.
QList<Kind> kinds() {
    return {Kind::Invoices, Kind::Ledger, Kind::Cash, Kind::Totals, Kind::Cards};
}

QString nameOf(Kind kind) {
    switch (kind) {
    case Kind::Invoices:
        return QStringLiteral("fatture");
    case Kind::Ledger:
        return QStringLiteral("diario");
    case Kind::Cash:
        return QStringLiteral("cassa");
    case Kind::Totals:
        return QStringLiteral("totali");
    case Kind::Cards:
        return QStringLiteral("schede");
    }
    // Reached only for a value outside the enumerators; it gives an empty name that kindNamed
    // never matches.
    return {};
}

// Trims and lowercases the input before comparing, so " Fatture " finds Invoices; a name matching
// no kind gives nullopt.
std::optional<Kind> kindNamed(const QString& name) {
    for (const Kind kind : kinds())
        if (nameOf(kind) == name.trimmed().toLower())
            return kind;
    return std::nullopt;
}

QString captionOf(Kind kind) {
    switch (kind) {
    case Kind::Invoices:
        return QStringLiteral("Registro delle fatture emesse");
    case Kind::Ledger:
        return QStringLiteral("Righe del diario dei pazienti");
    case Kind::Cash:
        return QStringLiteral("Movimenti di cassa");
    case Kind::Totals:
        return QStringLiteral("Totali del periodo");
    case Kind::Cards:
        return QStringLiteral("Schede dei pazienti (tutte)");
    }
    return {};
}

// Ledger and Cash share ledgerRows, differing only in the patient flag; Cards ignores both dates.
QList<QList<csv::Cell>> rows(Database& db, Kind kind, const QDate& from, const QDate& to) {
    switch (kind) {
    case Kind::Invoices:
        return invoices(db, from, to);
    case Kind::Ledger:
        return ledgerRows(db, from, to, true);
    case Kind::Cash:
        return ledgerRows(db, from, to, false);
    case Kind::Totals:
        return totals(db, from, to);
    case Kind::Cards:
        return cards(db);
    }
    return {};
}

// Expects the rows that rows() gives for Invoices: the header first, then one row per invoice with
// the patient's name in column 2.
void printRegister(PrintSurface& surface, const QList<QList<csv::Cell>>& register_,
                   const QDate& from, const QDate& to) {
    // Where each cell starts, in characters of the fixed-width font; the patient's name is cut
    // to the room it has.
    constexpr int kColumns[] = {1, 8, 20, 48, 66, 77, 86, 97};
    // A name longer than 26 characters is cut to 25 and given an ellipsis, so it still ends before
    // the next column starts at 48.
    constexpr int kNameRoom = 26;
    surface.setFont(QStringLiteral("Courier New"), 11, false, Qt::black, true);
    surface.printLine(QStringLiteral("Registro delle fatture emesse dal %1 al %2")
                          .arg(fmt::dateText(from), fmt::dateText(to)));
    surface.blankLine();
    surface.setFont(QStringLiteral("Courier New"), 8);
    for (qsizetype r = 0; r < register_.size(); ++r) {
        QList<PrintSurface::Item> items;
        // Cells beyond the eight column positions are dropped, as are positions a short row lacks.
        for (qsizetype c = 0; c < register_[r].size() && c < qsizetype(std::size(kColumns)); ++c) {
            QString cell = register_[r][c].text;
            if (c == 2 && cell.size() > kNameRoom)
                cell = cell.left(kNameRoom - 1) + QChar(0x2026);
            items << PrintSurface::tab(kColumns[c]) << PrintSurface::Item{cell};
        }
        surface.printLine(items);
        // Row 0 is the header; a blank line separates it from the invoices.
        if (r == 0)
            surface.blankLine();
    }
    surface.blankLine();
    // The count leaves out the header row.
    surface.printLine(QStringLiteral("Fatture: %1").arg(register_.size() - 1));
}

// Builds the table, turns it into the Italian spreadsheet bytes and writes them; on a failed write
// it returns nothing, with the reason coming from quotedfile::writeBytes through `error`,
// otherwise the rows below the header.
std::optional<int> write(Database& db, Kind kind, const QDate& from, const QDate& to,
                         const QString& path, QString* error) {
    const QList<QList<csv::Cell>> table = rows(db, kind, from, to);
    if (!quotedfile::writeBytes(path, csv::italianSheet(table), error))
        return std::nullopt;
    return int(table.size()) - 1;
}

} // namespace accountantexport
