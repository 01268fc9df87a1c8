// SPDX-License-Identifier: GPL-3.0-or-later

#include "agenda/AppointmentBook.h"
#include "common/Cp1252.h"
#include "common/QuotedLineFile.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Today is Thursday 05/03/2026. The template gives Thursdays 09:00-13:45 in slots 1-20 and
// 14:30-19:15 in slots 21-40; slot 1 is field 0, slot 9 field 15, slot 16 field 8, slot 17 field
// 63, slot 21 field 103, slot 40 field 116. Field 23 is the first row's name, field 72 its note.
const QDate kToday(2026, 3, 5);

class Agenda : public ::testing::Test {
protected:
    void SetUp() override { db = Database::create(t.databasePath(), t.clock().today()); }
    void open() {
        menu = &t.startToMenu();
        TestApp::click(menu, "Agenda");
        agenda = t.app().loaded<AppointmentBook>();
        ASSERT_NE(agenda, nullptr);
    }
    QString dayPath(const QDate& day) const { return ProgramFolder(t.folder()).agendaDayPath(day); }
    QByteArray dayFile(const QDate& day) const {
        QFile f(dayPath(day));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void writeDay(const QDate& day, const QByteArray& bytes) const {
        QDir().mkpath(ProgramFolder(t.folder()).agdPath());
        QFile f(dayPath(day));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString text(int index) const { return agenda->field(index)->text(); }
    // Types into a field and moves the focus on, as the user does.
    void type(int index, const QString& text, int next) {
        QLineEdit* edit = agenda->field(index);
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
        agenda->field(next)->setFocus();
        TestApp::settle();
    }
    QString caption() const { return agenda->findChild<QLabel*>("lblData")->text(); }

    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
    AppointmentBook* agenda = nullptr;
};

TEST_F(Agenda, PageHoldsEveryIndexOnceWhereTheLayoutPutsIt) {
    open();
    QSet<QString> names;
    for (int i = 0; i < AppointmentBook::kFields; ++i) {
        ASSERT_NE(agenda->field(i), nullptr) << i;
        EXPECT_EQ(agenda->field(i)->objectName(), QString("Text1(%1)").arg(i));
        names.insert(agenda->field(i)->objectName());
    }
    EXPECT_EQ(names.size(), AppointmentBook::kFields);
    // Index, left, top in pixels (15 twips each), and whether it is a bold time field.
    const struct {
        int index;
        int left;
        int top;
        bool bold;
    } cases[] = {{0, 40, 96, true},     {8, 40, 96 + 15 * 24, true}, {60, 40, 96 + 19 * 24, true},
                 {23, 88, 96, false},   {72, 240, 96, false},        {103, 392, 96, true},
                 {116, 392, 552, true}, {48, 440, 96, false},        {57, 592, 552, false},
                 {120, 40, 576, false}, {122, 40, 648, false},       {123, 40, 624, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(agenda->field(c.index)->pos(), QPoint(c.left, c.top)) << c.index;
        EXPECT_EQ(agenda->field(c.index)->font().bold(), c.bold) << c.index;
    }
    EXPECT_EQ(agenda->windowTitle(), "Agenda");
    for (const char* caption :
         {"Oggi", "Il giorno successivo", "Il giorno precedente", "Una settimana avanti",
          "Una settimana indietro", "Impostazione orario", "Menu", "Chiudi l'agenda"})
        EXPECT_NE(TestApp::button(agenda, caption), nullptr);
    auto* calendar = agenda->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(calendar->locale().language(), QLocale::Italian);
}

TEST_F(Agenda, DateNeverOpenedShowsTheTemplateAndLeavesAnEmptyFile) {
    open();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(t.app().activeScreen(), agenda);
    EXPECT_EQ(agenda->currentDate(), kToday);
    EXPECT_EQ(caption(), QString::fromUtf8("giovedì 5 marzo  2026"));
    EXPECT_EQ(agenda->findChild<QCalendarWidget*>()->selectedDate(), kToday);
    const struct {
        int index;
        const char* shown;
    } fields[] = {{0, "09:00"},  {1, "09:15"},   {15, "11:00"}, {8, "12:45"},   {63, "13:00"},
                  {60, "13:45"}, {103, "14:30"}, {88, "16:30"}, {116, "19:15"}, {23, ""},
                  {72, ""},      {120, ""},      {122, ""}};
    for (const auto& f : fields)
        EXPECT_EQ(text(f.index), f.shown) << f.index;
    EXPECT_EQ(dayFile(kToday), QByteArray());
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
}

TEST_F(Agenda, TypingANameWritesTheWholeDayOnLeavingTheField) {
    open();
    type(23, QString::fromUtf8("Rossi Niccolò"), 72);
    const QStringList items = quotedfile::parse(dayFile(kToday));
    ASSERT_EQ(items.size(), AppointmentBook::kFields);
    EXPECT_EQ(dayFile(kToday).count("\r\n"), AppointmentBook::kFields);
    EXPECT_EQ(items[23], QString::fromUtf8("Rossi Niccolò"));
    EXPECT_EQ(items[0], "09:00");
    EXPECT_EQ(items[103], "14:30");
    EXPECT_TRUE(dayFile(kToday).startsWith("\"09:00\"\r\n\"09:15\"\r\n"));
    EXPECT_TRUE(dayFile(kToday).contains("\"Rossi Niccol\xF2\"\r\n")) << "cp1252";

    // A time typed for the day stays in the day file only.
    type(0, "08:40", 23);
    EXPECT_EQ(quotedfile::parse(dayFile(kToday))[0], "08:40");
    EXPECT_EQ(
        db->scalar("SELECT \"1\" FROM Agenda WHERE giorno = ?", {QString::fromUtf8("giovedì")})
            .toString(),
        "09:00");

    // Leaving the day and coming back shows what was written.
    TestApp::click(agenda, "Il giorno successivo");
    EXPECT_EQ(text(23), "");
    TestApp::click(agenda, "Il giorno precedente");
    EXPECT_EQ(text(23), QString::fromUtf8("Rossi Niccolò"));
    EXPECT_EQ(text(0), "08:40");
}

TEST_F(Agenda, DayFilesOfEveryLengthFillTheFieldsInIndexOrder) {
    QByteArray long130;
    for (int i = 0; i < 130; ++i)
        long130 += "\"v" + QByteArray::number(i) + "\"\r\n";
    const struct {
        QDate day;
        QByteArray content;
        QStringList first3; // fields 0, 1, 2
        QString field3;
        QString field123;
        bool damaged; // the user is told once that the file looks damaged
    } cases[] = {
        {QDate(2026, 3, 6),
         "\"07:00\"\r\n\"07:30\"\r\n",
         {"07:00", "07:30", "09:30"},
         "09:45",
         "",
         false},
        {QDate(2026, 3, 7), "", {"09:00", "09:15", "09:30"}, "09:45", "", false},
        {QDate(2026, 3, 8), "\"\"\r\n", {"", "", ""}, "", "", false}, // Sunday: no times
        {QDate(2026, 3, 9), long130, {"v0", "v1", "v2"}, "v3", "v123", true},
        {QDate(2026, 3, 10),
         "\"a\x81\"\r\n\"unterminated",
         {"a\u0081", "unterminated", "09:30"},
         "09:45",
         "",
         true},
        {QDate(2026, 3, 11),
         "\x01\x02junk\x1b[0m",
         {"\u0001\u0002junk\u001b[0m", "09:15", "09:30"},
         "09:45",
         "",
         true},
    };
    for (const auto& c : cases)
        writeDay(c.day, c.content);
    open();
    for (const auto& c : cases) {
        t.dialogs().clear();
        agenda->showDate(c.day);
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        if (c.damaged) {
            ASSERT_EQ(t.dialogs().messages.size(), 1);
            EXPECT_EQ(t.dialogs().messages[0].text,
                      AppointmentBook::damagedDayMessage(c.day, dayPath(c.day)));
            agenda->showDate(c.day.addYears(1));
            agenda->showDate(c.day);
            EXPECT_EQ(t.dialogs().messages.size(), 1) << "told once";
        } else {
            EXPECT_TRUE(t.dialogs().messages.isEmpty());
        }
        EXPECT_EQ((QStringList{text(0), text(1), text(2)}), c.first3);
        EXPECT_EQ(text(3), c.field3);
        EXPECT_EQ(text(123), c.field123);
        // Moving through the fields without typing rewrites nothing.
        agenda->field(23)->setFocus();
        agenda->field(72)->setFocus();
        TestApp::settle();
        EXPECT_EQ(dayFile(c.day), c.content);
    }
    // Once edited, a long day keeps its 124 fields and nothing else.
    agenda->showDate(QDate(2026, 3, 9));
    type(23, "Bianchi", 72);
    const QStringList items = quotedfile::parse(dayFile(QDate(2026, 3, 9)));
    ASSERT_EQ(items.size(), AppointmentBook::kFields);
    EXPECT_EQ(items[23], "Bianchi");
    EXPECT_EQ(items[123], "v123");
}

TEST_F(Agenda, MovingTheDate) {
    open();
    const struct {
        const char* button;
        QDate expected;
    } steps[] = {
        {"Il giorno successivo", QDate(2026, 3, 6)},
        {"Una settimana avanti", QDate(2026, 3, 13)},
        {"Il giorno precedente", QDate(2026, 3, 12)},
        {"Una settimana indietro", QDate(2026, 3, 5)},
        {"Una settimana indietro", QDate(2026, 2, 26)},
        {"Oggi", kToday},
    };
    for (const auto& s : steps) {
        TestApp::click(agenda, s.button);
        EXPECT_EQ(agenda->currentDate(), s.expected) << s.button;
        EXPECT_EQ(agenda->findChild<QCalendarWidget*>()->selectedDate(), s.expected);
        EXPECT_TRUE(QFile::exists(dayPath(s.expected))) << s.button;
    }
    EXPECT_EQ(caption(), QString::fromUtf8("giovedì 5 marzo  2026"));
    emit agenda->findChild<QCalendarWidget*>()->clicked(QDate(2026, 3, 8));
    EXPECT_EQ(agenda->currentDate(), QDate(2026, 3, 8));
    EXPECT_EQ(caption(), "domenica 8 marzo  2026");
    EXPECT_EQ(text(0), "") << "Sunday's template is empty";
}

TEST_F(Agenda, AnotherScreenAndBackReturnsToToday) {
    open();
    type(23, "Verdi", 72);
    TestApp::click(agenda, "Una settimana avanti");
    TestApp::click(agenda, "Menu");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(agenda->isVisible()) << "the agenda stays open behind the menu";
    EXPECT_EQ(t.app().activeScreen(), menu);
    TestApp::click(menu, "Agenda");
    EXPECT_EQ(agenda->currentDate(), kToday);
    EXPECT_EQ(text(23), "Verdi");

    TestApp::click(agenda, "Il giorno successivo");
    TestApp::click(agenda, "Chiudi l'agenda");
    EXPECT_FALSE(agenda->isVisible());
    EXPECT_TRUE(menu->isVisible());
    t.app().show(*agenda);
    EXPECT_EQ(agenda->currentDate(), kToday);
    agenda->close();
    TestApp::settle();
    EXPECT_EQ(t.app().loaded<AppointmentBook>(), agenda) << "the close box hides the agenda";
    EXPECT_FALSE(agenda->isVisible());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(Agenda, TimeTemplateChangesOnlyDatesNotYetSaved) {
    const QDate saved(2026, 3, 19), fresh(2026, 3, 26);
    writeDay(saved, quotedfile::format({"09:00"}));
    open();
    type(0, "08:00", 1);
    type(103, "15:00", 1);

    t.dialogs().answers = {Dialogs::Answer::No};
    TestApp::click(agenda, "Impostazione orario");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    const Dialogs::Message asked = t.dialogs().messages[0];
    EXPECT_EQ(asked.text,
              QString::fromUtf8("In questo momento l'agenda è aperta sul giorno della settimana "
                                "'giovedì'. Vuoi che le impostazioni degli orari così come "
                                "appaiono oggi vengano mantenute anche per tutti i futuri giorni "
                                "della settimana di giovedì?"));
    EXPECT_EQ(asked.title, "A T T E N Z I O N E !!!!");
    EXPECT_EQ(asked.buttons, Dialogs::Buttons::YesNo);
    const QString thursday = QString::fromUtf8("giovedì");
    EXPECT_EQ(db->scalar("SELECT \"1\" FROM Agenda WHERE giorno = ?", {thursday}).toString(),
              "09:00");

    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(agenda, "Impostazione orario");
    EXPECT_EQ(db->scalar("SELECT \"1\" FROM Agenda WHERE giorno = ?", {thursday}).toString(),
              "08:00");
    EXPECT_EQ(db->scalar("SELECT \"21\" FROM Agenda WHERE giorno = ?", {thursday}).toString(),
              "15:00");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Agenda").toInt(), 7);

    agenda->showDate(fresh);
    EXPECT_EQ(text(0), "08:00");
    EXPECT_EQ(text(103), "15:00");
    agenda->showDate(saved);
    EXPECT_EQ(text(0), "09:00") << "a saved date keeps the times in its file";
    EXPECT_EQ(text(103), "15:00") << "where its file has no item, the template shows";
    agenda->showDate(QDate(2026, 3, 27));
    EXPECT_EQ(text(0), "09:00") << "other weekdays keep theirs";
}

TEST_F(Agenda, WeekdayWithoutARowShowsNoTimesUntilTheTemplateIsSet) {
    db->exec("DELETE FROM Agenda WHERE giorno = ?", {QString::fromUtf8("giovedì")});
    open();
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(text(103), "");
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
    type(0, "10:00", 1);
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(agenda, "Impostazione orario");
    EXPECT_EQ(
        db->scalar("SELECT \"1\" FROM Agenda WHERE giorno = ?", {QString::fromUtf8("giovedì")})
            .toString(),
        "10:00");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Agenda").toInt(), 7);
    agenda->showDate(kToday.addDays(7));
    EXPECT_EQ(text(0), "10:00");
}

TEST_F(Agenda, FileNameIsTheItalianLongDateWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    t.clock().set(QDateTime(QDate(2006, 3, 3), QTime(9, 0)));
    open();
    QLocale::setDefault(before);
    EXPECT_EQ(caption(), QString::fromUtf8("venerdì 3 marzo  2006"));
    const QStringList names = QDir(ProgramFolder(t.folder()).agdPath()).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(QFile::encodeName(names[0]), QByteArray("venerd\xC3\xAC 3 marzo  2006"));
}

// Makes a folder refuse new files, even for root (where the immutable flag does it); false
// when this machine offers no way.
bool makeUnwritable(const QString& folder, bool unwritable) {
    QFile::setPermissions(folder, unwritable
                                      ? QFile::ReadOwner | QFile::ExeOwner
                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile probe(folder + "/probe");
    if (unwritable && probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        QProcess::execute("chattr", {"+i", folder});
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            return false;
        }
    } else if (!unwritable) {
        QProcess::execute("chattr", {"-i", folder});
    }
    return true;
}

TEST_F(Agenda, UnwritableDayShowsWhyAndLosesNothing) {
    open();
    type(23, "Neri", 72);
    const QByteArray before = dayFile(kToday);
    const QString agd = ProgramFolder(t.folder()).agdPath();
    if (!makeUnwritable(agd, true))
        GTEST_SKIP() << "no way to make a folder unwritable here";
    type(22, "Gialli", 72);
    makeUnwritable(agd, false);

    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_TRUE(t.dialogs().messages[0].text.startsWith(
        QString::fromUtf8("Impossibile salvare l'agenda di giovedì 5 marzo  2026: ")))
        << t.dialogs().messages[0].text.toStdString();
    EXPECT_GT(t.dialogs().messages[0].text.size(), 55) << "the reason follows";
    EXPECT_EQ(dayFile(kToday), before);
    EXPECT_EQ(text(22), "Gialli");
    EXPECT_EQ(text(23), "Neri");
    EXPECT_EQ(QDir(agd).entryList(QDir::Files).size(), 1) << "no temporary file left behind";

    // Once the folder takes files again, the next focus loss writes the day.
    agenda->field(22)->setFocus();
    agenda->field(72)->setFocus();
    TestApp::settle();
    EXPECT_EQ(quotedfile::parse(dayFile(kToday))[22], "Gialli");
    EXPECT_EQ(t.dialogs().messages.size(), 1);
}

TEST_F(Agenda, EditedDayThatCannotBeWrittenKeepsTheAgendaOnIt) {
    open();
    const QString agd = ProgramFolder(t.folder()).agdPath();
    if (!makeUnwritable(agd, true))
        GTEST_SKIP() << "no way to make a folder unwritable here";
    agenda->field(23)->setText("Blu");
    TestApp::click(agenda, "Il giorno successivo");
    makeUnwritable(agd, false);
    EXPECT_EQ(agenda->currentDate(), kToday);
    EXPECT_EQ(text(23), "Blu");
    EXPECT_FALSE(t.dialogs().messages.isEmpty());
    TestApp::click(agenda, "Il giorno successivo");
    EXPECT_EQ(agenda->currentDate(), kToday.addDays(1));
    EXPECT_EQ(quotedfile::parse(dayFile(kToday))[23], "Blu");
}

} // namespace
