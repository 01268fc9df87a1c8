// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PriceList.h"
#include "common/Cp1252.h"
#include "common/QuotedLineFile.h"
#include "documents/PriceListEditor.h"
#include "shell/MainMenu.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kPad(251, u' ');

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
    EXPECT_EQ(pricelist::description(pricelist::makeEntry(longText, "5")), QString(100, u'a'));
    EXPECT_EQ(pricelist::makeEntry("Visita \"completa\"\r\nurgente", ""),
              "Visita 'completa'  urgente ( )" + kPad);
}

class PriceListEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu = &t.startToMenu();
        TestApp::trigger(menu, "&Tariffario");
        editor = t.app().loaded<PriceListEditor>();
        ASSERT_NE(editor, nullptr);
        description = editor->findChild<QLineEdit*>("Text1");
        fee = editor->findChild<QLineEdit*>("TextPrezzo");
    }
    void add(const QString& text, const QString& price) {
        description->setText(text);
        fee->setText(price);
        TestApp::click(editor, "Aggiungi");
    }
    QByteArray file() const {
        QFile f(ProgramFolder(t.folder()).tariffarioPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    TestApp t;
    MainMenu* menu = nullptr;
    PriceListEditor* editor = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* fee = nullptr;
};

TEST_F(PriceListEditorTest, AddingWritesTheExactFileInOrder) {
    EXPECT_TRUE(editor->entries().isEmpty()) << "a missing file is an empty list";
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
    add("Otturazione", "50");
    EXPECT_EQ(file(), "\"Otturazione ( )" + kPad.toLatin1() + "50\"\r\n");
    EXPECT_EQ(description->text(), "");
    EXPECT_EQ(fee->text(), "");

    add("ablazione", "60");
    add("Corona in ceramica", "600");
    add("Ablazione", "70");
    QStringList descriptions;
    for (const QString& entry : editor->entries())
        descriptions << pricelist::description(entry);
    EXPECT_EQ(descriptions, (QStringList{"ablazione ( )", "Ablazione ( )", "Corona in ceramica ( )",
                                         "Otturazione ( )"}));
    EXPECT_EQ(quotedfile::parse(file()), editor->entries());

    add("Visita più \"accurata\"", "35.50");
    EXPECT_TRUE(cp1252::decode(file()).contains("Visita più 'accurata' ( )"));
}

TEST_F(PriceListEditorTest, FeeMissingDescriptionMissingAndFeeCheck) {
    add("", "10");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Devi specificare una dicitura!"});
    t.dialogs().clear();

    t.dialogs().answers = {Dialogs::Answer::No};
    add("Consulto", "");
    EXPECT_TRUE(editor->entries().isEmpty());
    EXPECT_EQ(t.dialogs().messages[0].text,
              "Non è stato  specificato il prezzo relativo alla prestazione, devo memorizzare la "
              "prestazione come non associata ad un corrispettivo?");
    EXPECT_EQ(t.dialogs().messages[0].title, "Attenzione!");
    t.dialogs().answers = {Dialogs::Answer::Yes};
    add("Consulto", "");
    ASSERT_EQ(editor->entries().size(), 1);
    EXPECT_EQ(editor->entries()[0], "Consulto ( )" + kPad);

    t.dialogs().clear();
    fee->setText("12,5x");
    QTest::mouseMove(editor->centralWidget(), QPoint(3, 3));
    EXPECT_EQ(t.dialogs().texts(), QStringList{"I caratteri immessi non sono validi!"});
    EXPECT_EQ(fee->text(), "");
}

TEST_F(PriceListEditorTest, PickRemoveAndClear) {
    add("Estrazione", "80");
    add("Devitalizzazione", "250");
    editor->pickRow(1);
    EXPECT_EQ(description->text(), "Estrazione ( )");
    EXPECT_EQ(fee->text(), "80");
    TestApp::click(editor, "Aggiungi");
    EXPECT_EQ(editor->entries().size(), 3);
    EXPECT_TRUE(editor->entries().contains("Estrazione ( ) ( )" + kPad + "80"));

    QFile::remove(ProgramFolder(t.folder()).tariffarioPath());
    editor->list()->clearSelection();
    editor->list()->setCurrentIndex(QModelIndex());
    TestApp::click(editor, "Elimina");
    EXPECT_FALSE(QFile::exists(ProgramFolder(t.folder()).tariffarioPath()))
        << "nothing selected: the file is not rewritten";

    editor->list()->setCurrentIndex(editor->list()->model()->index(0, 0));
    TestApp::click(editor, "Elimina");
    EXPECT_EQ(editor->entries().size(), 2);
    EXPECT_EQ(quotedfile::parse(file()).size(), 2);

    description->setText("x");
    fee->setText("9");
    TestApp::click(editor, "Cancella");
    EXPECT_EQ(description->text(), "");
    EXPECT_EQ(fee->text(), "9");
    TestApp::click(editor, "OK");
    EXPECT_TRUE(menu->isVisible());

    TestApp::trigger(menu, "&Tariffario");
    EXPECT_EQ(editor->entries().size(), 2) << "the list is read again from the file";
    for (int i = 0; i < 2; ++i) {
        editor->list()->setCurrentIndex(editor->list()->model()->index(0, 0));
        TestApp::click(editor, "Elimina");
    }
    EXPECT_EQ(file(), QByteArray());
}

} // namespace

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST_F(PriceListEditorTest, FeesAreDigitsWithOneOptionalPoint) {
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"12", true},    {"12.5", true},    {"12.", true},  {".5", true},
                 {"12,5", false}, {"-5", false},     {"+5", false},  {"1.2.3", false},
                 {"12 5", false}, {"5 euro", false}, {"12\n", false}};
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
    add("Otturazione", "12,5");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"I caratteri immessi non sono validi!"})
        << "Aggiungi checks the fee too";
    EXPECT_TRUE(editor->entries().isEmpty());
    EXPECT_FALSE(QFile::exists(ProgramFolder(t.folder()).tariffarioPath()));
}

TEST_F(PriceListEditorTest, AFileThatCannotBeReadIsNeverRewritten) {
    add("Otturazione", "50");
    const QString path = ProgramFolder(t.folder()).tariffarioPath();
    const QByteArray before = file();
    // Moved aside and replaced by a folder: the name exists but cannot be read as a file.
    ASSERT_TRUE(QFile::rename(path, path + ".vero"));
    ASSERT_TRUE(QDir().mkdir(path));
    TestApp::click(editor, "OK");
    t.dialogs().clear();
    TestApp::trigger(menu, "&Tariffario");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Impossibile leggere il file Tariffario."});

    t.dialogs().clear();
    description->setText("Corona");
    fee->setText("600");
    TestApp::click(editor, "Aggiungi");
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{"Il file Tariffario non è stato letto: non è possibile modificarlo."});
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(bytesOf(path + ".vero"), before) << "the price list itself is untouched";

    TestApp::click(editor, "OK");
    ASSERT_TRUE(QDir().rmdir(path));
    ASSERT_TRUE(QFile::rename(path + ".vero", path));
    TestApp::trigger(menu, "&Tariffario");
    EXPECT_EQ(editor->entries().size(), 1) << "a successful read lifts the refusal";
    add("Corona", "600");
    EXPECT_EQ(quotedfile::parse(file()).size(), 2);
}

} // namespace
