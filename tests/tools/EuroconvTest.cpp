// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/Printers.h"
#include "support/TestApp.h"
#include "tools/EuroConversion.h"
#include "tools/EuroConverter.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Euroconvertitore, ConvertsAsTypedBothWays) {
    TestApp t;
    t.startToMenu();
    // screen makes and loads the converter on first reference; show makes it the active window.
    EuroConverter& converter = t.app().screen<EuroConverter>();
    t.app().show(converter);
    EXPECT_EQ(converter.windowTitle(), "Euroconvertitore");
    // The same text goes into both rows: euro is what the lire row shows for it, lire is what the
    // euro row shows, both in Italian form with dot thousands and comma decimals.
    const struct {
        const char* typed;
        const char* euro; // lire typed in the upper row
        const char* lire; // euro typed in the lower row
    } cases[] = {
        {"1936.27", "1,00", "3.749.142"},
        {"1", "0,00", "1.936"},
        {"1000000", "516,46", "1.936.270.000"},
        {"12,5", "0,01", "23.235"}, // read up to the comma, as 12
        {"12", "0,01", "23.235"},
        {"-100", "-0,05", "-193.627"},
        {"-1", "0,00", "-1.936"},
        {"abc", "0,00", "0"},
        {" 7.5x", "0,00", "14.522"},
        {"9.6814", "0,01", "18.746"}, // just past half a cent
        {"9.6813", "0,00", "18.746"},
        {"150", "0,08", "290.441"}, // 290440.5 lire, rounded away from zero
        {"-150", "-0,08", "-290.441"},
        {"99999999999999", "51.645.689.908,95", "193.626.999.999.998.064"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The result is read straight after setText, so the conversion follows every change of the
        // text, with no key or button.
        converter.lireInput()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(converter.euroResult()->text(), c.euro);
        converter.euroInput()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(converter.lireResult()->text(), c.lire);
        // The conversion functions must give exactly the strings the window shows.
        EXPECT_EQ(euroconv::lireToEuro(QString::fromUtf8(c.typed)), c.euro);
        EXPECT_EQ(euroconv::euroToLire(QString::fromUtf8(c.typed)), c.lire);
    }
}

TEST(Euroconvertitore, TypingClearingAndLeaving) {
    TestApp t;
    t.startToMenu();
    EuroConverter& converter = t.app().screen<EuroConverter>();
    t.app().show(converter);
    // 1000000 lire over 1936.27 is 516.456…, shown as 516,46.
    QTest::keyClicks(converter.lireInput(), "1000000");
    EXPECT_EQ(converter.euroResult()->text(), "516,46");
    // Backspace leaves 100000, and 100000 / 1936.27 = 51.6457 gives 51,65.
    QTest::keyClick(converter.lireInput(), Qt::Key_Backspace);
    EXPECT_EQ(converter.euroResult()->text(), "51,65");
    // 2 euro times 1936.27 is 3872.54 lire, rounded to 3.873.
    QTest::keyClicks(converter.euroInput(), "2");
    EXPECT_EQ(converter.lireResult()->text(), "3.873");
    EXPECT_TRUE(converter.euroResult()->isReadOnly());
    EXPECT_TRUE(converter.lireResult()->isReadOnly());

    const QList<QAbstractButton*> clears = [&] {
        QList<QAbstractButton*> found;
        for (QAbstractButton* b : converter.findChildren<QAbstractButton*>())
            if (b->text() == "Cancella")
                found << b;
        return found;
    }();
    ASSERT_EQ(clears.size(), 2);
    // The two Cancella buttons are told apart by height: the upper one belongs to the lire row.
    QAbstractButton* upper = clears[0]->y() < clears[1]->y() ? clears[0] : clears[1];
    QTest::mouseClick(upper, Qt::LeftButton);
    EXPECT_EQ(converter.lireInput()->text(), "");
    EXPECT_EQ(converter.euroResult()->text(), "");
    EXPECT_EQ(converter.lireResult()->text(), "3.873") << "the other row stays";
    // The lower button empties the euro row and its result.
    QTest::mouseClick(upper == clears[0] ? clears[1] : clears[0], Qt::LeftButton);
    EXPECT_EQ(converter.euroInput()->text(), "");
    EXPECT_EQ(converter.lireResult()->text(), "");

    TestApp::trigger(&converter, "&Esci");
    // Esci unloads the converter, not only hides it.
    EXPECT_EQ(t.app().loaded<EuroConverter>(), nullptr);
    t.app().show(t.app().screen<EuroConverter>());
    // Closing the window itself also unloads it, once deferred deletions have run.
    t.app().loaded<EuroConverter>()->close();
    TestApp::settle();
    EXPECT_EQ(t.app().loaded<EuroConverter>(), nullptr);
}

} // namespace
