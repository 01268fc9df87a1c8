// SPDX-License-Identifier: GPL-3.0-or-later

#include "agenda/AppointmentBook.h"
#include "common/QuotedLineFile.h"
#include "practice/AppointmentDays.h"
#include "practice/ProgramFiles.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "support/Printers.h"
#include "support/TestApp.h"
#include "support/TestEngine.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Today is Thursday 05/03/2026. The template gives Thursdays 09:00-13:45 in slots 1-20 and
// 14:30-19:15 in slots 21-40; slot 1 is field 0, slot 9 field 15, slot 16 field 8, slot 17 field
// 63, slot 21 field 103, slot 40 field 116. Field 23 is the first row's name, field 72 its note.
const QDate kToday(2026, 3, 5);

// open() walks from the main menu into the agenda. type() reproduces a user edit followed by the
// focus loss, which the tests expect to store the day.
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
    agendadays::StoredDay stored(const QDate& day) const { return agendadays::read(*db, day); }
    QString storedLine(const QDate& day, int index) const {
        return stored(day).lines.value(index).value_or("<none>");
    }
    // Day files in the program folder, taken into the store as an older practice's are.
    void importDays(const QList<std::pair<QDate, QByteArray>>& days) const {
        // The day files are written first and then imported into the store; the tests expect the
        // agenda itself never to create this folder.
        QDir().mkpath(ProgramFolder(t.folder()).agdPath());
        for (const auto& [day, bytes] : days) {
            QFile f(dayPath(day));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        programfiles::importFrom(*db, ProgramFolder(t.folder()));
    }
    QString text(int index) const { return agenda->field(index)->text(); }
    // Types into a field and moves the focus on, as the user does.
    void type(int index, const QString& text, int next) {
        QLineEdit* edit = agenda->field(index);
        edit->setFocus();
        // Selecting everything before the insert makes the typed text replace the field's
        // contents.
        edit->selectAll();
        edit->insert(text);
        // Moving the focus to another field is what the tests rely on to store the day, and settle
        // lets the write run.
        agenda->field(next)->setFocus();
        TestApp::settle();
    }
    QString caption() const { return agenda->findChild<QLabel*>("lblData")->text(); }
    bool agdMade() const { return QDir(ProgramFolder(t.folder()).agdPath()).exists(); }

    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
    AppointmentBook* agenda = nullptr;
};

TEST_F(Agenda, PageHoldsEveryIndexOnceWhereTheLayoutPutsIt) {
    open();
    QSet<QString> names;
    // Every index up to kFields has a field named Text1(index); the set's size proves that no two
    // fields share a name.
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
    // The calendar starts its weeks on Monday and uses the Italian locale.
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(calendar->locale().language(), QLocale::Italian);
}

TEST_F(Agenda, DateNeverOpenedShowsTheTemplateAndStoresNothing) {
    open();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(t.app().activeScreen(), agenda);
    EXPECT_EQ(agenda->currentDate(), kToday);
    // The caption has two spaces before the year.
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
    // Merely showing a date stores nothing and creates no day folder.
    EXPECT_FALSE(stored(kToday).exists);
    EXPECT_FALSE(agdMade()) << "no day files any more";
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
}

