// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountingHub.h"
#include "accounting/AccountsPeriodPicker.h"
#include "common/ItalianFormats.h"
#include "ledger/Summaries.h"
#include "ledger/SummaryPeriodPicker.h"
#include "queries/QueryPeriodPicker.h"
#include "shell/MainMenu.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PickersTest : public ::testing::Test {
protected:
    // Clicks a hub button and returns the period picker that becomes the active screen.
    PeriodPicker& open(const char* button) {
        TestApp::click(&t.app().screen<AccountingHub>(), button);
        auto* picker = qobject_cast<PeriodPicker*>(t.app().activeScreen());
        EXPECT_NE(picker, nullptr) << button;
        return *picker;
    }
    static QLineEdit* from(PeriodPicker& p) { return p.findChild<QLineEdit*>("txtDal"); }
    static QLineEdit* to(PeriodPicker& p) { return p.findChild<QLineEdit*>("txtAl"); }
    void SetUp() override {
        menu = &t.startToMenu();
        TestApp::click(menu, "Query");
    }
    TestApp t;
    MainMenu* menu = nullptr;
    // This is the same day as the test clock. The caption checked below shows it as 05/03/2026.
    const QDate today = TestApp::kNow.date();
};

TEST_F(PickersTest, DefaultsAndPresets) {
    const struct {
        const char* button;
        const char* result;
        int defaultDays;
        const char* third;
        int thirdDays;
    } pickers[] = {{"Contabilità &generale", "FormContab", 90, "Ultimi trenta giorni", 30},
                   {"&Contabilità pazienti", "FormList", 30, "Ultimi tre mesi", 90},
                   {"&Afflussi", "FormNuovi", 90, "Ultimi trenta giorni", 30}};
    for (const auto& p : pickers) {
        PeriodPicker& picker = open(p.button);
        EXPECT_EQ(to(picker)->text(), fmt::dateText(today)) << p.button;
        EXPECT_EQ(from(picker)->text(), fmt::dateText(today.addDays(-p.defaultDays))) << p.button;
        EXPECT_EQ(picker.period().fromDay(), fmt::dayNumber(today) - p.defaultDays);
        // Day counts go back from today, so "Ultimi sette giorni" starts 6 days earlier and the
        // week includes today. "Ultimo giorno" gives a period whose first and last day are both
        // today.
        const std::pair<QString, int> presets[] = {{"Ultimo giorno", 0},
                                                   {"Ultimi sette giorni", 6},
                                                   {p.third, p.thirdDays},
                                                   {"Ultimi  sei mesi", 183},
                                                   {"Ultimo anno", 365}};
        for (const auto& [caption, days] : presets) {
            // Each preset hides the picker and opens the result screen, so the picker is shown
            // again before the next caption is clicked.
            t.app().show(picker);
            TestApp::click(&picker, caption);
            EXPECT_EQ(picker.period().last, today) << caption.toStdString();
            EXPECT_EQ(picker.period().first, today.addDays(-days)) << caption.toStdString();
            EXPECT_EQ(t.app().activeScreen()->objectName(), p.result) << caption.toStdString();
            EXPECT_FALSE(picker.isVisible());
        }
        // Closes the last result screen and shows the picker so that leave() has a screen to come
        // back from.
        t.app().hide(*t.app().activeScreen());
        t.app().show(picker);
        picker.leave();
        TestApp::settle();
        EXPECT_EQ(t.app().activeScreen(), t.app().loaded<AccountingHub>());
    }
}

TEST_F(PickersTest, WrongAndMissingDatesKeepThePicker) {
    PeriodPicker& picker = open("&Contabilità pazienti");
    t.dialogs().clear();
    // Both invalid entries, 31 February and "ieri", are reported, To first and then From (its
    // message ends in a space). Each field is cleared, and the picker stays open.
    to(picker)->setText("31/02/2005");
    from(picker)->setText("ieri");
    TestApp::click(&picker, "&Visualizza");
    EXPECT_EQ(t.dialogs().texts(), (QStringList{"Data errata!", "Data errata! "}));
    EXPECT_EQ(to(picker)->text(), "");
    EXPECT_EQ(from(picker)->text(), "");
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(t.app().loaded<Summaries>(), nullptr);

    t.dialogs().clear();
    from(picker)->setText("01/01/1960");
    TestApp::click(&picker, "&Visualizza");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Indicare entrambe le date."});
    // With only From filled, focus moves to the empty To field and the 30-day default is kept.
    EXPECT_EQ(picker.focusWidget(), to(picker));
    EXPECT_EQ(picker.period().first, today.addDays(-30)) << "the period stays as it was";

    // "1 1 60" is read as 01/01/1960. By these checks that date is day number 0, the same as From.
    to(picker)->setText("1 1 60");
    TestApp::click(&picker, "&Visualizza");
    EXPECT_EQ(picker.period().fromDay(), 0);
    EXPECT_EQ(picker.period().toDay(), 0);
    EXPECT_EQ(t.app().activeScreen()->objectName(), "FormList");
}

TEST_F(PickersTest, PointerOverTheFrameChecksAndComputes) {
    PeriodPicker& picker = open("Contabilità &generale");
    QFrame* frame = picker.findChild<QFrame*>("Frame1");
    t.dialogs().clear();
    from(picker)->setText("32/01/2026");
    // Moving the pointer over Frame1 makes the general accounts picker check the date at once. The
    // bad day 32 is cleared and the 90-day default stays.
    TestApp::movePointer(frame);
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Data errata! "});
    EXPECT_EQ(from(picker)->text(), "");
    EXPECT_EQ(picker.period().first, today.addDays(-90));

    from(picker)->setText("01/01/2026");
    TestApp::movePointer(frame);
    EXPECT_EQ(picker.period().first, QDate(2026, 1, 1));
    // The caption joins the two dates with two spaces, a dash and two spaces.
    EXPECT_EQ(picker.period().caption(), "01/01/2026  -  05/03/2026");

    // The patients' picker checks only when asked to show.
    TestApp::trigger(&picker, "&Annulla");
    PeriodPicker& patients = open("&Contabilità pazienti");
    t.dialogs().clear();
    to(patients)->setText("xx");
    // The patients' picker shows no message for a bad date on pointer movement. It checks only
    // when asked to show.
    TestApp::movePointer(patients.findChild<QFrame*>("Frame1"));
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
}

} // namespace
