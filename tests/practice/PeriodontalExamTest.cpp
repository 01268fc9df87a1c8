// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PeriodontalExam.h"
#include "practice/PeriodontalExams.h"

#include "practice/Erasure.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "support/LedgerRows.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace perio;

// Gives the index in the exam's tooth array from the tooth's FDI name.
int tooth(const char* fdi) {
    return indexOf(QString::fromLatin1(fdi));
}

// Depths (and margins) of one tooth's six sites; -99 for a site not typed.
void probe(Exam& exam, const char* fdi, std::array<int, 6> depths,
           std::array<int, 6> margins = {}) {
    // A depth of -99 leaves the depth unset and a margin of 0 leaves the margin unset, so this
    // helper cannot record a margin of exactly 0.
    for (int s = 0; s < kSites; ++s) {
        SiteValues& site = exam.teeth[tooth(fdi)].sites[s];
        if (depths[s] != -99)
            site.depth = depths[s];
        if (margins[s] != 0)
            site.margin = margins[s];
    }
}

Exam withMissing(std::initializer_list<const char*> missing) {
    Exam exam;
    for (const char* fdi : missing)
        exam.teeth[tooth(fdi)].missing = true;
    return exam;
}

// Only permanent teeth are marked missing here, so a deciduous tooth such as 55 still counts once
// it is charted.
Exam allMissingBut(std::initializer_list<const char*> present) {
    Exam exam;
    for (int t = 0; t < kPermanentTeeth; ++t)
        exam.teeth[t].missing = true;
    for (const char* fdi : present)
        exam.teeth[tooth(fdi)].missing = false;
    return exam;
}

