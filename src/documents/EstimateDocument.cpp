// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/EstimateDocument.h"

#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "ui/ToothSlots.h"

#include <QRegularExpression>

namespace estimate {

namespace {

// Every printed line of both estimates uses this face; only the size and weight change from block
// to block.
const QString kFont = QStringLiteral("verdana");
const QString kTitle = QStringLiteral(" Preventivo");
const QString kDisclaimer =
    QStringLiteral("     Il piano di trattamento può variare per molteplici motivi e di "
                   "conseguenza il preventivo è soggetto a  modifiche.");

// The drawing of the mouth: five inches wide.
constexpr int kTeethWidth = 7200;

// The notes rule is five blanks, "Note:" and 108 dots, 118 characters in all.
QString notesRule() {
    return QString(5, u' ') + QStringLiteral("Note:") + QString(108, u'.');
}

// Each writing line is five blanks and 115 dots, so it runs two characters past the notes rule.
QString dottedLine() {
    return QString(5, u' ') + QString(115, u'.');
}

// Header, title, date line, addressee and the drawing of the mouth when there is one: the same
// in both printouts but for the salutation.
void drawTop(PrintSurface& surface, const Document& document, const QString& salutation) {
    // Header lines are bold and each is printed after one leading blank, which keeps them in line
    // with the other indented lines.
    surface.setFont(kFont, 12, true);
    surface.blankLine();
    for (const QString& line : document.header)
        surface.printLine(u' ' + line);
    surface.blankLine();
    surface.setFont(kFont, 14, false, Qt::black);
    surface.printLine(kTitle);
    surface.blankLine();
    surface.setFont(kFont, 13);
    surface.printLine(QStringLiteral(" Data:  ") + fmt::dateText(document.today));
    surface.blankLine();
    surface.printLine(salutation + document.name + QStringLiteral("   ") + document.surname +
                      QStringLiteral("   Si rilascia su richiesta per gli usi consentiti."));
    // The drawing is optional, so a Document without teeth prints the addressee straight before
    // the body.
    if (document.teeth) {
        surface.blankLine();
        odontogram::print(surface, *document.teeth, kTeethWidth);
    }
}

// The notes rule comes first, followed by three dotted writing lines, each after its own blank
// line.
void drawFoot(PrintSurface& surface) {
    surface.setFont(kFont, 8);
    surface.blankLine();
    surface.printLine(kDisclaimer);
    surface.blankLine();
    surface.printLine(notesRule());
    for (int i = 0; i < 3; ++i) {
        surface.blankLine();
        surface.printLine(dottedLine());
    }
}

} // namespace

// The pieces are joined with the exact gaps that lineAmount expects: two blanks after the colon,
// six before the amount and five before the date.
QString makeLine(const QString& reference, const QString& service, Amount amount,
                 const QDate& added) {
    return reference + QStringLiteral(":  ") + service + QString(6, u' ') +
           fmt::amountText(amount) + QString(5, u' ') + fmt::dateText(added);
}

std::optional<Amount> lineAmount(const QString& line) {
    // The pattern takes the last run of non-blank characters before exactly five blanks and a
    // dd/dd/dddd ending. That run can be empty, and it is then handed to readAmount as it stands.
    static const QRegularExpression ending(QStringLiteral("(\\S*) {5}\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    const QRegularExpressionMatch match = ending.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return fmt::readAmount(match.captured(1));
}

bool isToothLine(const QString& line) {
    // A line counts as a tooth line when its first two characters name a tooth box; a negative box
    // means they do not.
    return ToothSlots::boxOf(line.left(2)) >= 0;
}

bool isOtherLine(const QString& line) {
    return line.startsWith(QStringLiteral("Altro"));
}

QString toothEntry(const QString& line) {
    // Skipping three characters drops the two-character reference and its colon. At most 100
    // characters of the text after them are kept, starting with the two blanks.
    return QStringLiteral("Da Fare:") + line.mid(3, 100);
}

QString notesLine(const QString& line) {
    return line + QStringLiteral("  ") + QStringLiteral(" > Note:");
}

void drawDetailed(PrintSurface& surface, const Document& document) {
    drawTop(surface, document, QStringLiteral(" Al/Alla sig. "));
    surface.blankLine();
    surface.setFont(kFont, 12);
    surface.printLine(QStringLiteral(
        " Riferimento:   Tipo di prestazione:    Costo:    data inserimento in preventivo:"));
    surface.blankLine();
    // Long lines wrap on the page instead of being cut, and each is indented two blanks under the
    // column headings.
    for (const QString& line : document.lines)
        surface.printWrapped(QStringLiteral("  ") + line);
    surface.blankLine();
    surface.blankLine();
    surface.printLine(QStringLiteral("   Il Totale ammonta ad Euro: ") + QStringLiteral("  ") +
                      document.total + QStringLiteral("  "));
    drawFoot(surface);
}

void drawSummary(PrintSurface& surface, const Document& document) {
    drawTop(surface, document, QStringLiteral(" Al/la sig. "));
    surface.blankLine();
    surface.setFont(kFont, 12);
    surface.blankLine();
    // The summary prints the free text in place of the itemised lines and the total.
    surface.printWrapped(document.freeText);
    for (int i = 0; i < 3; ++i)
        surface.blankLine();
    surface.blankLine();
    drawFoot(surface);
}

QString detailedLogEntry(const Document& document) {
    // The total is copied as the screen shows it, not as a parsed number.
    return fmt::dateText(document.today) + QStringLiteral(":   ") +
           QStringLiteral("Eseguito preventivo dettagliato di euro:") + QStringLiteral("  ") +
           document.total + QStringLiteral("  ");
}

QString summaryLogEntry(const Document& document) {
    return fmt::dateText(document.today) + QStringLiteral(":   ") +
           QStringLiteral("Stampato preventivo sommario.");
}

} // namespace estimate
