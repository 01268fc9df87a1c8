// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// A periodontal exam as values, with no storage and no widgets: six sites a tooth (probing depth,
// gingival margin, bleeding, plaque, suppuration), mobility, furcations, implant and a note a
// tooth; the attachment level and the full-mouth scores computed from them, the probing path the
// keyboard walks and the comparison of two exams.
namespace perio {

inline constexpr int kSites = 6;
inline constexpr int kFurcations = 3;
inline constexpr int kDepthMin = 0;
inline constexpr int kDepthMax = 15;
inline constexpr int kMarginMin = -5;
inline constexpr int kMarginMax = 15;
inline constexpr int kMobilityMax = 3;
inline constexpr int kFurcationMax = 3;
// A site that deepened or lost attachment by this much is marked as worsened.
inline constexpr int kWorsened = 2;

// Sites in the order stored: mesio-buccal, buccal, disto-buccal, disto-lingual/palatal,
// lingual/palatal, mesio-lingual/palatal.
enum Site { MesioBuccal, Buccal, DistoBuccal, DistoLingual, Lingual, MesioLingual };

// The teeth an exam holds: the 32 permanent teeth (quadrants 1-4, each from the midline out),
// then the 20 deciduous ones, as the works chart numbers them.
const QList<QString>& teeth();
inline constexpr int kPermanentTeeth = 32;
int indexOf(const QString& fdi);
bool isUpper(int tooth);
// Molars (and upper first premolars) have furcations to probe: upper molars three, lower two,
// upper first premolars one. 0 for the others.
int furcationCount(int tooth);

// "mesio-vestibolare", "palatale", "disto-linguale", ...
QString siteName(int tooth, int site);
// "MV", "P", "DL", ...
QString siteShortName(int tooth, int site);

struct SiteValues {
    std::optional<int> depth;  // mm, 0-15
    std::optional<int> margin; // mm, recession positive, a swelling negative, -5 to 15
    bool bleeding = false;
    bool plaque = false;
    bool suppuration = false;

    // Depth + recession: an untyped margin counts as 0; nothing without a depth.
    std::optional<int> attachment() const;
    bool operator==(const SiteValues&) const = default;
};

struct ToothValues {
    bool missing = false;
    bool implant = false;
    std::optional<int> mobility;
    std::array<std::optional<int>, kFurcations> furcation{};
    std::array<SiteValues, kSites> sites{};
    QString note;

    bool isEmpty() const { return *this == ToothValues{}; }
    bool operator==(const ToothValues&) const = default;
};

// A tooth as one stored text, and back. Reading trusts nothing: a value out of its range or not
// a number is left out, never fails.
QString encode(const ToothValues& tooth);
ToothValues decode(const QString& stored);

struct Exam {
    qint64 id = 0;
    qint64 patientId = 0;
    QDate date;
    std::array<ToothValues, 52> teeth{};
};

// What the scores are computed from, all counts and sums of whole millimetres, so the stored
// figures are exact.
struct Scores {
    int teethPresent = 0;  // teeth not missing: the permanent ones and deciduous ones charted
    int sitesExamined = 0; // six a tooth present
    int sitesProbed = 0;   // sites with a depth
    int plaqueSites = 0;
    int bleedingSites = 0;
    int sites4to5 = 0;
    int sites6plus = 0;
    int depthSum = 0;
    int attachmentSum = 0;

    // Full-mouth plaque and bleeding scores: sites with plaque (bleeding) over sites examined, %.
    double plaquePercent() const;
    double bleedingPercent() const;
    // Shares of the sites probed, %.
    double share4to5() const;
    double share6plus() const;
    // Means over the sites probed, mm; nothing with no site probed.
    std::optional<double> meanDepth() const;
    std::optional<double> meanAttachment() const;
    bool operator==(const Scores&) const = default;
};

Scores score(const Exam& exam);

// Whether a tooth is in the exam: every permanent tooth, a deciduous one holding any value.
bool charted(const Exam& exam, int tooth);

struct SiteRef {
    int tooth = 0; // index in teeth()
    int site = 0;
    bool operator==(const SiteRef&) const = default;
};

// The usual probing path over the permanent teeth: upper buccal 18 to 28, upper palatal 28 to 18,
// lower lingual 38 to 48, lower buccal 48 to 38; each tooth's three sites in the direction walked.
const QList<SiteRef>& probingPath();

// What happened between two exams at one site: the change in depth and in attachment level
// (newer minus older; nothing where either exam lacks a depth).
struct SiteChange {
    SiteRef site;
    std::optional<int> depth;
    std::optional<int> attachment;
    bool worsened() const;
};

// Every site of a tooth present in both exams, in path order.
QList<SiteChange> compare(const Exam& older, const Exam& newer);

// Checks on typed values: an empty text when the value fits, else the message naming the site.
QString checkDepth(int tooth, int site, int depth);
QString checkMargin(int tooth, int site, int margin);

} // namespace perio
