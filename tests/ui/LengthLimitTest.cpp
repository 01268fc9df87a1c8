// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LengthLimit.h"
#include "clinical/ClinicalRecord.h"
#include "documents/Invoice.h"
#include "registry/PatientCard.h"
#include "support/CardFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>

namespace {

// Adds nothing of its own: CardFixture supplies t, openCard and the dialog log.
class LengthLimitTest : public CardFixture {};

// A paste or typing past a box's limit is refused whole, with a message naming the box.
TEST_F(LengthLimitTest, TextPastTheLimitIsRefusedWithAMessage) {
    // Each case gives a name for failure output, the caption the message must name, the limit, and
    // a function that opens the box's screen and returns the box.
    const struct {
        const char* box;
        const char* caption;
        int limit;
        std::function<QWidget*()> open;
    } cases[] = {
        {"Allergia", "Allergia", 100,
         [this]() -> QWidget* {
             TestApp::trigger(&openCard(3), "&Cartella clinica");
             return t.app().screen<ClinicalRecord>().findChild<QPlainTextEdit*>("testo5");
         }},
        {"invoice description", "Descrizione", Invoice::kDescriptionLimit,
         [this]() -> QWidget* {
             auto& invoice = t.app().screen<Invoice>();
             invoice.openForPatient(openCard(3), 3, "Mario", "ROSSI");
             return invoice.findChild<QPlainTextEdit*>("Descrizione");
         }},
        {"surname", "Cognome", 30,
         [this]() -> QWidget* { return openCard(3).findChild<QLineEdit*>("cognome"); }},
    };
    for (const auto& c : cases) {
        QWidget* box = c.open();
        ASSERT_NE(box, nullptr) << c.box;
        // A box is either a QLineEdit or a QPlainTextEdit. text() reads whichever of the two casts
        // succeeded.
        auto* line = qobject_cast<QLineEdit*>(box);
        auto* plain = qobject_cast<QPlainTextEdit*>(box);
        const auto text = [&] { return line ? line->text() : plain->toPlainText(); };
        box->setFocus();
        // Two characters first, so a refused paste can be seen to leave them. The log is cleared
        // afterwards, so only messages from the pastes are counted.
        if (line)
            line->setText("ab");
        else
            QTest::keyClicks(plain, "ab");
        t.dialogs().clear();

        // One paste 50 past the limit and one of 10000. Each must be refused whole with exactly
        // one message naming caption and limit.
        for (const int length : {c.limit + 50, 10000}) {
            QGuiApplication::clipboard()->setText(QString(length, u'x'));
            line ? line->paste() : plain->paste();
            TestApp::settle();
            EXPECT_EQ(text(), "ab") << c.box << ": the box keeps what it had";
            ASSERT_EQ(t.dialogs().messages.size(), 1) << c.box;
            EXPECT_EQ(t.dialogs().messages[0].text, lengthlimit::message(c.caption, c.limit))
                << c.box;
            t.dialogs().clear();
        }

        // "ab" plus limit-2 characters fill the box exactly; for the surname, 2 + 28 = 30. The
        // three typed z's are then all refused, with a single message.
        QGuiApplication::clipboard()->setText(QString(c.limit - 2, u'y'));
        line ? line->paste() : plain->paste();
        QTest::keyClicks(box, "zzz");
        TestApp::settle();
        EXPECT_EQ(text().size(), c.limit) << c.box << ": what fits is taken";
        EXPECT_EQ(t.dialogs().messages.size(), 1) << c.box << ": one message for the keys refused";
        t.dialogs().clear();
        // Hiding the box's screen lets the next case open its own screen afresh.
        t.app().hide(*static_cast<Screen*>(box->window()));
    }
}

} // namespace
