// SPDX-License-Identifier: GPL-3.0-or-later

#include "clinical/PeriodontalSheet.h"

#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "store/Database.h"
#include "ui/PeriodontalDrawing.h"

#include <QPainter>
#include <cmath>

namespace periodontalsheet {

using perio::SiteRef;

namespace {

const QString kArial = QStringLiteral("Arial");

// The value is rounded to tenths and formatted with one decimal place. For example, 3.46 becomes
// llround(34.6) = 35 tenths.
QString decimal(double value) {
    return fmt::groupedNumber(std::llround(value * 10), 1);
}

QString percent(double value) {
    return decimal(value) + QStringLiteral(" %");
}

// Only a positive value gets a sign added, because negative numbers already carry one. 2 gives "+2
// mm", -1 gives "-1 mm" and 0 gives "0 mm".
QString signedMm(int value) {
    return (value > 0 ? QStringLiteral("+") : QString()) + QString::number(value) +
           QStringLiteral(" mm");
}

QString date(const QDate& day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// A side's values in the order of its sites on the tooth: mesial, middle, distal.
QString values(const perio::ToothValues& tooth, bool buccal, bool depths) {
    const std::array<int, 3> sites =
        buccal ? std::array<int, 3>{perio::MesioBuccal, perio::Buccal, perio::DistoBuccal}
               : std::array<int, 3>{perio::MesioLingual, perio::Lingual, perio::DistoLingual};
    QStringList out;
    for (int site : sites) {
        // depths picks the probing depth, otherwise the gingival margin. An unrecorded site prints
        // "-", giving for example "3 - 4".
        const std::optional<int>& v = depths ? tooth.sites[site].depth : tooth.sites[site].margin;
        out << (v ? QString::number(*v) : QStringLiteral("-"));
    }
    return out.join(u' ');
}

// There is one part per kind (bleeding, plaque, suppuration) that has at least one flagged site,
// for example "S a,b; U c". A kind with no flagged site is left out, and a tooth with none gives
// an empty string.
QString marks(int tooth, const perio::ToothValues& values) {
    QStringList parts;
    const struct {
        const char* letter;
        bool perio::SiteValues::*flag;
    } kinds[] = {{"S", &perio::SiteValues::bleeding},
                 {"P", &perio::SiteValues::plaque},
                 {"U", &perio::SiteValues::suppuration}};
    for (const auto& kind : kinds) {
        QStringList sites;
        for (int s = 0; s < perio::kSites; ++s)
            if (values.sites[s].*kind.flag)
                sites << perio::siteShortName(tooth, s);
        if (!sites.isEmpty())
            parts << QString::fromLatin1(kind.letter) + u' ' + sites.join(u',');
    }
    return parts.join(QStringLiteral("; "));
}

// Captions are printed two to a line, the second at tab 50; with an odd count the last line holds
// one. This relies on scoreValues returning one value per caption.
void printScores(PrintSurface& s, const perio::Scores& scores) {
    const QStringList& captions = scoreCaptions();
    const QStringList shown = scoreValues(scores);
    for (int i = 0; i < captions.size(); i += 2) {
        QList<PrintSurface::Item> line{{captions[i] + QStringLiteral(": ") + shown[i]}};
        if (i + 1 < captions.size())
            line << PrintSurface::tab(50)
                 << PrintSurface::Item{captions[i + 1] + QStringLiteral(": ") + shown[i + 1]};
        s.printLine(line);
    }
}

// The bold header row uses the same tab stops as the rows below it. A missing tooth prints only
// "assente". Only recorded furcations are listed. The note is cut to 40 characters, after
// "impianto " for an implant.
void printTable(PrintSurface& s, const perio::Exam& exam) {
    s.setFont(kArial, 7, false, Qt::black, true);
    s.printLine({{QStringLiteral("Dente")},
                 PrintSurface::tab(7),
                 {QStringLiteral("Vest. PS")},
                 PrintSurface::tab(17),
                 {QStringLiteral("Vest. MG")},
                 PrintSurface::tab(28),
                 {QStringLiteral("Pal./ling. PS")},
                 PrintSurface::tab(40),
                 {QStringLiteral("Pal./ling. MG")},
                 PrintSurface::tab(53),
                 {QStringLiteral("Segni")},
                 PrintSurface::tab(82),
                 {QStringLiteral("Mob.")},
                 PrintSurface::tab(88),
                 {QStringLiteral("Forc.")},
                 PrintSurface::tab(96),
                 {QStringLiteral("Nota")}});
    s.setFont(kArial, 7);
    for (int t = 0; t < perio::kPermanentTeeth; ++t) {
        const perio::ToothValues& tooth = exam.teeth[t];
        QList<PrintSurface::Item> line{{perio::teeth()[t]}};
        if (tooth.missing) {
            line << PrintSurface::tab(7) << PrintSurface::Item{QStringLiteral("assente")};
            s.printLine(line);
            continue;
        }
        QStringList furcations;
        for (const std::optional<int>& f : tooth.furcation)
            if (f)
                furcations << QString::number(*f);
        line << PrintSurface::tab(7) << PrintSurface::Item{values(tooth, true, true)}
             << PrintSurface::tab(17) << PrintSurface::Item{values(tooth, true, false)}
             << PrintSurface::tab(28) << PrintSurface::Item{values(tooth, false, true)}
             << PrintSurface::tab(40) << PrintSurface::Item{values(tooth, false, false)}
             << PrintSurface::tab(53) << PrintSurface::Item{marks(t, tooth)}
             << PrintSurface::tab(82)
             << PrintSurface::Item{tooth.mobility ? QString::number(*tooth.mobility) : QString()}
             << PrintSurface::tab(88) << PrintSurface::Item{furcations.join(u' ')}
             << PrintSurface::tab(96)
             << PrintSurface::Item{(tooth.implant ? QStringLiteral("impianto ") : QString()) +
                                   tooth.note.left(40)};
        s.printLine(line);
    }
}

} // namespace

// This order is shared by scoreValues, printScores, the screen's score labels and scoreText. A new
// caption needs a value at the same position in scoreValues.
const QStringList& scoreCaptions() {
    static const QStringList captions{
        QStringLiteral("Indice di placca (FMPS)"), QStringLiteral("Indice di sanguinamento (FMBS)"),
        QStringLiteral("Siti di 4-5 mm"),          QStringLiteral("Siti di 6 mm o più"),
        QStringLiteral("Profondità media"),        QStringLiteral("Attacco clinico medio"),
        QStringLiteral("Denti presenti")};
    return captions;
}

// A site count is shown with its share, as "count (share %)". A mean that is unavailable shows
// "-".
QStringList scoreValues(const perio::Scores& scores) {
    const auto sites = [&](int count, double share) {
        return QStringLiteral("%1 (%2)").arg(count).arg(percent(share));
    };
    const auto mm = [](const std::optional<double>& value) {
        return value ? decimal(*value) + QStringLiteral(" mm") : QStringLiteral("-");
    };
    return {percent(scores.plaquePercent()),
            percent(scores.bleedingPercent()),
            sites(scores.sites4to5, scores.share4to5()),
            sites(scores.sites6plus, scores.share6plus()),
            mm(scores.meanDepth()),
            mm(scores.meanAttachment()),
            QString::number(scores.teethPresent)};
}

// The pair is ordered by date, then by id, so changes always run from the older exam to the newer,
// whichever one is shown. For example, if the shown exam is the earlier one, the other becomes
// newer. Sites with no depth change, or with both depth and attachment unchanged, are skipped.
// Worsened sites get ▲ and are collected for the drawing. With no other exam the result is empty.
Comparison compare(const perio::Exam& shown, const std::optional<perio::Exam>& other) {
    Comparison result;
    if (!other)
        return result;
    const bool shownIsNewer =
        other->date < shown.date || (other->date == shown.date && other->id < shown.id);
    const perio::Exam& older = shownIsNewer ? *other : shown;
    const perio::Exam& newer = shownIsNewer ? shown : *other;
    for (const perio::SiteChange& change : perio::compare(older, newer)) {
        if (!change.depth || (*change.depth == 0 && *change.attachment == 0))
            continue;
        const SiteRef& site = change.site;
        QString line =
            QStringLiteral("%1 %2: profondità %3, attacco %4")
                .arg(perio::teeth()[site.tooth], perio::siteShortName(site.tooth, site.site),
                     signedMm(*change.depth), signedMm(*change.attachment));
        if (change.worsened()) {
            line += QStringLiteral(" ▲");
            result.worsened << site;
        }
        result.lines << line;
    }
    // When no site changed, a single line names both dates. Otherwise a heading with the dates and
    // the worsened count is put before the site lines.
    if (result.lines.isEmpty())
        result.lines << QStringLiteral("Nessuna variazione tra %1 e %2.")
                            .arg(date(older.date), date(newer.date));
    else
        result.lines.prepend(QStringLiteral("Dal %1 al %2, siti peggiorati: %3")
                                 .arg(date(older.date), date(newer.date))
                                 .arg(result.worsened.size()));
    return result;
}

// This gives one "date: plaque, bleeding" entry per exam, joined by "; ", and an empty string for
// no exams.
QString historyText(const QList<periodontalexams::ExamDate>& exams) {
    QStringList parts;
    for (const periodontalexams::ExamDate& exam : exams)
        parts << QStringLiteral("%1: placca %2, sanguinamento %3")
                     .arg(date(exam.date), percent(exam.scores.plaquePercent()),
                          percent(exam.scores.bleedingPercent()));
    return parts.join(QStringLiteral("; "));
}

void paintHistory(QPainter& painter, const QRectF& area,
                  const QList<periodontalexams::ExamDate>& exams, const QFont& font) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double textHeight = metrics.height();
    // The plot is inset on the left by the width of "100 " for the axis labels. It is inset by
    // half a text height at the top, one text height on the right, and 1.4 text heights at the
    // bottom, where the dates go.
    const QRectF plot = area.adjusted(metrics.horizontalAdvance(QStringLiteral("100 ")),
                                      textHeight / 2, -textHeight, -textHeight * 1.4);
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0));
    // Grid lines at 0, 50 and 100 % are drawn in grey, with their labels right-aligned in black.
    // The pen is switched back to grey for the next line.
    for (int p = 0; p <= 100; p += 50) {
        const double y = plot.bottom() - plot.height() * p / 100;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(area.left(), y - textHeight / 2, plot.left() - area.left() - 2, textHeight),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(p));
        painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0));
    }
    if (exams.isEmpty()) {
        painter.restore();
        return;
    }
    // A single exam is centred. Otherwise the exams are spread evenly from the left edge to the
    // right; for example, 3 exams on a 600-wide plot sit at offsets 0, 300 and 600.
    const auto x = [&](int i) {
        return exams.size() == 1 ? plot.center().x()
                                 : plot.left() + plot.width() * i / (exams.size() - 1);
    };
    // A percentage from 0 to 100 maps from the plot's bottom to its top. Each exam also gets a dot
    // of radius 2.5.
    const auto line = [&](const QColor& colour, double (perio::Scores::*score)() const) {
        QPolygonF points;
        for (int i = 0; i < exams.size(); ++i)
            points << QPointF(x(i),
                              plot.bottom() - plot.height() * (exams[i].scores.*score)() / 100);
        painter.setPen(QPen(colour, 2));
        painter.drawPolyline(points);
        painter.setBrush(colour);
        for (const QPointF& p : points)
            painter.drawEllipse(p, 2.5, 2.5);
    };
    line(periodontal::kPlaque, &perio::Scores::plaquePercent);
    line(periodontal::kBleeding, &perio::Scores::bleedingPercent);
    painter.setPen(Qt::black);
    // Dates under their points, inside the area, as many as fit: the first and the last always.
    const double dateWidth = metrics.horizontalAdvance(QStringLiteral("00/00/0000 "));
    double free = area.left();
    for (int i = 0; i < exams.size(); ++i) {
        // Each date is centred under its point and clamped inside the area. It is skipped if it
        // would overlap the last date drawn (free). A date other than the last is also skipped if
        // it would leave no room for a date at the right edge, which is kept for the last exam.
        const double left = std::clamp(x(i) - dateWidth / 2, area.left(), area.right() - dateWidth);
        const bool last = i + 1 == exams.size();
        if (left < free || (!last && left + dateWidth > area.right() - dateWidth))
            continue;
        painter.drawText(QRectF(left, plot.bottom() + 2, dateWidth, textHeight), Qt::AlignCenter,
                         date(exams[i].date));
        free = left + dateWidth;
    }
    painter.restore();
}

