// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientImport.h"

#include "common/ItalianFormats.h"
#include "common/TaxCode.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace patientimport {

namespace {

// kCurrentCard is stored in the spee column of each imported card; kBalanceRow is the description
// of the ledger row that carries an imported balance.
const QString kCurrentCard = QStringLiteral("(Scheda Corrente)");
const QString kBalanceRow = QStringLiteral("Saldo dal programma precedente");

// A heading as compared: lower case, accents and everything but letters and digits dropped, so
// "Città", "CITTA'" and "citta" are one.
QString headingKey(const QString& heading) {
    // Decomposition splits an accented letter into its base letter and a mark, and the ASCII test
    // drops the mark: "Città" gives "citta" and "CITTA'" loses the apostrophe. Any non-ASCII
    // letter is dropped whole.
    QString key;
    for (const QChar c : heading.normalized(QString::NormalizationForm_D).toLower())
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            key += c;
    return key;
}

// The keys are already in headingKey form, since lookups pass headings through headingKey; the
// table is built once.
const QHash<QString, Field>& headings() {
    static const QHash<QString, Field> known = {
        {"cognome", Field::Surname},
        {"nome", Field::Name},
        {"codicefiscale", Field::TaxCode},
        {"codfiscale", Field::TaxCode},
        {"codfisc", Field::TaxCode},
        {"cf", Field::TaxCode},
        {"datadinascita", Field::BirthDate},
        {"datanascita", Field::BirthDate},
        {"natoil", Field::BirthDate},
        {"natail", Field::BirthDate},
        {"nascita", Field::BirthDate},
        {"telefono", Field::Phone},
        {"tel", Field::Phone},
        {"cellulare", Field::Mobile},
        {"cell", Field::Mobile},
        {"email", Field::Email},
        {"mail", Field::Email},
        {"indirizzo", Field::Address},
        {"cap", Field::PostCode},
        {"citta", Field::Town},
        {"comune", Field::Town},
        {"localita", Field::Town},
        {"provincia", Field::Province},
        {"prov", Field::Province},
        {"note", Field::Notes},
        {"saldo", Field::Balance},
        {"saldodovuto", Field::Balance},
        {"dovuto", Field::Balance},
        {"debito", Field::Balance},
        {"residuo", Field::Balance},
    };
    return known;
}

// Reads a Pazienti column's length limit from the schema by column name.
int limitOf(const char* column) {
    const TableDef& cards = *schema::table(QStringLiteral("Pazienti"));
    return cards.columns[cards.columnIndex(QString::fromUtf8(column))].limit;
}

// A date as spreadsheets write it: Italian day first ("03/01/1990", "3-1-90"), or ISO.
std::optional<QDate> dateOf(const QString& text) {
    if (const std::optional<QDate> date = fmt::parseDate(text))
        return date;
    // Falls back to ISO on the first ten characters, accepted only when the text ends there or
    // goes on with 'T' or a blank: "1990-01-03 00:00" passes, "1990-01-03x" does not.
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    if (iso.isValid() &&
        (text.size() == 10 || text.at(10) == QLatin1Char('T') || text.at(10) == QLatin1Char(' ')))
        return iso;
    return std::nullopt;
}

// An amount as spreadsheets write it: "1.234,50", "1234,5", "1234.50", "€ 12", "-30".
std::optional<Amount> amountOf(QString text) {
    text.remove(QChar(0x20AC)).remove(QLatin1Char(' ')).remove(QChar(0xA0));
    // A comma marks the decimal part, so dots are thousands separators: "1.234,50" becomes
    // "1234.50". Without a comma a dot stays decimal, so "1234.50" is kept as it is.
    if (text.contains(QLatin1Char(','))) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return fmt::parseAmount(text);
}

// Case-folded surname, name and ISO birth date, kept apart by 0x1F so "Ann"+"a" and "An"+"na"
// never give one key; with no birth date the last part is empty.
QString nameKey(const Card& card) {
    return card.surname.toCaseFolded() + QChar(0x1F) + card.name.toCaseFolded() + QChar(0x1F) +
           (card.birthDate ? card.birthDate->toString(Qt::ISODate) : QString());
}

// The cards stored, by tax code and by surname, name and birth date. A name key also records
// whether its card has a tax code: such a card is matched by name only by a row without one.
struct Known {
    QHash<QString, qint64> byTaxCode;
    QHash<QString, std::pair<qint64, bool>> byName;

