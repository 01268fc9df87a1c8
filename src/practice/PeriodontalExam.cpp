// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PeriodontalExam.h"

#include <QStringList>

namespace perio {

namespace {

// Builds the 52 tooth names that every tooth index refers to, as FDI text. The 32 permanent teeth
// come first, quadrants 1 to 4 with positions 1 to 8, so index 0 is "11" and index 31 is "48". The
// 20 deciduous teeth follow, quadrants 5 to 8 with positions 1 to 5, so index 32 is "51".
QList<QString> buildTeeth() {
    QList<QString> all;
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        for (int position = 1; position <= 8; ++position)
            all << QString::number(quadrant * 10 + position);
    for (int quadrant = 5; quadrant <= 8; ++quadrant)
        for (int position = 1; position <= 5; ++position)
            all << QString::number(quadrant * 10 + position);
    return all;
}

// Takes an index into teeth(), not an FDI number, and reads the first digit of its name: index 13
// is "26", so the result is 2.
int quadrantOf(int tooth) {
    return teeth()[tooth].at(0).digitValue();
}

// Reads the second digit of the tooth's name, so index 13 ("26") gives 6.
int positionOf(int tooth) {
    return teeth()[tooth].at(1).digitValue();
}

QString number(const std::optional<int>& value) {
    return value ? QString::number(*value) : QString();
}

// Accepts only whole numbers within low to high, both ends included. Empty or non-numeric text
// fails toInt, so an empty field reads as no value.
std::optional<int> numberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// The walk along one side of an arch: a quadrant towards the midline, then the next one away
// from it (eight teeth each); each tooth's three sites of that side in the direction walked, the
// distal one first towards the midline and the mesial one first away from it.
void walk(QList<SiteRef>& path, const QList<int>& fdis, bool lingualSide) {
    // Each side's three sites in distal-to-mesial order. This order is used as it stands towards
    // the midline and reversed away from it.
    const std::array<int, 3> buccal{DistoBuccal, Buccal, MesioBuccal};
    const std::array<int, 3> lingual{DistoLingual, Lingual, MesioLingual};
    const std::array<int, 3>& sides = lingualSide ? lingual : buccal;
    // The first eight entries are the quadrant walked towards the midline, so this relies on fdis
    // holding two quadrants of eight, as quadrantTeeth gives.
    for (int i = 0; i < fdis.size(); ++i) {
        // Turns the FDI number back into an index: 18 gives 7.
        const int tooth = indexOf(QString::number(fdis[i]));
        const bool towardsMidline = i < 8;
        for (int k = 0; k < 3; ++k)
            path.append({tooth, towardsMidline ? sides[k] : sides[2 - k]});
    }
}

// Outwards lists positions from the midline out, otherwise from the back in. Quadrant 1 inwards is
// 18, 17, …, 11.
QList<int> quadrantTeeth(int quadrant, bool outwards) {
    QList<int> fdis;
    for (int p = 1; p <= 8; ++p)
        fdis << quadrant * 10 + (outwards ? p : 9 - p);
    return fdis;
}

// Four walks, each of 16 permanent teeth with 3 sites a tooth, give 192 references. Deciduous
// teeth never appear on the path.
QList<SiteRef> buildPath() {
    QList<SiteRef> path;
    walk(path, quadrantTeeth(1, false) + quadrantTeeth(2, true), false);
    walk(path, quadrantTeeth(2, false) + quadrantTeeth(1, true), true);
    walk(path, quadrantTeeth(3, false) + quadrantTeeth(4, true), true);
    walk(path, quadrantTeeth(4, false) + quadrantTeeth(3, true), false);
    return path;
}

// A zero whole gives 0 rather than dividing. For example, 12 of 96 gives 12.5.
double percent(int part, int whole) {
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

} // namespace

// Built once on first use and shared by every caller after that.
const QList<QString>& teeth() {
    static const QList<QString> all = buildTeeth();
    return all;
}

// Returns -1 for a name not in teeth().
int indexOf(const QString& fdi) {
    return int(teeth().indexOf(fdi));
}

// Quadrants 1 and 2 are the permanent upper teeth; 5 and 6 are the deciduous upper teeth.
bool isUpper(int tooth) {
    const int quadrant = quadrantOf(tooth);
    return quadrant == 1 || quadrant == 2 || quadrant == 5 || quadrant == 6;
}

// Deciduous teeth never get furcations. Positions 6 to 8 are molars. So 16 gives 3, 36 gives 2, 14
// gives 1 and 44 gives 0.
int furcationCount(int tooth) {
    if (tooth >= kPermanentTeeth)
        return 0;
    const int position = positionOf(tooth);
    if (position >= 6)
        return isUpper(tooth) ? 3 : 2;
    return isUpper(tooth) && position == 4 ? 1 : 0;
}

// Any site value other than the five named, including one out of range, falls through to the
// mesial inner name.
QString siteName(int tooth, int site) {
    const QString inner = isUpper(tooth) ? QStringLiteral("palatale") : QStringLiteral("linguale");
    switch (site) {
    case MesioBuccal:
        return QStringLiteral("mesio-vestibolare");
    case Buccal:
        return QStringLiteral("vestibolare");
    case DistoBuccal:
        return QStringLiteral("disto-vestibolare");
    case DistoLingual:
        return QStringLiteral("disto-") + inner;
    case Lingual:
        return inner;
    default:
        return QStringLiteral("mesio-") + inner;
    }
}

// Tooth 26 with DistoLingual gives "DP"; tooth 36 with the same site gives "DL".
QString siteShortName(int tooth, int site) {
    const QChar inner = isUpper(tooth) ? u'P' : u'L';
    switch (site) {
    case MesioBuccal:
        return QStringLiteral("MV");
    case Buccal:
        return QStringLiteral("V");
    case DistoBuccal:
        return QStringLiteral("DV");
    case DistoLingual:
        return QStringLiteral("D") + inner;
    case Lingual:
        return QString(inner);
    default:
        return QStringLiteral("M") + inner;
    }
}

// Depth 5 with margin 2 gives 7. With margin -1 it gives 4, and with no margin it gives 5.
std::optional<int> SiteValues::attachment() const {
    if (!depth)
        return std::nullopt;
    return *depth + margin.value_or(0);
}

// An empty tooth encodes to empty text. Otherwise the result is ten fields joined by ';': flags,
// mobility, three furcations, six depths, six margins, three six-character 0/1 strings and the
// note. A tooth with only a buccal depth of 3 encodes as
// "0;0;;,,;,3,,,,;,,,,,;000000;000000;000000;".
QString encode(const ToothValues& tooth) {
    if (tooth.isEmpty())
        return {};
    QStringList furcations, depths, margins;
    QString bleeding, plaque, suppuration;
    for (const std::optional<int>& f : tooth.furcation)
        furcations << number(f);
    for (const SiteValues& s : tooth.sites) {
        depths << number(s.depth);
        margins << number(s.margin);
        bleeding += s.bleeding ? u'1' : u'0';
        plaque += s.plaque ? u'1' : u'0';
        suppuration += s.suppuration ? u'1' : u'0';
    }
    // The note goes last, so it may hold any character.
    return QStringList{tooth.missing ? QStringLiteral("1") : QStringLiteral("0"),
                       tooth.implant ? QStringLiteral("1") : QStringLiteral("0"),
                       number(tooth.mobility),
                       furcations.join(u','),
                       depths.join(u','),
                       margins.join(u','),
                       bleeding,
                       plaque,
                       suppuration,
                       tooth.note}
        .join(u';');
}

// Text with fewer than ten fields decodes as an empty tooth.
ToothValues decode(const QString& stored) {
    ToothValues tooth;
    const QStringList parts = stored.split(u';');
    if (parts.size() < 10)
        return tooth;
    tooth.missing = parts[0] == u'1';
    tooth.implant = parts[1] == u'1';
    tooth.mobility = numberIn(parts[2], 0, kMobilityMax);
    const QStringList furcations = parts[3].split(u',');
    // Extra furcation values are ignored, and absent ones stay unset.
    for (int i = 0; i < kFurcations && i < furcations.size(); ++i)
        tooth.furcation[i] = numberIn(furcations[i], 0, kFurcationMax);
    const QStringList depths = parts[4].split(u',');
    const QStringList margins = parts[5].split(u',');
    for (int s = 0; s < kSites; ++s) {
        SiteValues& site = tooth.sites[s];
        if (s < depths.size())
            site.depth = numberIn(depths[s], kDepthMin, kDepthMax);
        if (s < margins.size())
            site.margin = numberIn(margins[s], kMarginMin, kMarginMax);
        // Past the end of a short flag string, mid gives empty text, so the remaining sites read
        // as false.
        site.bleeding = parts[6].mid(s, 1) == u'1';
        site.plaque = parts[7].mid(s, 1) == u'1';
        site.suppuration = parts[8].mid(s, 1) == u'1';
    }
    // The note is everything from the tenth field on, joined again, so a ';' in the note survives
    // encode and decode.
    tooth.note = parts.mid(9).join(u';');
    return tooth;
}

bool charted(const Exam& exam, int tooth) {
    return tooth < kPermanentTeeth || !exam.teeth[tooth].isEmpty();
}

double Scores::plaquePercent() const {
    return percent(plaqueSites, sitesExamined);
}

double Scores::bleedingPercent() const {
    return percent(bleedingSites, sitesExamined);
}

// These shares are over probed sites, not examined ones, so sites without a depth weigh in neither
// part nor whole.
double Scores::share4to5() const {
    return percent(sites4to5, sitesProbed);
}

double Scores::share6plus() const {
    return percent(sites6plus, sitesProbed);
}

// A depth sum of 60 over 20 probed sites gives 3.0.
std::optional<double> Scores::meanDepth() const {
    if (sitesProbed == 0)
        return std::nullopt;
    return double(depthSum) / sitesProbed;
}

std::optional<double> Scores::meanAttachment() const {
    if (sitesProbed == 0)
        return std::nullopt;
    return double(attachmentSum) / sitesProbed;
}

// Each tooth counted adds six examined sites, whether or not all were probed. So the plaque and
// bleeding scores are over every site of each tooth present.
Scores score(const Exam& exam) {
    Scores scores;
    for (int t = 0; t < int(exam.teeth.size()); ++t) {
        const ToothValues& tooth = exam.teeth[t];
        if (tooth.missing || !charted(exam, t))
            continue;
        ++scores.teethPresent;
        scores.sitesExamined += kSites;
        for (const SiteValues& site : tooth.sites) {
            scores.plaqueSites += site.plaque;
            scores.bleedingSites += site.bleeding;
            // An unprobed site still counts for plaque and bleeding, but not for any depth figure.
            if (!site.depth)
                continue;
            ++scores.sitesProbed;
            scores.depthSum += *site.depth;
            // attachment() always has a value when depth does, so dereferencing it here holds.
            scores.attachmentSum += *site.attachment();
            // A depth of 6 or more counts as deep, 4 or 5 as moderate, and below 4 as neither.
            if (*site.depth >= 6)
                ++scores.sites6plus;
            else if (*site.depth >= 4)
                ++scores.sites4to5;
        }
    }
    return scores;
}

// Built once on first use.
const QList<SiteRef>& probingPath() {
    static const QList<SiteRef> path = buildPath();
    return path;
}

// Only an increase of 2 mm or more counts. Depth 4 to 6 worsens, while 6 to 4 gives -2 and does
// not.
bool SiteChange::worsened() const {
    return (depth && *depth >= kWorsened) || (attachment && *attachment >= kWorsened);
}

// Covers only the path's sites, so permanent teeth only. A site where either exam lacks a depth is
// still listed, with both changes empty.
QList<SiteChange> compare(const Exam& older, const Exam& newer) {
    QList<SiteChange> changes;
    for (const SiteRef& ref : probingPath()) {
        const ToothValues& before = older.teeth[ref.tooth];
        const ToothValues& after = newer.teeth[ref.tooth];
        if (before.missing || after.missing)
            continue;
        const SiteValues& was = before.sites[ref.site];
        const SiteValues& is = after.sites[ref.site];
        SiteChange change{ref, std::nullopt, std::nullopt};
        if (was.depth && is.depth) {
            change.depth = *is.depth - *was.depth;
            // Was depth 4 with margin 1 (attachment 5), is depth 5 with margin 2 (attachment 7):
            // the change is +2.
            change.attachment = *is.attachment() - *was.attachment();
        }
        changes.append(change);
    }
    return changes;
}

// Both bounds are accepted. The message names the tooth by FDI number and the site by its full
// name.
QString checkDepth(int tooth, int site, int depth) {
    if (depth >= kDepthMin && depth <= kDepthMax)
        return {};
    return QStringLiteral("Dente %1, sito %2: la profondità di sondaggio va da %3 a %4 mm (%5 "
                          "non è accettato).")
        .arg(teeth()[tooth], siteName(tooth, site))
        .arg(kDepthMin)
        .arg(kDepthMax)
        .arg(depth);
}

// Accepts margins from -5 to 15, both included, so a negative margin passes.
QString checkMargin(int tooth, int site, int margin) {
    if (margin >= kMarginMin && margin <= kMarginMax)
        return {};
    return QStringLiteral("Dente %1, sito %2: il margine gengivale va da %3 a %4 mm (%5 "
                          "non è accettato).")
        .arg(teeth()[tooth], siteName(tooth, site))
        .arg(kMarginMin)
        .arg(kMarginMax)
        .arg(margin);
}

} // namespace perio
