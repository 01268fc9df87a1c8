// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the test reads off the box: its text and details, its frame, and the available area of the
// screen it is on.
struct Seen {
    QString text;
    QString details;
    QRect frame;
    QRect screen;
};

// Shows the message through the program's own dialogs and notes the box as the user sees it.
Seen showAndClose(const QString& text) {
    Seen seen;
    // The timer can only fire once inform is running an event loop for the box. It reads the box
    // from inside that loop and accepts it, so inform returns. With no modal QMessageBox it does
    // nothing.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.text = box->text();
        seen.details = box->detailedText();
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        box->accept();
    });
    QtDialogs dialogs;
    dialogs.inform(nullptr, text);
    return seen;
}

TEST(MessageBox, ALongReportKeepsItsButtonsOnTheScreenAndItsWholeTextInTheDetails) {
    QStringList report{QStringLiteral("Importati: 3650 giorni dell'agenda, 0 elenchi dei "
                                      "pazienti, 0 righe del tariffario"),
                       QStringLiteral("File non importati:")};
    // 2 heading lines plus 300 = 302. The visible text keeps 302 − 277 = 25 lines and counts the
    // rest, while the details keep all 302.
    for (int i = 1; i <= 300; ++i)
        report << QStringLiteral("Prv/%1ROSSI: il nome non corrisponde al codice e al cognome di "
                                 "nessuna scheda")
                      .arg(i);
    const Seen seen = showAndClose(report.join(u'\n'));
    EXPECT_TRUE(seen.screen.contains(seen.frame))
        << "box " << seen.frame.height() << " px high on a screen of " << seen.screen.height();
    EXPECT_TRUE(seen.text.startsWith(report[0] + u'\n' + report[1] + u'\n' + report[2]));
    EXPECT_TRUE(seen.text.endsWith("… e altre 277 righe: il testo completo è nei dettagli."));
    EXPECT_EQ(seen.details, report.join(u'\n'));

    // Three lines are short enough to show whole, so no details are set.
    const Seen shortOne = showAndClose(report.mid(0, 3).join(u'\n'));
    EXPECT_EQ(shortOne.text, report.mid(0, 3).join(u'\n'));
    EXPECT_TRUE(shortOne.details.isEmpty());
}

} // namespace
