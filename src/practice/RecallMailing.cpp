// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/RecallMailing.h"

#include "common/CsvFile.h"
#include "common/PrintSurface.h"
#include "common/QuotedLineFile.h"
#include "practice/PracticeTexts.h"
#include "practice/TextFields.h"
#include "store/Database.h"

#include <QRegularExpression>

namespace recallmailing {

namespace {

// Decides which recall lines each way of contact can reach, and turns the reachable lines into
// letters, A4 address labels or the SMS service's file. reachable runs whyNot on every line and
// splits the lines into those kept and those skipped with a reason; the letter, label and SMS
// functions then take the kept lines. Letters and SMS messages come from the text saved under a
// key, or the default text, filled per card through textfields. The label layout lives in the
// Setup table, and labelSheet falls back to the default sheet whenever sheetProblem rejects the
// stored one. The A4 sizes below serve both that check and the label layout.
constexpr double kA4WidthMm = 210;
constexpr double kA4HeightMm = 297;

// The way's own name from contactconsent completes the reason, so every missing consent reads
// alike.
QString consentMissing(contactconsent::Way way) {
    return QStringLiteral("manca il consenso per %1").arg(contactconsent::wayName(way));
}

// Why the line cannot be reached this way; empty when it can.
QString whyNot(const recalls::Line& line, recalls::Way way) {
    using contactconsent::Way;
    // Phone returns at once: no consent or number is checked for it. For the other ways the
    // consent is checked first, so a line lacking both consent and address is reported for the
    // consent. Sms leaves the switch and is handled after it, so every value returns.
    switch (way) {
    case recalls::Way::Phone:
        return {};
    case recalls::Way::Letter:
        if (!line.consents.allows(Way::Post))
            return consentMissing(Way::Post);
        if (line.address.isEmpty())
            return QStringLiteral("manca l'indirizzo");
        return {};
    case recalls::Way::Email:
        if (!line.consents.allows(Way::Email))
            return consentMissing(Way::Email);
        if (line.email.isEmpty())
            return QStringLiteral("manca l'indirizzo e-mail");
        if (!isEmailAddress(line.email))
            return QStringLiteral("indirizzo e-mail non valido: %1").arg(line.email);
        return {};
    case recalls::Way::Sms:
        break;
    }
    // SMS needs the consent, then a mobile number, then one isMobileNumber accepts.
    if (!line.consents.allows(Way::Sms))
        return consentMissing(Way::Sms);
    if (line.mobile.isEmpty())
        return QStringLiteral("manca il cellulare");
    if (!isMobileNumber(line.mobile))
        return QStringLiteral("cellulare non valido: %1").arg(line.mobile);
    return {};
}

// The address as the card holds it, one line per comma-separated part after the street:
// "Via Roma 1, 47121 Forlì" prints on two lines.
QStringList addressLines(const QString& address) {
    QStringList lines;
    // SkipEmptyParts drops the empty parts between two commas, and the trimmed check drops parts
    // of blanks only: "Via Roma 1, , 47121 Forlì" still gives two lines.
    for (const QString& part : address.split(u',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            lines << part.trimmed();
    return lines;
}

// A NULL column or one that is not a whole number gives the fallback, so each Setup value falls
// back on its own.
int setupNumber(Statement& st, int column, int fallback) {
    return int(st.isNull(column) ? fallback : st.wholeNumber(column).value_or(fallback));
}

} // namespace

// Both lists keep the order of the input lines.
Reach reachable(const QList<recalls::Line>& lines, recalls::Way way) {
    Reach reach;
    for (const recalls::Line& line : lines) {
        const QString why = whyNot(line, way);
        if (why.isEmpty())
            reach.lines << line;
        else
            reach.skipped << Skipped{line, why};
    }
    return reach;
}

bool isEmailAddress(const QString& text) {
    // One "@", a local part and a dotted domain, no blanks, no characters a mail header could be
    // made to carry on another line.
    static const QRegularExpression form(
        QStringLiteral(R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$)"));
    return text.size() <= 254 && form.match(text).hasMatch() && !text.contains(QLatin1String(".."));
}

bool isMobileNumber(const QString& text) {
    // Separators are allowed only between the first and the last digit. "+39 333-1234567" matches,
    // dials as "+393331234567" and has 12 digits, so it is taken; "5" matches the form but has one
    // digit and is refused.
    static const QRegularExpression form(QStringLiteral(R"(^\+?[0-9]([0-9 .\-/]*[0-9])?$)"));
    if (!form.match(text.trimmed()).hasMatch())
        return false;
    const qsizetype digits = dialledNumber(text).remove(u'+').size();
    return digits >= 6 && digits <= 15;
}

QString dialledNumber(const QString& text) {
    QString number;
    // A "+" is kept only as the first character kept; every other non-digit, later "+" signs
    // included, is dropped.
    for (const QChar c : text.trimmed())
        if (c.isDigit() || (c == u'+' && number.isEmpty()))
            number += c;
    return number;
}

QString skippedText(const QList<Skipped>& skipped) {
    QStringList lines;
    // Surname before name, and nothing for an empty list.
    for (const Skipped& s : skipped)
        lines << QStringLiteral("%1 %2: %3").arg(s.line.surname, s.line.name, s.why);
    return lines.join(u'\n');
}

// Any other key gives an empty text. The braced names are left for textfields::fill, applied per
// card by printLetters and writeSmsFile.
QString defaultText(const QString& key) {
    if (key == kLetterKey)
        return QStringLiteral(
            "{studio}\n{medico}\n\n\n{cognome} {nome}\n{indirizzo}\n\n\n{data}\n\n"
            "Gentile {nome} {cognome},\n\n"
            "le ricordiamo che il {data_richiamo} è il momento del suo richiamo "
            "({tipo_richiamo}). La invitiamo a telefonare allo studio per fissare "
            "l'appuntamento.\n\nCordiali saluti\n\n{medico}");
    if (key == kEmailSubjectKey)
        return QStringLiteral("{studio}: promemoria del richiamo");
    if (key == kEmailKey)
        return QStringLiteral(
            "Gentile {nome} {cognome},\n\nle ricordiamo che il {data_richiamo} è il momento del "
            "suo richiamo ({tipo_richiamo}). La invitiamo a telefonare allo studio per fissare "
            "l'appuntamento.\n\nCordiali saluti\n{medico}\n{studio}");
    if (key == kSmsKey)
        return QStringLiteral("{studio}: gentile {nome} {cognome}, il {data_richiamo} è il "
                              "momento del suo richiamo. Ci chiami per l'appuntamento.");
    return {};
}

QString text(Database& db, const QString& key) {
    const std::optional<practicetexts::Version> saved = practicetexts::current(db, key);
    // A saved version is used whatever its text, so a text saved empty stays empty rather than
    // going back to the default.
    return saved ? saved->text : defaultText(key);
}

void printLetters(PrintSurface& surface, Database& db, const QList<recalls::Line>& lines,
                  const QString& letter, const QDate& today) {
    surface.setFont(QStringLiteral("Times New Roman"), 12);
    // The page is broken only between letters, so there is no blank first or last page; no lines
    // print nothing.
    bool first = true;
    for (const recalls::Line& line : lines) {
        if (!first)
            surface.breakPage();
        first = false;
        surface.printWrapped(textfields::fill(letter, textfields::cardValues(db, line.id, today)));
    }
}

LabelSheet labelSheet(Database& db) {
    // Only the first Setup row by ID is read; with no row the default sheet (8 by 3, no margins)
    // is given.
    Statement st(db, QStringLiteral("SELECT EtichetteRighe, EtichetteColonne, "
                                    "EtichetteMargineSup, EtichetteMargineLat FROM Setup "
                                    "ORDER BY ID"));
    LabelSheet sheet;
    if (!st.step())
        return sheet;
    const LabelSheet stored{setupNumber(st, 0, sheet.rows), setupNumber(st, 1, sheet.columns),
                            setupNumber(st, 2, sheet.topMm), setupNumber(st, 3, sheet.sideMm)};
    // A sheet that could not have been saved (changed outside the program) is the usual one.
    return sheetProblem(stored) ? sheet : stored;
}

std::optional<QString> sheetProblem(const LabelSheet& sheet) {
    if (sheet.rows < 1 || sheet.rows > 20 || sheet.columns < 1 || sheet.columns > 6)
        return QStringLiteral("Un foglio di etichette ha da 1 a 20 righe e da 1 a 6 colonne.");
    // Each label must keep at least 10 mm of height and 20 mm of width. With 8 rows the top margin
    // may be up to (297 − 80) / 2 = 108.5 mm; with 3 columns the side margin up to 75 mm.
    if (sheet.topMm < 0 || sheet.sideMm < 0 || sheet.topMm * 2 > kA4HeightMm - 10 * sheet.rows ||
        sheet.sideMm * 2 > kA4WidthMm - 20 * sheet.columns)
        return QStringLiteral("I margini lasciano troppo poco spazio alle etichette: ogni "
                              "etichetta deve essere alta almeno 10 mm e larga almeno 20 mm.");
    return std::nullopt;
}

void saveLabelSheet(Database& db, const LabelSheet& sheet) {
    // No WHERE: every Setup row gets the sheet, the first one labelSheet reads included.
    db.exec(QStringLiteral("UPDATE Setup SET EtichetteRighe = ?, EtichetteColonne = ?, "
                           "EtichetteMargineSup = ?, EtichetteMargineLat = ?"),
            {sheet.rows, sheet.columns, sheet.topMm, sheet.sideMm});
}

void printLabels(PrintSurface& surface, const LabelSheet& sheet, const QList<recalls::Line>& lines,
                 int start) {
    const int perSheet = sheet.rows * sheet.columns;
    // With 3 columns and 5 mm side margins each label is (210 − 10) / 3 ≈ 66.7 mm wide.
    const double width = (kA4WidthMm - 2.0 * sheet.sideMm) / sheet.columns;
    const double height = (kA4HeightMm - 2.0 * sheet.topMm) / sheet.rows;
    surface.setFont(QStringLiteral("Arial"), 10);
    // A start of 0 or less means the first label, one past the sheet the last; place counts from
    // 0.
    int place = std::clamp(start, 1, perSheet) - 1;
    for (const recalls::Line& line : lines) {
        // The page breaks only when another line is due on a full sheet, so no blank sheet follows
        // the last label.
        if (place == perSheet) {
            surface.breakPage();
            place = 0;
        }
        // With 3 columns place 4 is row 1, column 1: the middle label of the second row.
        const int row = place / sheet.columns;
        const int column = place % sheet.columns;
        surface.printInBox(
            QRectF(sheet.sideMm + column * width, sheet.topMm + row * height, width, height),
            QStringList{QStringLiteral("%1 %2").arg(line.name, line.surname)} +
                addressLines(line.address));
        ++place;
    }
}

bool writeSmsFile(const QString& path, Database& db, const QList<recalls::Line>& lines,
                  const QString& message, const QDate& today, QString* error) {
    // The header row, then one row per line, the message filled from that line's card.
    QList<QList<csv::Cell>> rows{{{QStringLiteral("Numero")}, {QStringLiteral("Messaggio")}}};
    for (const recalls::Line& line : lines)
        // The number was checked, so it is written as it is ("+39...", never taken for a formula).
        rows << QList<csv::Cell>{
            {dialledNumber(line.mobile), true},
            {textfields::fill(message, textfields::cardValues(db, line.id, today))}};
    return quotedfile::writeBytes(path, csv::italianSheet(rows), error);
}

} // namespace recallmailing