TEST(PeriodontalExam, ScoresOfSmallExamsWorkedOutByHand) {
    // 28 teeth; 16 probed: depths 3 2 4 5 2 6, margins 1 0 -1 (none) 2 0; attachment 4 2 3 5 4 6.
    Exam a = withMissing({"18", "28", "38", "48"});
    // Attachment is expected as depth plus margin, with an unset margin counting as 0. So the six
    // sites sum to 22 in depth and 24 in attachment.
    probe(a, "16", {3, 2, 4, 5, 2, 6}, {1, 0, -1, 0, 2, 0});
    a.teeth[tooth("16")].sites[2].bleeding = a.teeth[tooth("16")].sites[5].bleeding = true;
    a.teeth[tooth("16")].sites[0].plaque = true;
    a.teeth[tooth("18")].sites[0].plaque = true; // a missing tooth counts for nothing

    // 11 and 21, and the deciduous 55 charted: 18 sites examined.
    Exam b = allMissingBut({"11", "21"});
    probe(b, "11", {2, 2, 2, 2, 2, 2});
    for (SiteValues& site : b.teeth[tooth("11")].sites)
        site.plaque = true;
    probe(b, "21", {7, 1, 1, 1, 1, 1}, {-2, 5, 0, 0, 0, 0});
    b.teeth[tooth("21")].sites[0].bleeding = true;
    probe(b, "55", {-99, 3, -99, -99, -99, -99});

    const Exam none = allMissingBut({});

    // Plaque and bleeding are taken over all sites of present teeth: for a, 1 and 2 out of 168.
    // The 4–5 mm and 6 mm shares and the means are taken over probed sites only: 2 and 1 out of 6,
    // and mean attachment 24/6 = 4. In b, tooth 55 adds one present tooth and one probed site at 3
    // mm. That gives 13 probed sites, a depth sum of 12+12+3 = 27 and an attachment sum of 12+15+3
    // = 30. With no teeth, every percentage is 0 and both means are empty.
    const struct {
        const char* name;
        Exam exam;
        Scores scores;
        double plaque, bleeding, share4to5, share6plus;
        std::optional<double> meanDepth, meanAttachment;
    } cases[] = {
        {"a",
         a,
         {28, 168, 6, 1, 2, 2, 1, 22, 24},
         100.0 / 168,
         200.0 / 168,
         100.0 * 2 / 6,
         100.0 / 6,
         22.0 / 6,
         4.0},
        {"b",
         b,
         {3, 18, 13, 6, 1, 0, 1, 27, 30},
         100.0 * 6 / 18,
         100.0 / 18,
         0.0,
         100.0 / 13,
         27.0 / 13,
         30.0 / 13},
        {"none", none, {}, 0.0, 0.0, 0.0, 0.0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Scores s = score(c.exam);
        EXPECT_EQ(s, c.scores) << c.name;
        EXPECT_DOUBLE_EQ(s.plaquePercent(), c.plaque) << c.name;
        EXPECT_DOUBLE_EQ(s.bleedingPercent(), c.bleeding) << c.name;
        EXPECT_DOUBLE_EQ(s.share4to5(), c.share4to5) << c.name;
        EXPECT_DOUBLE_EQ(s.share6plus(), c.share6plus) << c.name;
        EXPECT_EQ(s.meanDepth().has_value(), c.meanDepth.has_value()) << c.name;
        if (c.meanDepth) {
            EXPECT_DOUBLE_EQ(*s.meanDepth(), *c.meanDepth) << c.name;
            EXPECT_DOUBLE_EQ(*s.meanAttachment(), *c.meanAttachment) << c.name;
        }
    }
}

TEST(PeriodontalExam, ThePathWalksTheUsualOrderSiteBySite) {
    // The 192 sites run along the upper buccal side from 18 to 28, back along the palatal side to
    // 18, along the lower lingual side from 38 to 48, then back along the buccal side to 38.
    // Within each tooth the sites follow the direction of travel, so they flip at the midline:
    // index 23 is 11 MV and index 24 is 21 MV.
    const QList<SiteRef>& path = probingPath();
    ASSERT_EQ(path.size(), 32 * 6);
    const auto at = [&](int i) {
        return teeth()[path[i].tooth] + u' ' + siteShortName(path[i].tooth, path[i].site);
    };
    const struct {
        int index;
        const char* site;
    } cases[] = {{0, "18 DV"},   {1, "18 V"},    {2, "18 MV"},   {21, "11 DV"},  {23, "11 MV"},
                 {24, "21 MV"},  {47, "28 DV"},  {48, "28 DP"},  {50, "28 MP"},  {71, "21 MP"},
                 {72, "11 MP"},  {95, "18 DP"},  {96, "38 DL"},  {119, "31 ML"}, {120, "41 ML"},
                 {143, "48 DL"}, {144, "48 DV"}, {167, "41 MV"}, {168, "31 MV"}, {191, "38 DV"}};
    for (const auto& c : cases)
        EXPECT_EQ(at(c.index), QString::fromLatin1(c.site)) << c.index;
    // Every site of every permanent tooth once.
    QSet<int> seen;
    // Folding tooth and site into one number shows that the 192 entries are all distinct.
    for (const SiteRef& ref : path)
        seen.insert(ref.tooth * kSites + ref.site);
    EXPECT_EQ(seen.size(), path.size());
}

TEST(PeriodontalExam, ATextReadsBackAndHostileTextLosesOnlyWhatIsOutOfRange) {
    ToothValues t;
    t.implant = true;
    t.mobility = 2;
    t.furcation = {1, std::nullopt, 3};
    // Depth 15 and margin -5 sit at the edges of the accepted ranges, and the note holds both
    // separators, ; and ,. All of these must survive the round trip.
    t.sites[0] = {15, -5, true, false, true};
    t.sites[4] = {0, 15, false, true, false};
    t.note = "sonda; dolore, 3";
    EXPECT_EQ(decode(encode(t)), t);
    EXPECT_TRUE(encode(ToothValues{}).isEmpty());

    // Each value is checked on its own. Mobility 9, furcation 4 and -1, depths 16 and -1 and one
    // too large for an integer, margin -6, and non-numbers all become unset. The valid values next
    // to them are kept: furcation 2, depth 3 and margin 2.
    const ToothValues hostile = decode("1;x;9;4,-1,2;16,3,a,,-1,99999999999;-6,2;1z;;111111111;");
    EXPECT_TRUE(hostile.missing);
    EXPECT_FALSE(hostile.implant);
    EXPECT_FALSE(hostile.mobility);
    EXPECT_EQ(hostile.furcation[2], 2);
    EXPECT_FALSE(hostile.furcation[0]);
    EXPECT_FALSE(hostile.sites[0].depth);
    EXPECT_EQ(hostile.sites[1].depth, 3);
    EXPECT_FALSE(hostile.sites[5].depth);
    EXPECT_EQ(hostile.sites[1].margin, 2);
    EXPECT_TRUE(hostile.sites[0].bleeding);
    EXPECT_TRUE(hostile.sites[5].suppuration);
    // Text with no recognisable fields gives empty values rather than an error.
    EXPECT_EQ(decode("garbage"), ToothValues{});
}

TEST(PeriodontalExam, TheComparisonGivesEachSiteItsChangeAndMarksTheWorsened) {
    Exam older = withMissing({"18"});
    // Tooth 17 is missing only in the newer exam, yet it is left out of the comparison along with
    // 18.
    Exam newer = withMissing({"18", "17"});
    probe(older, "16", {3, 2, 4, 5, 2, 6}, {0, 0, 1, 0, 0, 0});
    probe(newer, "16", {5, 2, 3, 5, 2, -99}, {0, 1, 3, 0, 0, 0});
    const QList<SiteChange> changes = compare(older, newer);
    EXPECT_EQ(changes.size(), (32 - 2) * 6) << "a tooth missing in either exam is left out";
    const auto of = [&](int site) {
        for (const SiteChange& c : changes)
            if (c.site == SiteRef{tooth("16"), site})
                return c;
        return SiteChange{};
    };
    // Worked for tooth 16: at the mesio-buccal site, depth 3→5 and attachment 3→5 give +2 and +2,
    // so it is worsened. At the disto-buccal site, depth 4→3 with margin 1→3 gives attachment 5→6,
    // a change of 1 that is not worsened. The mesio-lingual site, unprobed in the newer exam, has
    // no change at all.
    const struct {
        int site;
        std::optional<int> depth, attachment;
        bool worsened;
    } cases[] = {{MesioBuccal, 2, 2, true},
                 {Buccal, 0, 1, false},
                 {DistoBuccal, -1, 1, false},
                 {DistoLingual, 0, 0, false},
                 {MesioLingual, std::nullopt, std::nullopt, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(of(c.site).depth, c.depth) << c.site;
        EXPECT_EQ(of(c.site).attachment, c.attachment) << c.site;
        EXPECT_EQ(of(c.site).worsened(), c.worsened) << c.site;
    }
    newer.teeth[tooth("16")].sites[Buccal].margin = 3; // attachment 2 -> 5: worsened alone
    for (const SiteChange& c : compare(older, newer)) {
        if (c.site == SiteRef{tooth("16"), Buccal}) {
            EXPECT_EQ(c.attachment, 3);
            EXPECT_TRUE(c.worsened());
        }
    }
}

// Depth runs from 0 to 15 mm and margin from -5 to 15 mm. The message names the tooth and the site
// in words, and the site name depends on the arch, so an upper tooth's lingual side reads as
// palatal.
TEST(PeriodontalExam, OutOfRangeValuesAreRefusedNamingTheSite) {
    EXPECT_TRUE(checkDepth(tooth("16"), MesioBuccal, 15).isEmpty());
    EXPECT_EQ(checkDepth(tooth("16"), MesioBuccal, 16),
              "Dente 16, sito mesio-vestibolare: la profondità di sondaggio va da 0 a 15 mm (16 "
              "non è accettato).");
    EXPECT_TRUE(checkMargin(tooth("36"), Lingual, -5).isEmpty());
    EXPECT_EQ(checkMargin(tooth("36"), Lingual, -6),
              "Dente 36, sito linguale: il margine gengivale va da -5 a 15 mm (-6 non è "
              "accettato).");
    EXPECT_EQ(siteName(tooth("26"), DistoLingual), "disto-palatale");
}

TEST(PeriodontalExams, StartsOnePerDateWithTheMissingTeethAndStoresScores) {
    TempDatabase t;
    Database& db = t.db();
    const QDate day(2026, 12, 14);
    // A second start for the same card and date returns the existing exam. The missing teeth given
    // at the first start are stored with it.
    const qint64 id =
        periodontalexams::start(db, 1, day, {tooth("18"), tooth("28"), tooth("38"), tooth("48")});
    EXPECT_EQ(periodontalexams::start(db, 1, day, {}), id) << "one exam per card and date";
    const qint64 other = periodontalexams::start(db, 2, day, {});
    EXPECT_NE(other, id);

    ToothValues typed;
    typed.sites[0].depth = 6;
    typed.sites[0].bleeding = true;
    // Nothing is stored yet for 16, so the empty shown tooth matches the row and nothing is
    // refused.
    const auto written = periodontalexams::writeTooth(db, id, tooth("16"), {}, typed);
    EXPECT_TRUE(written.refused.isEmpty());

    const Exam exam = periodontalexams::read(db, id);
    EXPECT_EQ(exam.patientId, 1);
    EXPECT_EQ(exam.date, day);
    EXPECT_TRUE(exam.teeth[tooth("48")].missing);
    EXPECT_EQ(exam.teeth[tooth("16")], typed);
    // Each listed date carries the scores computed from its exam: one site at 6 mm, and 28 teeth
    // present with the four third molars missing.
    const QList<periodontalexams::ExamDate> list = periodontalexams::listOf(db, 1);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].scores, score(exam));
    EXPECT_EQ(list[0].scores.sites6plus, 1);
    EXPECT_EQ(list[0].scores.teethPresent, 28);

    // Once the exam is removed, both reading and writing it throw StoreError.
    periodontalexams::remove(db, other);
    EXPECT_THROW(periodontalexams::read(db, other), StoreError);
    EXPECT_THROW(periodontalexams::writeTooth(db, other, 0, {}, typed), StoreError);
}