    // A later card with the same tax code or name key replaces the earlier one in the hash.
    void add(const Card& card, qint64 id) {
        if (!card.taxCode.isEmpty())
            byTaxCode.insert(card.taxCode, id);
        byName.insert(nameKey(card), {id, !card.taxCode.isEmpty()});
    }
    // A tax code match wins. Otherwise the name key is used, but a hit on a card with a tax code
    // is dropped when the row also has one, since two codes that missed each other mean two
    // people. A row without a code matches any card with its name key.
    std::optional<qint64> find(const Card& card) const {
        if (!card.taxCode.isEmpty())
            if (const auto found = byTaxCode.constFind(card.taxCode); found != byTaxCode.cend())
                return *found;
        const auto found = byName.constFind(nameKey(card));
        if (found == byName.cend() || (found->second && !card.taxCode.isEmpty()))
            return std::nullopt;
        return found->first;
    }
};

// Reads every card once per judgement. The birth date is taken as ISO from its first ten
// characters, and the tax code is normalised like the rows' codes, so both sides compare alike.
Known storedCards(Database& db) {
    Known known;
    Statement cards(db, QStringLiteral("SELECT ID, cognome, Nome, \"Data di nascita\", "
                                       "CodFiscalePaz FROM Pazienti"));
    cards.bind({});
    while (cards.step()) {
        Card card;
        card.surname = cards.text(1).trimmed();
        card.name = cards.text(2).trimmed();
        if (!cards.isNull(3))
            if (const QDate birth = QDate::fromString(cards.text(3).left(10), Qt::ISODate);
                birth.isValid())
                card.birthDate = birth;
        card.taxCode = taxcode::normalized(cards.text(4));
        known.add(card, cards.int64(0));
    }
    return known;
}

// A cell as typed: the apostrophe a spreadsheet export puts before a text that would be taken
// for a formula (csv::italianSheet) is dropped.
QString typedText(const QString& cell) {
    // simplified() collapses runs of blanks, and only an apostrophe followed by = + - or @ is
    // dropped: "'=A1" gives "=A1", a lone "'" stays.
    QString text = cell.simplified();
    if (text.size() > 1 && text.front() == QLatin1Char('\'') &&
        QStringLiteral("=+-@").contains(text.at(1)))
        text.remove(0, 1);
    return text;
}

// What a row's cells give each field, cells of one field joined by a blank.
QHash<Field, QString> valuesOf(const QStringList& cells, const QList<Field>& mapping) {
    QHash<Field, QString> values;
    for (qsizetype c = 0; c < mapping.size() && c < cells.size(); ++c) {
        const QString cell = typedText(cells[c]);
        if (mapping[c] == Field::None || cell.isEmpty())
            continue;
        QString& value = values[mapping[c]];
        value += (value.isEmpty() ? QString() : QStringLiteral(" ")) + cell;
    }
    return values;
}

// Joins the address with the place, e.g. "Via Roma 1", "00100", "Roma" and "RM" give "Via Roma 1,
// 00100 Roma (RM)"; empty parts leave out their separators.
QString addressOf(const QHash<Field, QString>& values) {
    QString place = values.value(Field::PostCode);
    const QString town = values.value(Field::Town);
    if (!town.isEmpty())
        place += (place.isEmpty() ? QString() : QStringLiteral(" ")) + town;
    if (const QString province = values.value(Field::Province); !province.isEmpty())
        place += (place.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("(") +
                 province + QStringLiteral(")");
    QString address = values.value(Field::Address);
    if (!place.isEmpty())
        address += (address.isEmpty() ? QString() : QStringLiteral(", ")) + place;
    return address;
}

// The planning shared by the dry run and the import: every row judged against the store's cards
// and the rows before it.
Plan judge(Database& db, const csv::Table& table, const QList<Field>& mapping) {
    Plan result;
    if (!mapping.contains(Field::Surname)) {
        result.problem = QStringLiteral("Nessuna colonna del file va nel Cognome: scegli quale.");
        return result;
    }
    Known known = storedCards(db);
    // The file's own rows, by the negative of their row number.
    Known inFile;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QStringList& cells = table.rows[r];
        if (std::all_of(cells.cbegin(), cells.cend(),
                        [](const QString& cell) { return cell.trimmed().isEmpty(); }))
            continue;
        // Without a recorded row number, index + 2 is used, so the first data row is numbered 2.
        RowPlan row = readRow(cells, mapping, table.rowNumbers.value(r, int(r) + 2));
        if (row.verdict == Verdict::New) {
            // Present from the store records presentId; a duplicate of an earlier file row has no
            // card to point to and leaves it unset.
            if (const std::optional<qint64> id = known.find(row.card)) {
                row.verdict = Verdict::Present;
                row.presentId = *id;
                row.reason = QStringLiteral("già presente (scheda ID %1)").arg(*id);
            } else if (const std::optional<qint64> earlier = inFile.find(row.card)) {
                row.verdict = Verdict::Present;
                row.reason =
                    QStringLiteral("già presente (come la riga %1 del file)").arg(-*earlier);
            } else {
                inFile.add(row.card, -row.rowNumber);
            }
        }
        switch (row.verdict) {
        case Verdict::New:
            ++result.newCards;
            break;
        case Verdict::Present:
            ++result.present;
            break;
        case Verdict::Rejected:
            ++result.rejected;
            break;
        }
        result.rows.append(std::move(row));
    }
    return result;
}

// Reserves the card's ID and stores empty text as NULL. BOLLO gets "DEVE" for a positive balance.
// A nonzero balance adds a ledger row dated today: 30.00 goes into Dovuto, -30.00 goes into Pagato
// as 30.00.
void insertCard(Statement& insert, Database& db, const Card& card, const QByteArray& picture,
                const QDate& today) {
    const qint64 id = db.reserveId(*schema::table(QStringLiteral("Pazienti")));
    const auto textOrNull = [](const QString& text) {
        return text.isEmpty() ? QVariant() : QVariant(text);
    };
    // The values follow the columns of the INSERT built in run: Data tracciato gets today in ISO
    // form, MedicoOperatore today's day number, motiv "In corso" and spee kCurrentCard.
    insert.bind({id, card.surname, textOrNull(card.name),
                 card.birthDate ? QVariant(card.birthDate->toString(Qt::ISODate)) : QVariant(),
                 textOrNull(card.address), textOrNull(card.phone), textOrNull(card.mobile),
                 textOrNull(card.email), textOrNull(card.taxCode), textOrNull(card.notes),
                 today.toString(Qt::ISODate), fmt::dayNumberText(today), QStringLiteral("In corso"),
                 kCurrentCard,
                 card.balance.units > 0 ? QVariant(QStringLiteral("DEVE")) : QVariant(), picture});
    insert.run();
    if (card.balance.isZero())
        return;
    const qint64 row = db.reserveId(*schema::table(QStringLiteral("Fatti")));
    const bool owed = card.balance.units > 0;
    db.exec(QStringLiteral("INSERT INTO Fatti (ID, Nome, Cognome, CodicePaziente, Data, "
                           "\"Prestazione eseguita\", Dovuto, Pagato, DateDiffer) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row, card.name, card.surname, QString::number(id), today.toString(Qt::ISODate),
             kBalanceRow, QVariant::fromValue<qint64>(owed ? card.balance.units : 0),
             QVariant::fromValue<qint64>(owed ? 0 : -card.balance.units),
             fmt::dayNumberText(today)});
}

} // namespace