TEST_F(Agenda, TypingANameStoresTheWholeDayOnLeavingTheField) {
    open();
    type(23, QString::fromUtf8("Rossi Niccolò"), 72);
    agendadays::StoredDay day = stored(kToday);
    // The first write stores the whole page, all kFields lines, and not just the field that
    // changed.
    EXPECT_EQ(day.heldLines().size(), AppointmentBook::kFields) << "the whole page, as a file";
    EXPECT_EQ(day.lines[23], QString::fromUtf8("Rossi Niccolò"));
    EXPECT_EQ(day.lines[0], "09:00");
    EXPECT_EQ(day.lines[103], "14:30");
    EXPECT_EQ(day.lines[72], "");

    // A time typed for the day stays in the day only.
    type(0, "08:40", 23);
    EXPECT_EQ(storedLine(kToday, 0), "08:40");
    // Column "1" of the giovedì row in Agenda is the weekday template's first time, which a day's
    // own edit leaves at 09:00.
    EXPECT_EQ(
        db->scalar("SELECT \"1\" FROM Agenda WHERE giorno = ?", {QString::fromUtf8("giovedì")})
            .toString(),
        "09:00");

    // Leaving the day and coming back shows what was stored.
    TestApp::click(agenda, "Il giorno successivo");
    EXPECT_EQ(text(23), "");
    TestApp::click(agenda, "Il giorno precedente");
    EXPECT_EQ(text(23), QString::fromUtf8("Rossi Niccolò"));
    EXPECT_EQ(text(0), "08:40");
    EXPECT_FALSE(stored(kToday.addDays(1)).exists) << "a day only looked at stays unstored";
    EXPECT_FALSE(agdMade());
}

// Every way of leaving a field typed in stores it, and the agenda shows it when it comes back.
TEST_F(Agenda, RoadsThroughTheAgendaStoreWhatIsTypedAndShowItAgain) {
    open();
    const struct {
        const char* road;
        std::function<void(AppointmentBook&)> leave;
    } roads[] = {
        {"another field", [](AppointmentBook& a) { a.field(72)->setFocus(); }},
        {"the next day", [](AppointmentBook& a) { TestApp::click(&a, "Il giorno successivo"); }},
        {"the day before", [](AppointmentBook& a) { TestApp::click(&a, "Il giorno precedente"); }},
        {"a week on", [](AppointmentBook& a) { TestApp::click(&a, "Una settimana avanti"); }},
        {"a week back", [](AppointmentBook& a) { TestApp::click(&a, "Una settimana indietro"); }},
        {"the calendar",
         [](AppointmentBook& a) {
             emit a.findChild<QCalendarWidget*>()->clicked(QDate(2026, 4, 1));
         }},
        {"the menu (deactivated)", [](AppointmentBook& a) { TestApp::click(&a, "Menu"); }},
        {"Chiudi l'agenda", [](AppointmentBook& a) { TestApp::click(&a, "Chiudi l'agenda"); }},
        {"the close box", [](AppointmentBook& a) { a.close(); }},
        {"the window closing", [this](AppointmentBook& a) { t.app().closeScreen(a); }},
    };
    // Each road types into its own field, counting down from 23 to 14, so no road's text can be
    // mistaken for an earlier one.
    int index = 23;
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        const QString typed = QString::fromUtf8(r.road);
        QLineEdit* edit = agenda->field(index);
        edit->setFocus();
        edit->selectAll();
        edit->insert(typed);
        r.leave(*agenda);
        TestApp::settle();
        EXPECT_EQ(storedLine(kToday, index), typed);

        // The agenda is fetched again after each road because some roads close its window;
        // reopening it must land on today and show the text.
        t.app().show(*menu);
        TestApp::click(menu, "Agenda");
        agenda = t.app().loaded<AppointmentBook>();
        ASSERT_NE(agenda, nullptr);
        EXPECT_EQ(agenda->currentDate(), kToday);
        EXPECT_EQ(text(index), typed);
        --index;
    }
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << t.dialogs().texts().join('\n').toStdString();
}

