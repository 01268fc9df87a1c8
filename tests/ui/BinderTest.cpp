// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Binder.h"
#include "store/Recordset.h"
#include "support/Printers.h"
#include "support/TempDatabase.h"
#include "ui/PictureBox.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Every test gets a fresh TempDatabase, so one test's writes never reach another. Members are
// built in declaration order, not initializer order, so cards must be declared above binder, which
// is built from it.
class BinderTest : public ::testing::Test {
protected:
    BinderTest()
        : binder(cards) {
        cards.setDatabaseName(t.path());
        cards.setRecordSource("Pazienti");
        binder.bind(&surname, "cognome");
        binder.bind(&archived, "microd");
        binder.bind(&status, "motiv");
        binder.bind(&notes, "Appunti");
        // Editable, so that setCurrentText puts any text in the box instead of only picking an
        // existing item.
        status.setEditable(true);
        // The refresh comes after every bind, so the first read fills all four widgets from the
        // first row.
        cards.refresh();
    }
    // Reads one cell straight from the database, bypassing the Recordset. This lets a test tell
    // what was written from what a widget still shows. The column is spliced into the SQL; the id
    // is bound.
    QString stored(const QString& column, int id) {
        return t.db()
            .scalar(QStringLiteral("SELECT \"%1\" FROM Pazienti WHERE ID = ?").arg(column), {id})
            .toString();
    }
    TempDatabase t;
    Recordset cards;
    Binder binder;
    QLineEdit surname;
    QCheckBox archived;
    QComboBox status;
    QTextEdit notes;
};

TEST_F(BinderTest, WidgetsShowTheCurrentRowAndCarryTheColumnName) {
    EXPECT_EQ(surname.text(), "ESEMPIO");
    EXPECT_EQ(status.currentText(), "In corso");
    EXPECT_EQ(surname.objectName(), "cognome");
    EXPECT_EQ(surname.accessibleName(), "cognome");
    // 31 characters in one insertion, one past the limit of 30. The whole insertion is refused
    // rather than cut to fit, so the text stays as read.
    surname.insert(QString(31, u'X'));
    EXPECT_EQ(surname.text(), "ESEMPIO") << "the column's limit of 30 holds";
    // A move reloads the bound widgets from the new row. Moving once more from here leaves no
    // current row.
    cards.moveNext();
    EXPECT_EQ(surname.text(), "PROVA");
    cards.moveNext();
    EXPECT_EQ(surname.text(), "") << "no current row, nothing shown";
}

TEST_F(BinderTest, ChangedWidgetsAreWrittenBeforeAMove) {
    // Typing as a user would marks the line edit changed. Nothing is written yet, as the next
    // checks show.
    QTest::keyClicks(&surname, "X");
    archived.setChecked(true);
    EXPECT_TRUE(binder.isChanged(&surname));
    // Still the old value: edits stay in the widgets until the row is left.
    EXPECT_EQ(stored("cognome", 1), "ESEMPIO");
    cards.moveNext();
    EXPECT_EQ(stored("cognome", 1), "ESEMPIOX");
    EXPECT_EQ(stored("microd", 1), "1");
    // Once written, the changed flag is cleared, so a later move writes nothing more for this
    // widget.
    EXPECT_FALSE(binder.isChanged(&surname));
}

TEST_F(BinderTest, AWriteFromAnotherScreenCountsAsAChange) {
    // Changed by code rather than by keys, and followed by a refresh rather than a move. The value
    // still reaches row 1, so a refresh also writes pending changes before it reads again.
    status.setCurrentText("Concluso");
    cards.refresh();
    EXPECT_EQ(stored("motiv", 1), "Concluso");
}

TEST_F(BinderTest, UntouchedWidgetsNeverOverwriteTheRow) {
    // The row changes behind the Binder's back while surname still shows ESEMPIO. Only notes is
    // edited, so the move writes Appunti alone and the outside value of cognome survives.
    t.db().exec("UPDATE Pazienti SET cognome = 'ALTROVE' WHERE ID = 1");
    QTest::keyClicks(&notes, "nota");
    cards.moveNext();
    EXPECT_EQ(stored("cognome", 1), "ALTROVE");
}

TEST_F(BinderTest, FormattedTextKeepsItsFormatting) {
    // update writes without leaving the row. The stored value is HTML carrying the bold as a
    // style, not plain text.
    notes.setHtml("<p>normale <b>grassetto</b></p>");
    cards.update();
    EXPECT_TRUE(stored("Appunti", 1).contains("font-weight")) << stored("Appunti", 1).toStdString();
    // The next row has no notes. Coming back re-reads the HTML into the editor.
    cards.moveNext();
    EXPECT_EQ(notes.toPlainText(), "");
    cards.moveFirst();
    EXPECT_EQ(notes.toPlainText(), "normale grassetto");
    // "normale " is 8 characters, so grassetto starts at 8. A cursor at 10 reports the format of
    // the character before it, index 9, inside the bold word.
    QTextCursor cursor(notes.document());
    cursor.setPosition(10);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(BinderTest, AnEmptiedRichTextStoresEmptyText) {
    // An update with text, then one after clearing. The column must end up as an empty string, not
    // the HTML document skeleton an empty QTextEdit still produces.
    notes.setPlainText("qualcosa");
    cards.update();
    notes.clear();
    cards.update();
    EXPECT_EQ(stored("Appunti", 1), "");
}

TEST_F(BinderTest, PicturesAreKeptAsTheirFilesBytes) {
    // Bound after the fixture's refresh, so it is refreshed again to read Foto2 of row 1, which
    // starts with no picture.
    PictureBox photo(PictureBox::Fit::OwnSize);
    binder.bind(&photo, "Foto2");
    cards.refresh();
    EXPECT_TRUE(photo.isEmpty());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The JPEG is encoded in memory. These exact bytes are what the column and bytes() must hold
    // later, so the picture is stored as given, not re-encoded.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    binder.setPicture(&photo, jpeg);
    // setPicture counts as a change and the move writes it. The next row has no picture, so the
    // box is emptied.
    cards.moveNext();
    EXPECT_EQ(t.db().scalar("SELECT Foto2 FROM Pazienti WHERE ID = 1").toByteArray(), jpeg);
    EXPECT_TRUE(photo.isEmpty());
    cards.moveFirst();
    EXPECT_EQ(photo.bytes(), jpeg);
    EXPECT_EQ(photo.image().size(), QSize(40, 30));
    // An empty byte array clears the picture, and the column becomes SQL NULL rather than a
    // zero-length value.
    binder.setPicture(&photo, QByteArray());
    cards.moveNext();
    EXPECT_TRUE(t.db().scalar("SELECT Foto2 FROM Pazienti WHERE ID = 1").isNull());
}

TEST_F(BinderTest, WidgetsOfOneColumnShowTheSameValueAtOnce) {
    QLineEdit again;
    QLabel shown;
    // Three widgets now share cognome. Typing in one line edit shows at once in the other, but the
    // label keeps the value read until the row is read again by moving away and back.
    binder.bind(&again, "cognome");
    binder.bind(&shown, "cognome");
    cards.refresh();
    EXPECT_EQ(shown.text(), "ESEMPIO");
    QTest::keyClicks(&again, "X");
    EXPECT_EQ(surname.text(), "ESEMPIOX");
    cards.update();
    EXPECT_EQ(stored("cognome", 1), "ESEMPIOX");
    EXPECT_EQ(shown.text(), "ESEMPIO") << "a label shows the row as it was read";
    cards.moveNext();
    cards.moveFirst();
    EXPECT_EQ(shown.text(), "ESEMPIOX");
}

} // namespace
