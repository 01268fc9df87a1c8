// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PriceList.h"
#include "documents/PriceListEditor.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "support/Printers.h"
#include "support/TestApp.h"
#include "support/TestEngine.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Padding of 251 spaces that sits between a description's " ( )" suffix and its fee in every entry
// the cases below build.
const QString kPad(251, u' ');

// The cases show that the picked fee keeps only the last eight characters of a longer fee
// ("12345.678" gives "2345.678"), while the editor fee keeps all ten characters of "123456.789".
// An empty fee stays empty for both.
TEST(PriceListRules, WhatThePickingScreensAndTheEditorTake) {
    const struct {
        const char* description;
        const char* fee;
        const char* picked;
        const char* edited;
    } cases[] = {{"Otturazione", "50", "50", "50"},
                 {"Otturazione", "", "", ""},
                 {"Corona", "12345.678", "2345.678", "12345.678"},
                 {"Corona", "123456.789", "3456.789", "123456.789"}};
    for (const auto& c : cases) {
        const QString entry = pricelist::makeEntry(c.description, c.fee);
        EXPECT_EQ(entry, QString(c.description) + " ( )" + kPad + c.fee);
        EXPECT_EQ(pricelist::pickedFee(entry), c.picked) << c.fee;
        EXPECT_EQ(pricelist::editorFee(entry), c.edited) << c.fee;
        EXPECT_EQ(pricelist::description(entry), QString(c.description) + " ( )");
    }
    const QString longText(120, u'a');
    // A description is cut to 100 characters. A 120-character text therefore keeps 100 'a's and
    // loses its " ( )" suffix entirely.
    EXPECT_EQ(pricelist::description(pricelist::makeEntry(longText, "5")), QString(100, u'a'));
    // Double quotes turn into single quotes, and CR and LF each turn into a space, so "\r\n"
    // becomes two spaces. With an empty fee, the entry ends in the padding.
    EXPECT_EQ(pricelist::makeEntry("Visita \"completa\"\r\nurgente", ""),
              "Visita 'completa'  urgente ( )" + kPad);
}

// Starts the app up to the main menu and opens the price list editor from "&Tariffario". It then
// finds the description and fee boxes by their object names.
class PriceListEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu = &t.startToMenu();
        // A separate handle on the same file lets the tests read and write the stored list
        // directly, without going through the editor.
        db = Database::open(t.databasePath());
        TestApp::trigger(menu, "&Tariffario");
        editor = t.app().loaded<PriceListEditor>();
        ASSERT_NE(editor, nullptr);
        description = editor->findChild<QLineEdit*>("Text1");
        fee = editor->findChild<QLineEdit*>("TextPrezzo");
    }
    // Follows the path a user takes: fill both boxes, then press Aggiungi, which runs the editor's
    // own checks and write.
    void add(const QString& text, const QString& price) {
        description->setText(text);
        fee->setText(price);
        TestApp::click(editor, "Aggiungi");
    }
    QStringList stored() const { return pricelist::readStored(*db); }
    // OK closes the editor and the menu opens it again, so its rows are read afresh from the
    // store.
    void reopen() {
        TestApp::click(editor, "OK");
        TestApp::trigger(menu, "&Tariffario");
    }
    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
    PriceListEditor* editor = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* fee = nullptr;
};

TEST_F(PriceListEditorTest, AddingStoresTheWholeListInOrder) {
    EXPECT_TRUE(editor->entries().isEmpty()) << "an empty store is an empty list";
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
    add("Otturazione", "50");
    // A successful add writes the whole list to the store and empties both boxes.
    EXPECT_EQ(stored(), QStringList{"Otturazione ( )" + kPad + "50"});
    EXPECT_EQ(description->text(), "");
    EXPECT_EQ(fee->text(), "");

    // The expected order is case-insensitive. "ablazione" and "Ablazione" compare equal and stay
    // in the order they were added here.
    add("ablazione", "60");
    add("Corona in ceramica", "600");
    add("Ablazione", "70");
    QStringList descriptions;
    for (const QString& entry : editor->entries())
        descriptions << pricelist::description(entry);
    EXPECT_EQ(descriptions, (QStringList{"ablazione ( )", "Ablazione ( )", "Corona in ceramica ( )",
                                         "Otturazione ( )"}));
    // After each add, the stored list matches the shown list row for row, in the same sorted
    // order.
    EXPECT_EQ(stored(), editor->entries());

    add("Visita più \"accurata\"", "35.50");
    // The quotes in the description are stored as single quotes. The entry is last because
    // "Visita" sorts after every other description.
    EXPECT_EQ(pricelist::description(stored().last()), "Visita più 'accurata' ( )");

    // A list stored in another order (as a file brought it in) is shown sorted.
    pricelist::writeStored(
        *db, {pricelist::makeEntry("Visita", "30"), pricelist::makeEntry("Estrazione", "80")});
    reopen();
    EXPECT_EQ(pricelist::description(editor->entries().value(0)), "Estrazione ( )");
}