QList<Field> fields() {
    return {Field::None,  Field::Surname,  Field::Name,  Field::TaxCode, Field::BirthDate,
            Field::Phone, Field::Mobile,   Field::Email, Field::Address, Field::PostCode,
            Field::Town,  Field::Province, Field::Notes, Field::Balance};
}

QString caption(Field field) {
    switch (field) {
    case Field::None:
        return QStringLiteral("(nessuna)");
    case Field::Surname:
        return QStringLiteral("Cognome");
    case Field::Name:
        return QStringLiteral("Nome");
    case Field::TaxCode:
        return QStringLiteral("Codice fiscale");
    case Field::BirthDate:
        return QStringLiteral("Data di nascita");
    case Field::Phone:
        return QStringLiteral("Telefono");
    case Field::Mobile:
        return QStringLiteral("Cellulare");
    case Field::Email:
        return QStringLiteral("Email");
    case Field::Address:
        return QStringLiteral("Indirizzo");
    case Field::PostCode:
        return QStringLiteral("CAP");
    case Field::Town:
        return QStringLiteral("Città");
    case Field::Province:
        return QStringLiteral("Provincia");
    case Field::Notes:
        return QStringLiteral("Note");
    case Field::Balance:
        return QStringLiteral("Saldo dovuto");
    }
    return {};
}