TEST_F(Agenda, ImportedDayFilesOfEveryLengthFillTheFieldsInIndexOrder) {
    // 130 lines are more than the page's kFields fields.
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
    QList<std::pair<QDate, QByteArray>> files;
    for (const auto& c : cases)
        files.append({c.day, c.content});
    importDays(files);
    open();
    for (const auto& c : cases) {
        t.dialogs().clear();
        agenda->showDate(c.day);
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        if (c.damaged) {
            ASSERT_EQ(t.dialogs().messages.size(), 1);
            EXPECT_EQ(t.dialogs().messages[0].text,
                      AppointmentBook::damagedDayMessage(c.day, dayPath(c.day)));
            // Leaving the day and coming back does not repeat the warning: each damaged day is
            // reported only once.
            agenda->showDate(c.day.addYears(1));
            agenda->showDate(c.day);
            EXPECT_EQ(t.dialogs().messages.size(), 1) << "told once";
        } else {
            EXPECT_TRUE(t.dialogs().messages.isEmpty());
        }
        EXPECT_EQ((QStringList{text(0), text(1), text(2)}), c.first3);
        EXPECT_EQ(text(3), c.field3);
        EXPECT_EQ(text(123), c.field123);
        // Moving through the fields without typing writes nothing: the file's bytes stay.
        agenda->field(23)->setFocus();
        agenda->field(72)->setFocus();
        TestApp::settle();
        EXPECT_EQ(stored(c.day).original.value_or(QByteArray()), c.content);
    }
    // Once edited, a long day keeps its 124 fields and nothing else; it is no longer damaged.
    const QDate longDay(2026, 3, 9);
    agenda->showDate(longDay);
    type(23, "Bianchi", 72);
    const agendadays::StoredDay day = stored(longDay);
    // After an edit the long day holds exactly 124 lines, v124 to v129 are gone, and the day is no
    // longer damaged.
    EXPECT_EQ(day.heldLines().size(), AppointmentBook::kFields);
    EXPECT_EQ(day.lines[23], "Bianchi");
    EXPECT_EQ(day.lines[123], "v123");
    EXPECT_FALSE(day.damaged());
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
    // The calendar's selection follows every move of the date.
    for (const auto& s : steps) {
        TestApp::click(agenda, s.button);
        EXPECT_EQ(agenda->currentDate(), s.expected) << s.button;
        EXPECT_EQ(agenda->findChild<QCalendarWidget*>()->selectedDate(), s.expected);
    }
    EXPECT_EQ(caption(), QString::fromUtf8("giovedì 5 marzo  2026"));
    emit agenda->findChild<QCalendarWidget*>()->clicked(QDate(2026, 3, 8));
    EXPECT_EQ(agenda->currentDate(), QDate(2026, 3, 8));
    EXPECT_EQ(caption(), "domenica 8 marzo  2026");
    // Sunday's template has no times, so its first field is empty.
    EXPECT_EQ(text(0), "") << "Sunday's template is empty";
    // No date was typed in, so no day was stored.
    EXPECT_TRUE(agendadays::storedDates(*db).isEmpty()) << "days only looked at";
}