// Two workstations typing into one exam: other sites are both kept; a site changed elsewhere
// since it was shown keeps the other workstation's value and is named.
TEST(PeriodontalExams, ASiteChangedElsewhereIsNotOverwritten) {
    TempDatabase t;
    Database& db = t.db();
    const qint64 id = periodontalexams::start(db, 1, QDate(2026, 12, 14), {});
    const ToothValues shown; // both workstations showed 26 empty
    ToothValues first;
    first.sites[0].depth = 4;
    first.sites[1].depth = 3;
    periodontalexams::writeTooth(db, id, tooth("26"), shown, first);

    ToothValues second;
    second.sites[0].depth = 7; // the same site: refused
    second.sites[2].depth = 5; // another site: kept
    second.sites[1].depth = 3; // the same value as stored: no conflict
    // Each site is judged alone against what was shown. Site 0 was empty when shown but now holds
    // 4, so the 7 is refused. Site 1 already holds the typed 3, so there is no conflict. Site 2 is
    // still empty, so the 5 goes in.
    const auto written = periodontalexams::writeTooth(db, id, tooth("26"), shown, second);
    ASSERT_EQ(written.refused.size(), 1);
    EXPECT_EQ(written.refused[0].column, "Dente 26, mesio-vestibolare, profondità");
    EXPECT_EQ(written.refused[0].value, "7");
    const ToothValues stored = periodontalexams::read(db, id).teeth[tooth("26")];
    // written.stored reports the merged tooth as it ends up in the row.
    EXPECT_EQ(stored, written.stored);
    EXPECT_EQ(stored.sites[0].depth, 4);
    EXPECT_EQ(stored.sites[1].depth, 3);
    EXPECT_EQ(stored.sites[2].depth, 5);
}