// Each heading goes through headingKey and the table; a field already taken by an earlier column
// leaves the later one None, so a second "Nome" column is not imported. Unknown headings give
// None.
QList<Field> guessMapping(const QStringList& header) {
    QList<Field> mapping;
    for (const QString& heading : header) {
        const Field field = headings().value(headingKey(heading), Field::None);
        mapping << (mapping.contains(field) ? Field::None : field);
    }
    return mapping;
}

// Any of a missing surname, an unreadable birth date or balance, or a text longer than its column
// rejects the row, with all its problems in one reason. A doubtful tax code and extra cells only
// add warnings.
RowPlan readRow(const QStringList& cells, const QList<Field>& mapping, int rowNumber) {
    RowPlan row;
    row.rowNumber = rowNumber;
    const QHash<Field, QString> values = valuesOf(cells, mapping);
    Card& card = row.card;
    card.surname = values.value(Field::Surname);
    card.name = values.value(Field::Name);
    card.taxCode = taxcode::normalized(values.value(Field::TaxCode));
    card.phone = values.value(Field::Phone);
    card.mobile = values.value(Field::Mobile);
    card.email = values.value(Field::Email);
    card.address = addressOf(values);
    card.notes = values.value(Field::Notes);

    QStringList problems;
    if (card.surname.isEmpty())
        problems << QStringLiteral("manca il cognome");
    if (const QString birth = values.value(Field::BirthDate); !birth.isEmpty()) {
        card.birthDate = dateOf(birth);
        if (!card.birthDate)
            problems << QStringLiteral("la data di nascita \"%1\" non è una data").arg(birth);
    }
    if (const QString balance = values.value(Field::Balance); !balance.isEmpty()) {
        if (const std::optional<Amount> amount = amountOf(balance))
            card.balance = *amount;
        else
            problems << QStringLiteral("il saldo \"%1\" non è un importo").arg(balance);
    }
    const struct {
        const QString& text;
        const char* column;
        const char* box;
    } boxes[] = {{card.surname, "cognome", "Cognome"},
                 {card.name, "Nome", "Nome"},
                 {card.taxCode, "CodFiscalePaz", "Codice fiscale"},
                 {card.phone, "PHone", "Telefono"},
                 {card.mobile, "CELLULARE", "Cellulare"},
                 {card.email, "Email", "Email"},
                 {card.address, "Indirizzo", "Indirizzo"},
                 {card.notes, "ContenzBite", "Note"}};
    // With a surname limit of 50, a 60-character surname adds "Cognome di 60 caratteri, la casella
    // ne tiene 50".
    for (const auto& box : boxes)
        if (const int limit = limitOf(box.column); box.text.size() > limit)
            problems << QStringLiteral("%1 di %2 caratteri, la casella ne tiene %3")
                            .arg(QString::fromUtf8(box.box))
                            .arg(box.text.size())
                            .arg(limit);
    if (!problems.isEmpty()) {
        row.verdict = Verdict::Rejected;
        row.reason = problems.join(QStringLiteral("; "));
        return row;
    }
    if (const QString problem = taxcode::problem(card.taxCode); !problem.isEmpty())
        row.warnings << problem;
    if (cells.size() > mapping.size())
        row.warnings << QStringLiteral("%1 celle oltre le colonne del titolo, lasciate fuori")
                            .arg(cells.size() - mapping.size());
    return row;
}

QString Plan::summary() const {
    return QStringLiteral("Importati: %1 pazienti, %2 già presenti, %3 scartati")
        .arg(newCards)
        .arg(present)
        .arg(rejected);
}

QString Plan::dryRunSummary() const {
    return QStringLiteral("Da importare: %1 pazienti, %2 già presenti, %3 scartati")
        .arg(newCards)
        .arg(present)
        .arg(rejected);
}