TEST_F(Agenda, AnotherScreenAndBackReturnsToToday) {
    open();
    type(23, "Verdi", 72);
    TestApp::click(agenda, "Una settimana avanti");
    // Menu leaves the agenda open behind the menu while the menu takes over as the active screen.
    TestApp::click(agenda, "Menu");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(agenda->isVisible()) << "the agenda stays open behind the menu";
    EXPECT_EQ(t.app().activeScreen(), menu);
    TestApp::click(menu, "Agenda");
    // Coming back from another screen always goes to today, even though the agenda was last a week
    // ahead.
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
    // The close box only hides the agenda, so the same window object stays loaded.
    EXPECT_EQ(t.app().loaded<AppointmentBook>(), agenda) << "the close box hides the agenda";
    EXPECT_FALSE(agenda->isVisible());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(Agenda, TimeTemplateChangesOnlyDatesNotYetSaved) {
    const QDate saved(2026, 3, 19), fresh(2026, 3, 26);
    // The saved day holds just one line, 09:00, in field 0.
    importDays({{saved, quotedfile::format({"09:00"})}});
    open();
    // Each edit to today also stores today's page.
    type(0, "08:00", 1);
    type(103, "15:00", 1);

    // A No answer leaves the giovedì template untouched at 09:00.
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
    // Yes copies today's times into the giovedì template row: field 0 goes into column "1" and
    // field 103, slot 21, into column "21".
    EXPECT_EQ(db->scalar("SELECT \"1\" FROM Agenda WHERE giorno = ?", {thursday}).toString(),
              "08:00");
    EXPECT_EQ(db->scalar("SELECT \"21\" FROM Agenda WHERE giorno = ?", {thursday}).toString(),
              "15:00");
    // The template keeps one row for each weekday, 7 in all.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Agenda").toInt(), 7);

    agenda->showDate(fresh);
    // 26/03 is a Thursday that was never stored, so it shows the new template.
    EXPECT_EQ(text(0), "08:00");
    EXPECT_EQ(text(103), "15:00");
    agenda->showDate(saved);
    // The stored 19/03 keeps its own 09:00 in field 0 but shows the template's 15:00 in field 103,
    // because the stored day holds only one line.
    EXPECT_EQ(text(0), "09:00") << "a stored day keeps its own times";
    EXPECT_EQ(text(103), "15:00") << "where the day holds no line, the template shows";
    agenda->showDate(QDate(2026, 3, 27));
    EXPECT_EQ(text(0), "09:00") << "other weekdays keep theirs";
}

TEST_F(Agenda, WeekdayWithoutARowShowsNoTimesUntilTheTemplateIsSet) {
    // Without the giovedì row, Thursdays show no times and no message appears.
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
    // Setting the template adds the missing row back, bringing the count to 7.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Agenda").toInt(), 7);
    agenda->showDate(kToday.addDays(7));
    EXPECT_EQ(text(0), "10:00");
}

TEST_F(Agenda, TheDayIsItsDateWhateverTheLocale) {
    const QLocale before;
    // The default locale is switched to English before the agenda opens and restored before the
    // checks.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    t.clock().set(QDateTime(QDate(2006, 3, 3), QTime(9, 0)));
    open();
    type(23, "Neri", 72);
    QLocale::setDefault(before);
    EXPECT_EQ(caption(), QString::fromUtf8("venerdì 3 marzo  2006"));
    // The caption stays Italian and the day is stored under its date, whatever the locale.
    EXPECT_EQ(agendadays::storedDates(*db), QList<QDate>{QDate(2006, 3, 3)});
}

TEST_F(Agenda, AWriteTheStoreRefusesShowsWhyAndLosesNothing) {
    open();
    type(23, "Neri", 72);
    // From this point the AgendaGiorni table refuses updates.
    testengine::refuseUpdates(*db, "AgendaGiorni");
    type(22, "Gialli", 72);

    ASSERT_EQ(t.dialogs().messages.size(), 1);
    const QString message = t.dialogs().messages[0].text;
    EXPECT_TRUE(
        message.startsWith(QString::fromUtf8("Impossibile salvare l'agenda di giovedì 5 marzo  "
                                             "2026: ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains("scrittura rifiutata")) << "the reason follows";
    // The refused write changes nothing stored, while field 22 keeps "Gialli" on screen so nothing
    // typed is lost.
    EXPECT_EQ(storedLine(kToday, 22), "");
    EXPECT_EQ(storedLine(kToday, 23), "Neri");
    EXPECT_EQ(text(22), "Gialli");
    EXPECT_EQ(text(23), "Neri");

    // An edited day that cannot be written keeps the agenda on it.
    TestApp::click(agenda, "Il giorno successivo");
    // Leaving a day whose edit could not be written is refused, and the date and calendar stay on
    // today.
    EXPECT_EQ(agenda->currentDate(), kToday);
    EXPECT_EQ(agenda->findChild<QCalendarWidget*>()->selectedDate(), kToday);
    EXPECT_EQ(text(22), "Gialli");
    // Any messages from the refused move are all save failures.
    for (const QString& told : t.dialogs().texts())
        EXPECT_TRUE(told.startsWith("Impossibile salvare")) << told.toStdString();

    // Once the store takes writes again, the next focus loss writes the day.
    testengine::allowUpdates(*db, "AgendaGiorni");
    t.dialogs().clear();
    // The focus has to enter and leave a field to trigger the write retry.
    agenda->field(22)->setFocus();
    agenda->field(72)->setFocus();
    TestApp::settle();
    EXPECT_EQ(storedLine(kToday, 22), "Gialli");
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
    TestApp::click(agenda, "Il giorno successivo");
    EXPECT_EQ(agenda->currentDate(), kToday.addDays(1));
}

TEST_F(Agenda, ADayThatCannotBeReadKeepsThePageOnScreen) {
    open();
    type(23, "Neri", 72);
    // Renaming the table makes every later read of a day fail.
    db->exec("ALTER TABLE AgendaGiorni RENAME TO AgendaAltrove");
    TestApp::click(agenda, "Il giorno successivo");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    // When the next day cannot be read, the page, caption and calendar all stay on today.
    EXPECT_EQ(agenda->currentDate(), kToday);
    EXPECT_EQ(agenda->findChild<QCalendarWidget*>()->selectedDate(), kToday);
    EXPECT_EQ(caption(), QString::fromUtf8("giovedì 5 marzo  2026"));
    EXPECT_EQ(text(23), "Neri");
    EXPECT_EQ(text(0), "09:00");

    // A refresh that cannot read changes nothing and says nothing.
    agenda->refreshFromStore();
    EXPECT_EQ(text(23), "Neri");
    EXPECT_EQ(t.dialogs().messages.size(), 1);

    // setText changes the field without moving the focus.
    agenda->field(22)->setText("Gialli");
    db->exec("ALTER TABLE AgendaAltrove RENAME TO AgendaGiorni");
    TestApp::click(agenda, "Il giorno successivo");
    EXPECT_EQ(agenda->currentDate(), kToday.addDays(1));
    EXPECT_EQ(text(23), "");
    // Moving to the next day writes today's edited page first, so "Gialli" is stored even though
    // the field never lost the focus.
    EXPECT_EQ(storedLine(kToday, 22), "Gialli");
}

// Another workstation's writes, made straight into the store, as the open agenda picks them up.
TEST_F(Agenda, ARefreshShowsStoredLinesAndKeepsWhatIsBeingTyped) {
    open();
    type(23, "Rossi", 72);
    // shown is the page as this agenda last showed it. Writing elsewhere over that base plays the
    // part of another workstation's write.
    const QStringList shown = stored(kToday).page({});
    QStringList elsewhere = shown;
    elsewhere[22] = "Altrove 22";   // shown, not edited here: updated
    elsewhere[21] = "Altrove 21";   // being typed here: kept
    elsewhere[72] = "Altrove 72";   // has the focus here: left alone
    elsewhere[120] = "Riga libera"; // a free line
    agendadays::write(*db, kToday, shown, elsewhere);

    agenda->field(21)->setText("Qui");
    agenda->field(72)->setFocus();
    agenda->field(72)->setCursorPosition(0);
    agenda->refreshFromStore();
    EXPECT_EQ(text(22), "Altrove 22");
    EXPECT_EQ(text(120), "Riga libera");
    EXPECT_EQ(text(21), "Qui");
    EXPECT_EQ(text(72), "");
    EXPECT_TRUE(agenda->field(72)->hasFocus());
    EXPECT_EQ(text(23), "Rossi");

    // The field typed in was changed elsewhere since shown: its write is refused and told.
    agenda->field(21)->setFocus();
    // Field 21's stored value changed after it was shown, so leaving it makes the write be refused
    // with a message listing the lost edit.
    agenda->field(23)->setFocus();
    TestApp::settle();
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text,
              QString::fromUtf8("Questi dati sono stati modificati da un'altra postazione. "
                                "Vengono mostrati i dati aggiornati.\n\nModifiche non "
                                "memorizzate:\nPaziente 3: Qui"));
    // After the refused write the page is reloaded from the store, which also replaces the focused
    // field 72.
    EXPECT_EQ(text(21), "Altrove 21") << "the stored text is shown";
    EXPECT_EQ(text(72), "Altrove 72") << "after a write the page is the stored day";
    EXPECT_EQ(storedLine(kToday, 21), "Altrove 21");
}

} // namespace