// A tooth a damaged copy or another program left unreadable is shown as far as it can be read
// and written over by what is typed, never stuck.
TEST(PeriodontalExams, AnUnreadableToothIsWrittenOver) {
    TempDatabase t;
    Database& db = t.db();
    const qint64 id = periodontalexams::start(db, 1, QDate(2026, 12, 14), {});
    // The damaged Dente16 values are a text with unreadable fields and, outside the server engine,
    // also raw bytes and an integer.
    QList<QVariant> damaged{QStringLiteral("1;;x;;9,9;")};
    if (!testengine::onServer())
        damaged << QByteArray("\x00\xff;1", 5) << 42;
    ToothValues typed;
    typed.sites[Lingual].depth = 3;
    for (const QVariant& value : damaged) {
        db.exec("UPDATE EsamiParodontali SET Dente16 = ? WHERE ID = ?", {value, id});
        const ToothValues shown = periodontalexams::read(db, id).teeth[tooth("16")];
        // Because the value read back is passed as shown, each damaged value is replaced by the
        // typed tooth with no refusal.
        const auto written = periodontalexams::writeTooth(db, id, tooth("16"), shown, typed);
        EXPECT_TRUE(written.refused.isEmpty()) << value.toString().toStdString();
        EXPECT_EQ(periodontalexams::read(db, id).teeth[tooth("16")], typed);
    }
}

TEST(PeriodontalExams, AFifthVersionPracticeGetsTheExamsTable) {
    QTemporaryDir dir;
    const QString location = testengine::newLocation(dir.path());
    {
        // This is a practice marked version 5 that has no exams table. The inner scope closes it
        // before it is opened again.
        auto older = Database::create(location, QDate(2026, 12, 14));
        older->exec("DROP TABLE EsamiParodontali");
        older->connection().setVersionMark(schema::kApplicationId, 5);
    }
    auto db = Database::open(location);
    // Opening it raises the version mark to the current one and adds the table with every column
    // of the schema. That includes the rule of one exam per card and date, which the direct insert
    // below breaks.
    EXPECT_EQ(db->connection().versionMark().second, schema::kVersion);
    EXPECT_EQ(db->connection().columnsOf("EsamiParodontali").size(),
              schema::table("EsamiParodontali")->columns.size());
    periodontalexams::start(*db, 1, QDate(2026, 12, 14), {});
    EXPECT_THROW(db->exec("INSERT INTO EsamiParodontali (IDPaziente, Data) "
                          "VALUES (1, '2026-12-14')"),
                 StoreError)
        << "one exam per card and date";
}

TEST(PeriodontalExams, ExamsGoWithTheirCardInTheErasures) {
    TempDatabase t;
    Database& db = t.db();
    // Card 3 is made with a daf value and is among the cards removeIrregularCards takes away,
    // together with its exams. Card 1 and its exam stay until eraseAll empties the table.
    insertCard(db, 3, "IRREGOLARE", {"daf"}, {"€ 35,00"});
    for (qint64 card : {1, 3})
        periodontalexams::start(db, card, QDate(2026, 12, 14), {});
    erasure::removeIrregularCards(db);
    EXPECT_TRUE(periodontalexams::listOf(db, 3).isEmpty());
    EXPECT_EQ(periodontalexams::listOf(db, 1).size(), 1);
    erasure::eraseAll(db);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EsamiParodontali").toInt(), 0);
}

} // namespace