// One line per row and one per warning, e.g. "Riga 5 (Rossi Maria): nuova scheda"; a row with no
// name gives just "Riga 5".
QStringList Plan::details() const {
    QStringList lines;
    for (const RowPlan& row : rows) {
        const QString who = (row.card.surname + QLatin1Char(' ') + row.card.name).trimmed();
        const QString head = QStringLiteral("Riga %1").arg(row.rowNumber) +
                             (who.isEmpty() ? QString() : QStringLiteral(" (") + who + ')');
        if (row.verdict == Verdict::Rejected)
            lines << head + QStringLiteral(": scartata: ") + row.reason;
        else if (row.verdict == Verdict::Present)
            lines << head + QStringLiteral(": ") + row.reason;
        else
            lines << head + QStringLiteral(": nuova scheda");
        for (const QString& warning : row.warnings)
            lines << head + QStringLiteral(": attenzione: ") + warning;
    }
    return lines;
}

Plan plan(Database& db, const csv::Table& table, const QList<Field>& mapping) {
    return judge(db, table, mapping);
}

// The rows are judged again inside the transaction, so the counts returned are those of this
// import. With a problem or no new cards it returns before anything is inserted or committed.
Plan run(Database& db, const csv::Table& table, const QList<Field>& mapping, const QDate& today,
         const Progress& progress) {
    Transaction tx(db);
    // Judged again inside the transaction: what another workstation stored meanwhile counts.
    Plan result = judge(db, table, mapping);
    if (!result.problem.isEmpty() || result.newCards == 0)
        return result;
    Statement insert(db, QStringLiteral("INSERT INTO Pazienti (ID, cognome, Nome, "
                                        "\"Data di nascita\", Indirizzo, PHone, CELLULARE, Email, "
                                        "CodFiscalePaz, ContenzBite, \"Data tracciato\", "
                                        "MedicoOperatore, motiv, spee, BOLLO, Foto2) VALUES (?, "
                                        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qsizetype r = 0;
    for (qsizetype done = 0; done < result.rows.size(); ++done) {
        const RowPlan& row = result.rows[done];
        // The plan has no blank rows, so r walks the table forward to the row with the same number
        // to find its cells; this works because judge keeps the table's order.
        while (table.rowNumbers.value(r, int(r) + 2) != row.rowNumber)
            ++r;
        if (row.verdict == Verdict::New)
            insertCard(insert, db, row.card, rowPicture(table.header, table.rows[r], today), today);
        // Called after every 100th row, e.g. progress(100, total); a false answer returns before
        // the commit, with the interruption as the problem.
        if (progress && done % 100 == 99 && !progress(done + 1, result.rows.size())) {
            result.problem = QStringLiteral("Importazione interrotta: nulla è stato memorizzato.");
            return result;
        }
    }
    tx.commit();
    return result;
}

// One line naming today's import, then one line per nonempty cell, labelled with its heading or
// "Colonna n" past the header; the lines are elided and drawn in one bit a pixel, then saved as
// PNG.
QByteArray rowPicture(const QStringList& header, const QStringList& cells, const QDate& today) {
    QStringList lines{QStringLiteral("Dal programma precedente, importato il ") +
                      fmt::dateText(today)};
    for (qsizetype c = 0; c < cells.size(); ++c)
        if (const QString cell = cells[c].simplified(); !cell.isEmpty())
            lines << header.value(c, QStringLiteral("Colonna %1").arg(c + 1)) +
                         QStringLiteral(": ") + cell;
    // Black on white without grey edges: the picture is kept in one bit a pixel, which makes it
    // small and quick to write for every card of a large import.
    QFont font(QStringLiteral("Liberation Sans"), 10);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    // The archive's first tab holds a picture at most 800 pixels wide; narrower rows make a
    // narrower picture.
    constexpr int kMargin = 6;
    // 788 pixels of text inside two 6-pixel margins; longer lines are cut with an ellipsis.
    constexpr int kWidest = 800 - 2 * kMargin;
    int textWidth = 0;
    for (QString& line : lines) {
        line = metrics.elidedText(line, Qt::ElideRight, kWidest);
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    }
    const int lineHeight = metrics.lineSpacing();
    // Drawn straight into one bit a pixel (colour 0 white, 1 black).
    QImage image(textWidth + 2 * kMargin, lineHeight * int(lines.size()) + 2 * kMargin,
                 QImage::Format_MonoLSB);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Index 0 of the colour table is white, so the fill clears the image; Qt::color1 draws with
    // index 1, black.
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::color1);
        for (qsizetype l = 0; l < lines.size(); ++l)
            painter.drawText(kMargin, kMargin + int(l) * lineHeight + metrics.ascent(), lines[l]);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 90);
    return png;
}

} // namespace patientimport
