// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/MainMenu.h"
#include "shell/PracticeRegisters.h"
#include "store/Database.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

// Returns the first QTextEdit found inside the tab's page.
QTextEdit* registerText(PracticeRegisters& registers, int tab) {
    return registers.tabs()->widget(tab)->findChild<QTextEdit*>();
}

// charFormat at a position gives the format of the character before it. In "Guanti 10 scatole",
// position 2 reads 'u' (bold) and position 10 reads the space at index 9 (normal).
bool isBold(QTextEdit* edit, int position) {
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    return cursor.charFormat().fontWeight() == QFont::Bold;
}

TEST(Registers, EveryMenuItemOpensTheSameWindowOnTheLastTab) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    TestApp::trigger(&menu, "&Magazzino");
    PracticeRegisters* registers = t.app().loaded<PracticeRegisters>();
    ASSERT_NE(registers, nullptr);
    EXPECT_EQ(t.app().activeScreen(), registers);
    EXPECT_FALSE(menu.isVisible());
    // The first opening shows tab 0.
    EXPECT_EQ(registers->tabs()->currentIndex(), 0);
    QStringList captions;
    for (int i = 0; i < registers->tabs()->count(); ++i)
        captions << registers->tabs()->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Scadenziario", "Prodotti in esaurimento", "Magazzino",
                                     "Odontotecnici"}));

    registers->tabs()->setCurrentIndex(2);
    QTextEdit* stock = registerText(*registers, 2);
    stock->clear();
    // Bold is on only while "Guanti" is typed, so what is stored must keep mixed formatting and
    // not just plain text.
    stock->setFontWeight(QFont::Bold);
    QTest::keyClicks(stock, "Guanti");
    stock->setFontWeight(QFont::Normal);
    QTest::keyClicks(stock, " 10 scatole");
    TestApp::trigger(registers, "&Esci");
    EXPECT_TRUE(menu.isVisible());

    TestApp::trigger(&menu, "&In Esaurimento");
    // A different menu item reuses the same window object and stays on the tab last shown rather
    // than switching to another.
    EXPECT_EQ(t.app().loaded<PracticeRegisters>(), registers);
    EXPECT_EQ(registers->tabs()->currentIndex(), 2);
    EXPECT_EQ(stock->toPlainText(), "Guanti 10 scatole");
    TestApp::trigger(registers, "&Esci");
    t.app().closeAll();
    TestApp::settle();

    // After a restart on the same folder, both the text and its bold part are still there, so the
    // register is stored with its formatting.
    TestApp again(t.folder());
    TestApp::trigger(&again.startToMenu(), "&Scadenziario");
    PracticeRegisters& reopened = again.app().screen<PracticeRegisters>();
    QTextEdit* kept = registerText(reopened, 2);
    EXPECT_EQ(kept->toPlainText(), "Guanti 10 scatole");
    EXPECT_TRUE(isBold(kept, 2));
    EXPECT_FALSE(isBold(kept, 10));
}

TEST(Registers, AnEmptyRegisterStartsFromARuledTableAndStoresNothingUntouched) {
    TestApp t;
    TestApp::trigger(&t.startToMenu(), "&Scadenziario");
    PracticeRegisters& registers = t.app().screen<PracticeRegisters>();
    QTextCursor cursor(registerText(registers, 0)->document());
    // The table starts in the second block of the document.
    cursor.movePosition(QTextCursor::NextBlock);
    QTextTable* table = cursor.currentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 6);
    TestApp::trigger(&registers, "&Esci");
    // Leaving a register that was never touched stores an empty Scadenziario.
    EXPECT_EQ(Database::open(t.databasePath())->scalar("SELECT Scadenziario FROM Setup").toString(),
              "");
}

TEST(Registers, PrintingTheVisibleRegister) {
    TestApp t;
    TestApp::trigger(&t.startToMenu(), "&Scadenziario");
    PracticeRegisters& registers = t.app().screen<PracticeRegisters>();
    registers.tabs()->setCurrentIndex(3);
    QTextEdit* labs = registerText(registers, 3);
    QStringList lines;
    // Adds 120 lines so that the register runs past one page.
    for (int i = 1; i <= 120; ++i)
        lines << QString("Laboratorio %1, via Roma %1").arg(i);
    labs->setPlainText(lines.join('\n'));

    // false cancels the first print dialog: nothing is printed and the window stays open.
    t.dialogs().printAnswers = {false};
    TestApp::trigger(&registers, "&Stampa");
    EXPECT_EQ(t.dialogs().printDialogs, 1);
    EXPECT_TRUE(t.app().lastPrintTranscript().isEmpty());
    EXPECT_TRUE(registers.isVisible());

    TestApp::trigger(&registers, "&Stampa");
    const QStringList printed = t.app().lastPrintTranscript();
    ASSERT_FALSE(printed.isEmpty());
    // The first transcript line is text on page 1 ending with the tab caption "Odontotecnici".
    EXPECT_TRUE(printed.first().startsWith("text p1 ") &&
                printed.first().endsWith(" Odontotecnici"))
        << printed.first().toStdString();
    EXPECT_TRUE(printed.contains("page 2")) << "a long register runs onto more pages";
    // Every one of the 120 lines is printed exactly once, some of them land on page 2, and the
    // transcript closes with "end".
    EXPECT_EQ(printed.filter(QRegularExpression("Laboratorio \\d+,")).size(), 120);
    EXPECT_TRUE(printed.filter(QRegularExpression("^text p2 .* Laboratorio \\d+,")).size() > 0);
    EXPECT_EQ(printed.last(), "end");
    EXPECT_TRUE(registers.isVisible());
}

} // namespace