// This runs one query per header column. Blank lines are dropped, so the header may have fewer
// than three lines.
QStringList practiceHeader(Database& db) {
    QStringList lines;
    for (const char* column : {"intest1", "intest2", "intest3"}) {
        const QString line =
            db.scalar(QStringLiteral("SELECT %1 FROM Setup").arg(QLatin1String(column))).toString();
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// The order is practice header, title, patient line (with the birth date only if it is not blank),
// drawing, legend, scores and table. The comparison lines and the history are added only when an
// exam is compared. The drawing's worsened sites come from the same comparison whose lines are
// printed later.
void draw(PrintSurface& s, const Sheet& sheet) {
    s.setFont(kArial, 12, false, Qt::black, true);
    for (const QString& line : sheet.practice)
        s.printLine(line);
    s.blankLine();
    s.setFont(kArial, 16, false, Qt::black, true);
    s.printLine(QStringLiteral("Cartella parodontale"));
    s.setFont(kArial, 10);
    QString patient = QStringLiteral("Paziente: ") + sheet.patient;
    if (!sheet.birthDate.trimmed().isEmpty())
        patient += QStringLiteral(", nato/a il ") + sheet.birthDate;
    s.printLine(
        {{patient}, PrintSurface::tab(60), {QStringLiteral("Esame del ") + date(sheet.exam.date)}});
    s.blankLine();
    periodontal::Picture picture;
    picture.exam = sheet.exam;
    const Comparison comparison = compare(sheet.exam, sheet.compared);
    picture.worsened = comparison.worsened;
    // Narrower than the page, so the drawing, the scores and the table fit one A4 sheet.
    periodontal::print(s, picture, s.pageWidthTwips() * 7 / 10);
    s.setFont(kArial, 7);
    s.printWrapped(QStringLiteral("PS profondità di sondaggio, MG margine gengivale (recessione "
                                  "positiva), in mm; S sanguinamento, P placca, U suppurazione. "
                                  "Profondità di 4-5 mm in arancio, di 6 mm o più in rosso."));
    s.blankLine();
    s.setFont(kArial, 10);
    printScores(s, perio::score(sheet.exam));
    s.blankLine();
    printTable(s, sheet.exam);
    if (!sheet.compared)
        return;
    s.blankLine();
    s.setFont(kArial, 12, false, Qt::black, true);
    s.printLine(QStringLiteral("Confronto con l'esame del ") + date(sheet.compared->date));
    s.setFont(kArial, 8);
    for (const QString& line : comparison.lines)
        s.printLine(line);
    s.blankLine();
    s.setFont(kArial, 10, false, Qt::black, true);
    s.printLine(QStringLiteral("Storico: placca (blu) e sanguinamento (rosso), %"));
    // The history figure is half the page wide and a third as tall as it is wide. For example, an
    // 11000-twip page gives 5500 by 1833.
    const int width = s.pageWidthTwips() / 2;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8);
    s.drawFigure(
        width, width / 3,
        [&](QPainter& painter, const QRectF& area) {
            paintHistory(painter, area, sheet.history, font);
        },
        QStringLiteral("storico dei punteggi"));
}

} // namespace periodontalsheet
