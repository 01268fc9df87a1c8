// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/TextFields.h"

#include "common/ItalianFormats.h"
#include "store/Database.h"

#include <QRegularExpression>

namespace textfields {

namespace {

// Only lowercase letters and underscores between braces match, so "{Cognome}" or "{ nome }" is
// ordinary text: textProblem does not check it and fill leaves it alone. The static pattern is
// built once, on first use.
const QRegularExpression& fieldPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\{([a-z_]+)\\}"));
    return pattern;
}

// A stored date shown as the practice writes it; text that is no date stays as typed.
QString shownDate(const QString& stored) {
    // An ISO date such as "2001-03-15" is reformatted by fmt::dateText. Anything else, including
    // an empty value, is only trimmed.
    const QDate date = QDate::fromString(stored, Qt::ISODate);
    return date.isValid() ? fmt::dateText(date) : stored.trimmed();
}

} // namespace

// The list is built once. cardValues seeds every name in it with an empty string, so "prestazioni"
// and "tutore" stay empty unless the caller adds their values.
const QList<Field>& known() {
    static const QList<Field> fields{
        {QStringLiteral("cognome"), QStringLiteral("cognome del paziente")},
        {QStringLiteral("nome"), QStringLiteral("nome del paziente")},
        {QStringLiteral("data_nascita"), QStringLiteral("data di nascita")},
        {QStringLiteral("codice_fiscale"), QStringLiteral("codice fiscale")},
        {QStringLiteral("indirizzo"), QStringLiteral("indirizzo")},
        {QStringLiteral("telefono"), QStringLiteral("telefono")},
        {QStringLiteral("cellulare"), QStringLiteral("cellulare")},
        {QStringLiteral("email"), QStringLiteral("indirizzo e-mail")},
        {QStringLiteral("data_richiamo"), QStringLiteral("data del prossimo richiamo")},
        {QStringLiteral("tipo_richiamo"),
         QStringLiteral("tipo del prossimo richiamo (Igiene, ...)")},
        {QStringLiteral("data"), QStringLiteral("data di oggi")},
        {QStringLiteral("studio"),
         QStringLiteral("nome dello studio (prima riga dell'intestazione)")},
        {QStringLiteral("medico"), QStringLiteral("medico (seconda riga dell'intestazione)")},
        {QStringLiteral("prestazioni"), QStringLiteral("prestazioni scelte dal preventivo")},
        {QStringLiteral("tutore"), QStringLiteral("genitore o tutore che firma per il paziente")},
    };
    return fields;
}

// captured(1) is the name without braces, and the contains() check keeps only the first
// occurrence. For example, "{nome} {cognome} {nome}" gives nome, cognome.
QStringList fieldsIn(const QString& text) {
    QStringList names;
    for (const QRegularExpressionMatch& m : fieldPattern().globalMatch(text))
        if (!names.contains(m.captured(1)))
            names << m.captured(1);
    return names;
}

std::optional<QString> textProblem(const QString& text, const QStringList& extra) {
    // Length is counted in UTF-16 code units, and it is checked before any character is examined.
    if (text.size() > kMaxTextLength)
        return QStringLiteral("Il testo è troppo lungo: %1 caratteri, al massimo %2.")
            .arg(text.size())
            .arg(kMaxTextLength);
    // Newline, tab and carriage return are the only control characters allowed. Noncharacters and
    // U+FFFD, which a failed decoding leaves behind, are rejected too. The first offending
    // character stops the check.
    for (const QChar c : text)
        if ((c.category() == QChar::Other_Control && c != u'\n' && c != u'\t' && c != u'\r') ||
            c.isNonCharacter() || c == QChar::ReplacementCharacter)
            return QStringLiteral(
                "Il testo contiene caratteri non validi (forse è stato incollato da un file "
                "che non è di testo): correggerlo prima di salvarlo.");
    QStringList unknown;
    // A name passes if known() or `extra` holds it. Any other name is listed back in braces, for
    // example "{nomee}".
    for (const QString& name : fieldsIn(text)) {
        const bool isKnown = std::any_of(known().begin(), known().end(),
                                         [&](const Field& f) { return f.name == name; });
        if (!isKnown && !extra.contains(name))
            unknown << QLatin1Char('{') + name + QLatin1Char('}');
    }
    if (!unknown.isEmpty())
        return QStringLiteral("Campi sconosciuti nel testo: %1. I campi disponibili sono "
                              "elencati accanto al testo.")
            .arg(unknown.join(QStringLiteral(", ")));
    return std::nullopt;
}

// Text between matches is copied unchanged. A match whose name has a value is replaced by it;
// otherwise captured(0) puts back the braces as typed. With nome=Anna, "Gentile {nome} {x}"
// becomes "Gentile Anna {x}". Matching runs only over the original text, so a value that itself
// holds "{cognome}" is not expanded.
QString fill(const QString& text, const Values& values) {
    QString filled;
    filled.reserve(text.size());
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : fieldPattern().globalMatch(text)) {
        filled += QStringView(text).mid(from, m.capturedStart() - from);
        const auto value = values.constFind(m.captured(1));
        filled += value != values.cend() ? *value : m.captured(0);
        from = m.capturedEnd();
    }
    filled += QStringView(text).mid(from);
    return filled;
}

// Seeding every known name with an empty string makes fill blank out a field whose card, setting
// or column has no value, instead of leaving "{cognome}" in the output.
Values cardValues(Database& db, qint64 patientId, const QDate& today) {
    Values v;
    for (const Field& f : known())
        v.insert(f.name, QString());
    Statement card(
        db, QStringLiteral("SELECT cognome, Nome, \"Data di nascita\", CodFiscalePaz, Indirizzo, "
                           "PHone, CELLULARE, Email, \"Data richiamo\", TipoRichiamo FROM Pazienti "
                           "WHERE ID = ?"));
    card.bind({patientId});
    // Only the first row is read. When no card has that ID, the card fields keep their empty
    // seeds.
    if (card.step()) {
        const auto text = [&](int i) { return card.text(i).trimmed(); };
        v[QStringLiteral("cognome")] = text(0);
        v[QStringLiteral("nome")] = text(1);
        // The birth date goes through shownDate, but the recall date below is only trimmed, not
        // reformatted.
        v[QStringLiteral("data_nascita")] = shownDate(card.text(2));
        // The tax code is upper-cased, so a code stored in lowercase still prints in capitals.
        v[QStringLiteral("codice_fiscale")] = text(3).toUpper();
        v[QStringLiteral("indirizzo")] = text(4);
        v[QStringLiteral("telefono")] = text(5);
        v[QStringLiteral("cellulare")] = text(6);
        v[QStringLiteral("email")] = text(7);
        v[QStringLiteral("data_richiamo")] = text(8);
        v[QStringLiteral("tipo_richiamo")] = text(9);
    }
    // The practice's names come from the lowest-ID Setup row. With no row, "studio" and "medico"
    // stay empty.
    Statement practice(db, QStringLiteral("SELECT intest1, intest2 FROM Setup ORDER BY ID"));
    if (practice.step()) {
        v[QStringLiteral("studio")] = practice.text(0).trimmed();
        v[QStringLiteral("medico")] = practice.text(1).trimmed();
    }
    // "{data}" uses the `today` passed in rather than a clock, so every text filled in one batch
    // shares the same date.
    v[QStringLiteral("data")] = fmt::dateText(today);
    return v;
}

} // namespace textfields