// Covers three cases: a missing description is refused outright, a missing fee asks for
// confirmation first, and a badly typed fee is refused.
TEST_F(PriceListEditorTest, FeeMissingDescriptionMissingAndFeeCheck) {
    add("", "10");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Devi specificare una dicitura!"});
    t.dialogs().clear();

    // A No answer to the missing-fee question means nothing is added.
    t.dialogs().answers = {Dialogs::Answer::No};
    add("Consulto", "");
    EXPECT_TRUE(editor->entries().isEmpty());
    EXPECT_EQ(t.dialogs().messages[0].text,
              "Non è stato  specificato il prezzo relativo alla prestazione, devo memorizzare la "
              "prestazione come non associata ad un corrispettivo?");
    EXPECT_EQ(t.dialogs().messages[0].title, "Attenzione!");
    // With a Yes answer, the entry is stored with no fee, so it ends in the padding alone.
    t.dialogs().answers = {Dialogs::Answer::Yes};
    add("Consulto", "");
    ASSERT_EQ(editor->entries().size(), 1);
    EXPECT_EQ(editor->entries()[0], "Consulto ( )" + kPad);

    t.dialogs().clear();
    // The fee is checked when the pointer moves over the editor, not as it is typed. Rejected text
    // is cleared from the box.
    fee->setText("12,5x");
    QTest::mouseMove(editor->centralWidget(), QPoint(3, 3));
    EXPECT_EQ(t.dialogs().texts(), QStringList{"I caratteri immessi non sono validi!"});
    EXPECT_EQ(fee->text(), "");
}

TEST_F(PriceListEditorTest, PickRemoveAndClear) {
    add("Estrazione", "80");
    add("Devitalizzazione", "250");
    // Row 1 is "Estrazione" because "Devitalizzazione" sorts first. Picking a row copies the
    // description together with its " ( )" suffix, so adding it again doubles the suffix.
    editor->pickRow(1);
    EXPECT_EQ(description->text(), "Estrazione ( )");
    EXPECT_EQ(fee->text(), "80");
    TestApp::click(editor, "Aggiungi");
    EXPECT_EQ(editor->entries().size(), 3);
    EXPECT_TRUE(editor->entries().contains("Estrazione ( ) ( )" + kPad + "80"));

    // Writes to Setup are refused here. The absence of any message proves that Elimina with no
    // current row attempts no write at all.
    testengine::refuseUpdates(*db, "Setup");
    editor->list()->clearSelection();
    editor->list()->setCurrentIndex(QModelIndex());
    TestApp::click(editor, "Elimina");
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << "nothing selected: nothing is written";
    testengine::allowUpdates(*db, "Setup");

    editor->list()->setCurrentIndex(editor->list()->model()->index(0, 0));
    TestApp::click(editor, "Elimina");
    EXPECT_EQ(editor->entries().size(), 2);
    EXPECT_EQ(stored(), editor->entries());

    description->setText("x");
    fee->setText("9");
    // Cancella empties only the description box; the fee is left as it was.
    TestApp::click(editor, "Cancella");
    EXPECT_EQ(description->text(), "");
    EXPECT_EQ(fee->text(), "9");
    TestApp::click(editor, "OK");
    EXPECT_TRUE(menu->isVisible());

    TestApp::trigger(menu, "&Tariffario");
    EXPECT_EQ(editor->entries().size(), 2) << "the list is read again from the store";
    // Row 0 is deleted twice, which removes both entries from the list and from the store.
    for (int i = 0; i < 2; ++i) {
        editor->list()->setCurrentIndex(editor->list()->model()->index(0, 0));
        TestApp::click(editor, "Elimina");
    }
    EXPECT_TRUE(stored().isEmpty());
}

} // namespace

