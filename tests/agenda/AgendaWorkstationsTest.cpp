// SPDX-License-Identifier: GPL-3.0-or-later

#include "agenda/AppointmentBook.h"
#include "practice/AppointmentDays.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "support/TwoWorkstations.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Day the agendas are expected to open on, and the day stored() reads back from the database.
const QDate kToday(2026, 3, 5);
// Fields 23, 22 and 21 are the names of the first three rows ("Paziente 1" to "Paziente 3").
constexpr int kFirst = 23, kSecond = 22, kThird = 21, kNote = 72;

// Tests drive two workstations, a and b, each with its own main menu. Every check of the store
// reads a's database path, so both workstations must write to that same file for the checks to
// pass.
class AgendaWorkstations : public TwoWorkstations {
protected:
    static AppointmentBook& openAgenda(TestApp& t, MainMenu* menu) {
        TestApp::click(menu, "Agenda");
        return t.app().screen<AppointmentBook>();
    }
    // Typing in a field of the workstation whose window is in front.
    static void type(AppointmentBook& agenda, int index, const QString& text) {
        // If the window never becomes active, the assertion ends this helper, so nothing is typed
        // into a window in the background.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&agenda));
        QLineEdit* edit = agenda.field(index);
        edit->setFocus();
        // selectAll then insert replaces the whole text as typing would and leaves the cursor
        // after it: typing "Bianchi" leaves it at 7, which the first test checks.
        edit->selectAll();
        edit->insert(text);
    }
    // Leaving a field is what makes the agenda write it. settle() lets that save, and any dialog
    // it raises, finish before the caller checks.
    static void leaveFor(AppointmentBook& agenda, int index) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&agenda));
        agenda.field(index)->setFocus();
        TestApp::settle();
    }
    // What a workstation whose window is not in front stores, at one of the agenda's moments
    // of writing.
    static void storeElsewhere(AppointmentBook& agenda, int index, const QString& text) {
        // setText without focus plus an explicit saveDay() imitates the other workstation having
        // written, without bringing its window in front.
        agenda.field(index)->setText(text);
        EXPECT_TRUE(agenda.saveDay());
    }
    QString stored(int index) {
        return agendadays::read(*Database::open(a.databasePath()), kToday)
            .lines.value(index)
            .value_or("<none>");
    }
};

TEST_F(AgendaWorkstations, ADaySavedOnOneIsShownOnTheOtherWhenActivatedAndWhileOpen) {
    AppointmentBook& agendaA = openAgenda(a, menuA);
    AppointmentBook& agendaB = openAgenda(b, menuB);
    // B's agenda is closed so that A's save happens while B shows nothing; the menu click
    // afterwards is the activation that must load it.
    TestApp::click(&agendaB, "Chiudi l'agenda");

    storeElsewhere(agendaA, kFirst, "Rossi");
    TestApp::click(menuB, "Agenda");
    EXPECT_EQ(agendaB.currentDate(), kToday);
    EXPECT_EQ(agendaB.field(kFirst)->text(), "Rossi");

    // The second workstation is typing while the first one stores two more lines.
    type(agendaB, kSecond, "Bianchi");
    storeElsewhere(agendaA, kThird, "Verdi");
    storeElsewhere(agendaA, kFirst, "Rossi Mario");
    // While B keeps its own line unsaved, A's two lines must reach B's open page within 6000 ms,
    // with no activation.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return agendaB.field(kThird)->text() == "Verdi" &&
                   agendaB.field(kFirst)->text() == "Rossi Mario";
        },
        6000));
    // The reload must leave the focused field's unsaved text, its focus and its cursor untouched.
    EXPECT_EQ(agendaB.field(kSecond)->text(), "Bianchi") << "what is typed stays";
    EXPECT_TRUE(agendaB.field(kSecond)->hasFocus());
    EXPECT_EQ(agendaB.field(kSecond)->cursorPosition(), 7);

    leaveFor(agendaB, kNote);
    // Lines changed on different sides are not a conflict, so no message is expected.
    EXPECT_TRUE(b.dialogs().messages.isEmpty()) << b.dialogs().texts().join('\n').toStdString();
    EXPECT_EQ(stored(kSecond), "Bianchi");
    EXPECT_EQ(stored(kThird), "Verdi");
    EXPECT_EQ(stored(kFirst), "Rossi Mario");
}

TEST_F(AgendaWorkstations, EditsOfDifferentSlotsOfOneDayAreBothKept) {
    AppointmentBook& agendaA = openAgenda(a, menuA);
    AppointmentBook& agendaB = openAgenda(b, menuB);
    type(agendaB, kSecond, "Bianchi");
    storeElsewhere(agendaA, kFirst, "Rossi");
    leaveFor(agendaB, kNote);
    EXPECT_TRUE(a.dialogs().messages.isEmpty());
    EXPECT_TRUE(b.dialogs().messages.isEmpty()) << b.dialogs().texts().join('\n').toStdString();
    EXPECT_EQ(stored(kFirst), "Rossi");
    EXPECT_EQ(stored(kSecond), "Bianchi");
    // B's save also reloads its page, so A's line appears there. A shows B's line only after
    // refreshFromStore().
    EXPECT_EQ(agendaB.field(kFirst)->text(), "Rossi") << "the page is the day as stored";
    agendaA.refreshFromStore();
    EXPECT_EQ(agendaA.field(kSecond)->text(), "Bianchi");
}

TEST_F(AgendaWorkstations, TheSameSlotEditedOnBothIsRefusedTheSecondTimeAndShown) {
    AppointmentBook& agendaA = openAgenda(a, menuA);
    AppointmentBook& agendaB = openAgenda(b, menuB);
    // setText changes the note without focus, so it is saved with the row when B leaves.
    agendaB.field(kNote)->setText("prima visita");
    type(agendaB, kFirst, "Bianchi");
    storeElsewhere(agendaA, kFirst, "Rossi");
    leaveFor(agendaB, kThird);

    // Exactly one message is expected. It names the row with B's lost text and omits the note,
    // which had no rival change and was stored.
    ASSERT_EQ(b.dialogs().messages.size(), 1);
    const QString message = b.dialogs().messages[0].text;
    EXPECT_TRUE(message.startsWith(kChangedElsewhere)) << message.toStdString();
    EXPECT_TRUE(message.contains("\nPaziente 1: Bianchi")) << message.toStdString();
    EXPECT_FALSE(message.contains("prima visita")) << "the other field was stored";
    EXPECT_EQ(agendaB.currentDate(), kToday);
    EXPECT_EQ(agendaB.field(kFirst)->text(), "Rossi") << "the stored text is shown";
    EXPECT_EQ(stored(kFirst), "Rossi");
    EXPECT_EQ(stored(kNote), "prima visita");

    // Typed again over what is now shown, the edit is stored.
    b.dialogs().clear();
    type(agendaB, kFirst, "Bianchi");
    leaveFor(agendaB, kThird);
    EXPECT_TRUE(b.dialogs().messages.isEmpty());
    EXPECT_EQ(stored(kFirst), "Bianchi");
}

} // namespace
