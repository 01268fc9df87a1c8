// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/Prescriptions.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Recordset.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "support/TestEngine.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace {

// Tests the prescription screen in two cases: opened from the main menu, where the name boxes are
// tied to no patient, and opened for a patient card, where they are tied to that card's record.
// screen() gets the app's one Prescriptions screen. printed() keeps only the "text" lines of the
// last print transcript, which carry x positions. doubleClick() sends a left double-click to a
// phrase box. The tests check which actions are visible, that names typed from the menu never
// reach Pazienti, and the layout of a long printout.
class PrescriptionFixture : public CardFixture {
protected:
    Prescriptions& screen() { return t.app().screen<Prescriptions>(); }
    // The printed texts with their x position, in order.
    QStringList printed() {
        // The `at` helper below reads the x position from the third field of these lines.
        return t.app().lastPrintTranscript().filter(QRegularExpression("^text "));
    }
    void doubleClick(QPlainTextEdit* phrase) {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The event goes to the viewport because that is where a QPlainTextEdit receives its mouse
        // input.
        QCoreApplication::sendEvent(phrase->viewport(), &click);
    }
};

TEST_F(PrescriptionFixture, NamesTypedFromTheMenuAreNeverStored) {
    // A snapshot of every patient's name in id order, to compare after the app closes.
    const QString before =
        db->scalar("SELECT " + testengine::joinedInIdOrder("Nome || cognome") + " FROM Pazienti")
            .toString();
    TestApp::trigger(menu, "&Ricettario");
    Prescriptions& r = screen();
    EXPECT_EQ(t.app().activeScreen(), &r);
    // When the screen is opened from the menu, the patient actions are hidden and only "&Menu"
    // stays visible.
    EXPECT_TRUE(r.namesUnbound());
    EXPECT_FALSE(TestApp::action(&r, "&Scheda")->isVisible());
    EXPECT_FALSE(TestApp::action(&r, "&Diario")->isVisible());
    EXPECT_TRUE(TestApp::action(&r, "&Menu")->isVisible());
    EXPECT_EQ(r.firstNameBox()->text(), "");
    r.firstNameBox()->setText("Zeno");
    r.surnameBox()->setText("OCCASIONALE");
    // Names typed from the menu are still printed.
    TestApp::trigger(&r, "&Stampa");
    EXPECT_TRUE(printed().join('\n').contains("OCCASIONALE"));
    TestApp::trigger(&r, "&Menu");
    EXPECT_EQ(t.app().activeScreen(), menu);

    TestApp::trigger(menu, "&Ricettario");
    // Opening the screen again from the menu starts with empty names.
    EXPECT_EQ(screen().firstNameBox()->text(), "");
    screen().firstNameBox()->setText("Zeno");
    t.app().closeAll();
    auto check = Database::open(t.databasePath());
    EXPECT_EQ(
        check->scalar("SELECT " + testengine::joinedInIdOrder("Nome || cognome") + " FROM Pazienti")
            .toString(),
        before);
}

TEST_F(PrescriptionFixture, FromTheDiaryAllMenusAndThePatient) {
    TestApp::trigger(menu, "&Ricettario");
    // The screen is first left in its menu state, so that opening it for patient 4 has to switch
    // it to bound names.
    TestApp::trigger(&screen(), "&Menu");
    PatientCard& c = openCard(4);
    screen().openForPatient(c, 4);
    Prescriptions& r = screen();
    for (const char* caption : {"&Scheda", "&Diario", "&Stampa", "&Menu"})
        EXPECT_TRUE(TestApp::action(&r, caption)->isVisible()) << caption;
    EXPECT_EQ(r.firstNameBox()->text(), "Anna");
    // The surname box is tied to the cognome column, so leaving through "&Diario" stores the edit
    // for patient 4.
    EXPECT_EQ(r.surnameBox()->objectName(), "cognome");
    r.surnameBox()->setText("BIANCHI-VERDI");
    TestApp::trigger(&r, "&Diario");
    EXPECT_EQ(t.app().activeScreen(), &c) << "the screen that opened it";
    EXPECT_EQ(stored("cognome", 4).toString(), "BIANCHI-VERDI");
}

TEST_F(PrescriptionFixture, PhraseReplacesTextAndPrintout) {
    db->exec("UPDATE Setup SET DT1 = 'Amoxicillina 1 g', DT3 = 'Ibuprofene 600 mg', "
             "intest1 = 'Studio Dentistico', email = 'studio@example.it'");
    PatientCard& c = openCard(3);
    Prescriptions& r = screen();
    r.openForPatient(c, 3);
    // Each double-click replaces the prescription text, so only DT3's phrase remains.
    doubleClick(r.findChild<QPlainTextEdit*>("DT1"));
    doubleClick(r.findChild<QPlainTextEdit*>("DT3"));
    EXPECT_EQ(r.prescription()->toPlainText(), "Ibuprofene 600 mg");
    EXPECT_EQ(r.findChild<QPlainTextEdit*>("DT1")->toolTip(), "Doppio click per inserire il testo");

    QString text;
    // Every word carries a number, which makes each one unique. The text passes 3500 characters,
    // but only the first 3000 are expected on paper.
    while (text.size() < 3500)
        text += "parola" + QString::number(text.size()) + ' ';
    r.prescription()->setPlainText(text);
    TestApp::trigger(&r, "&Stampa");
    const QStringList lines = printed();
    const QStringList all = t.app().lastPrintTranscript();
    EXPECT_TRUE(all.contains("font times new roman 14 italic #0000ff"));
    const auto at = [&](const QString& what) {
        for (const QString& line : lines)
            if (line.endsWith(' ' + what))
                return line.section(' ', 2, 2).mid(1).toInt();
        return -1;
    };
    const int dateX = at("05/03/2026");
    const int nameX = at("Mario");
    ASSERT_GT(nameX, 0);
    EXPECT_EQ(at("ROSSI"), nameX);
    // The names at column 50 of 11 points; the date at column 75 of 14 points, or further left
    // where that would pass the paper's edge, never cut.
    EXPECT_GT(dateX, nameX);
    EXPECT_TRUE(lines.join('\n').contains("Email:  studio@example.it"));
    // The body starts on the line after the one ending in ROSSI.
    const int first = lines.indexOf(QRegularExpression(".* ROSSI$")) + 1;
    QString body;
    for (int i = first; i < lines.size(); ++i)
        body += lines[i].section(' ', 4);
    EXPECT_GT(lines.size() - first, 5) << "a long text goes on over several lines";
    // Spaces are removed on both sides because line breaks drop the spaces between words.
    EXPECT_EQ(body.remove(' '), text.left(3000).remove(' '));
}

} // namespace