namespace {

// Accepted fees are digits with at most one point, which may sit at either end. Commas, signs,
// spaces, words and a trailing newline are all refused.
TEST_F(PriceListEditorTest, FeesAreDigitsWithOneOptionalPoint) {
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"12", true},    {"12.5", true},    {"12.", true},  {".5", true},
                 {"12,5", false}, {"-5", false},     {"+5", false},  {"1.2.3", false},
                 {"12 5", false}, {"5 euro", false}, {"12\n", false}};
    // Each case moves the pointer to a new point, so every case makes an actual move instead of
    // staying where the previous case left it.
    int x = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        t.dialogs().clear();
        fee->setText(c.typed);
        QTest::mouseMove(editor->centralWidget(), QPoint(++x, 3));
        EXPECT_EQ(t.dialogs().messages.isEmpty(), c.taken);
        EXPECT_EQ(fee->text(), c.taken ? QString(c.typed) : QString());
    }
    t.dialogs().clear();
    // The same character check runs again on Aggiungi, so a bad fee stores nothing.
    add("Otturazione", "12,5");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"I caratteri immessi non sono validi!"})
        << "Aggiungi checks the fee too";
    EXPECT_TRUE(editor->entries().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(PriceListEditorTest, AListThatCannotBeReadIsNeverWrittenOver) {
    add("Otturazione", "50");
    const QStringList before = stored();
    // Renaming the table makes the next read of the list fail.
    db->exec("ALTER TABLE Tariffario RENAME TO Altrove");
    t.dialogs().clear();
    reopen();
    EXPECT_EQ(t.dialogs().messages.size(), 1);
    // After the failed read, the editor keeps the rows it already showed instead of emptying them.
    EXPECT_EQ(editor->entries(), before) << "a failed read empties nothing";

    t.dialogs().clear();
    // While the last read has failed, any change is refused, so an unread list is never
    // overwritten.
    add("Corona", "600");
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{"Il tariffario non è stato letto: non è possibile modificarlo."});
    db->exec("ALTER TABLE Altrove RENAME TO Tariffario");
    EXPECT_EQ(stored(), before) << "the price list itself is untouched";

    reopen();
    // Once the table is restored, reopening reads the list successfully and adds are accepted
    // again.
    EXPECT_EQ(editor->entries().size(), 1) << "a successful read lifts the refusal";
    add("Corona", "600");
    EXPECT_EQ(stored().size(), 2);
}

// Two kinds of failed write are tested. In both, the store keeps what it held, the editor shows
// that content, and the typed text stays in the boxes.
TEST_F(PriceListEditorTest, AWriteThatFailsKeepsTheRowsAndWhatWasTyped) {
    add("Otturazione", "50");
    const QStringList before = stored();
    const QStringList elsewhere{pricelist::makeEntry("Visita", "30")};
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        QStringList shown;
    } cases[] = {
        {"the store refuses the write", [&] { testengine::refuseUpdates(*db, "Setup"); },
         [&] { testengine::allowUpdates(*db, "Setup"); }, before},
        {"another workstation changed the list since it was read",
         [&] { pricelist::writeStored(*db, elsewhere); }, [] {}, elsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same stored list, reopened, so the editor has just read it.
        pricelist::writeStored(*db, before);
        reopen();
        c.spoil();
        t.dialogs().clear();
        add("Corona", "600");
        EXPECT_EQ(t.dialogs().messages.size(), 1);
        EXPECT_EQ(editor->entries(), c.shown);
        EXPECT_EQ(stored(), c.shown);
        EXPECT_EQ(description->text(), "Corona") << "what was typed stays, to be added again";
        EXPECT_EQ(fee->text(), "600");
        c.mend();
    }

    // The second case left "elsewhere" in the store. A refused delete then keeps that row both on
    // screen and in the store.
    reopen();
    testengine::refuseUpdates(*db, "Setup");
    editor->list()->setCurrentIndex(editor->list()->model()->index(0, 0));
    t.dialogs().clear();
    TestApp::click(editor, "Elimina");
    EXPECT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(editor->entries(), elsewhere) << "the row stays";
    testengine::allowUpdates(*db, "Setup");
}

} // namespace
