// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/RecallMailing.h"

#include "common/CsvFile.h"
#include "common/PrintSurface.h"
#include "practice/PracticeTexts.h"
#include "support/Printers.h"
#include "support/TempDatabase.h"

#include <QPdfWriter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// All letters, labels and SMS messages below are filled for this day.
const QDate kToday(2026, 3, 5);

// Builds a recall line with the given consent flags. The defaults give it a well-formed postal
// address, email and mobile, so each case changes only what it tests.
recalls::Line line(const QString& surname, bool post, bool email, bool sms,
                   const QString& address = QStringLiteral("Via Roma 1, 47121 Forlì"),
                   const QString& mail = QStringLiteral("a@example.it"),
                   const QString& mobile = QStringLiteral("+39 333 1234567")) {
    recalls::Line l;
    l.surname = surname;
    l.name = QStringLiteral("Anna");
    l.address = address;
    l.email = mail;
    l.mobile = mobile;
    l.consents.post.given = post;
    l.consents.email.given = email;
    l.consents.sms.given = sms;
    return l;
}

QStringList surnames(const QList<recalls::Line>& lines) {
    QStringList names;
    for (const recalls::Line& l : lines)
        names << l.surname;
    return names;
}

// reachable keeps a line for a way only if that way's consent is given, do-not-contact is off, and
// that way's address is present and well formed. Skipped lines keep list order with one reason
// each. A bad email does not block a letter, and a mail address with a line break counts as
// invalid.
TEST(RecallReach, EachWayOnlyWithItsConsentAndAWellFormedAddress) {
    recalls::Line refused = line("Rifiuto", true, true, true);
    refused.consents.doNotContact = true;
    const QList<recalls::Line> lines{
        line("Tutti", true, true, true),
        line("SoloPosta", true, false, false),
        line("SenzaIndirizzo", true, true, true, QString()),
        line("MailStorta", true, true, true, "Via X", "anna@@example"),
        line("MailACapo", false, true, false, "", "a@example.it\r\nBcc: x@example.it"),
        line("SenzaCellulare", false, false, true, "", "", ""),
        line("CellulareStorto", false, false, true, "", "", "333-abc"),
        refused,
    };
    const struct {
        recalls::Way way;
        QStringList reached;
        QStringList why; // a part of each skipped line's reason, in order
    } cases[] = {
        {recalls::Way::Letter,
         {"Tutti", "SoloPosta", "MailStorta"},
         {"manca l'indirizzo", "consenso per posta", "consenso per posta", "consenso per posta",
          "consenso per posta"}},
        {recalls::Way::Email,
         {"Tutti", "SenzaIndirizzo"},
         {"consenso per e-mail", "non valido: anna@@example", "non valido", "consenso per e-mail",
          "consenso per e-mail", "consenso per e-mail"}},
        {recalls::Way::Sms,
         {"Tutti", "SenzaIndirizzo", "MailStorta"},
         {"consenso per SMS", "consenso per SMS", "manca il cellulare", "cellulare non valido",
          "consenso per SMS"}},
    };
    for (const auto& c : cases) {
        const recallmailing::Reach reach = recallmailing::reachable(lines, c.way);
        EXPECT_EQ(surnames(reach.lines), c.reached) << int(c.way);
        ASSERT_EQ(reach.skipped.size(), c.why.size()) << int(c.way);
        for (qsizetype i = 0; i < c.why.size(); ++i)
            EXPECT_TRUE(reach.skipped[i].why.contains(c.why[i]))
                << reach.skipped[i].why.toStdString();
    }
    // Only a leading + and the digits are kept, so " +39 333-123.4567 " dials as "+393331234567".
    EXPECT_EQ(recallmailing::dialledNumber(" +39 333-123.4567 "), u"+393331234567");
}

// Prints onto an A4 PDF at 300 dpi. texts keeps only the transcript's text runs and page breaks,
// dropping other drawing entries.
class RecallPrints : public ::testing::Test {
protected:
    RecallPrints()
        : writer(t.folder() + "/out.pdf") {
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
    }
    QStringList texts(const PrintSurface& s) const {
        return s.transcript().filter(QRegularExpression("^(text|page)"));
    }
    TempDatabase t;
    QPdfWriter writer;
};

// Here the sheet is 3 columns by 8 rows, 24 labels, in the area left after the margins on both
// sides: 210-2×5 = 200 mm wide, 297-2×10 = 277 mm high. Label 23 is row 8, column 2: x = 5 + 200/3
// + 3 mm and y = 10 + 7×277/8 + 3 mm, converted at 1440/25.4 twips per mm. Each label prints the
// name, then the address split at its comma.
TEST_F(RecallPrints, LabelsStartAtTheChosenLabelAndGoOnToANewSheet) {
    recallmailing::LabelSheet sheet;
    sheet.topMm = 10;
    sheet.sideMm = 5;
    QList<recalls::Line> lines;
    for (const char* surname : {"Uno", "Due", "Tre"})
        lines << line(surname, true, false, false);
    PrintSurface s(writer);
    // Label 23 of 24: the second and third column of the last row, then the next sheet's first.
    recallmailing::printLabels(s, sheet, lines, 23);
    s.endDocument();
    const double twips = 1440 / 25.4;
    const double width = 200.0 / 3, height = 277.0 / 8;
    const auto at = [&](double mmX, double mmY, int page, const QString& text) {
        return QStringLiteral("text p%1 x%2 y%3 %4")
            .arg(page)
            .arg(qRound(mmX * twips))
            .arg(qRound(mmY * twips))
            .arg(text);
    };
    const QStringList printed = texts(s);
    // Ten entries: three lines for each of three labels, plus one page break.
    ASSERT_EQ(printed.size(), 10) << printed.join('\n').toStdString();
    EXPECT_EQ(printed[0], at(5 + width + 3, 10 + 7 * height + 3, 1, "Anna Uno"));
    EXPECT_TRUE(printed[1].endsWith(" Via Roma 1"));
    EXPECT_TRUE(printed[2].endsWith(" 47121 Forlì"));
    EXPECT_EQ(printed[3], at(5 + 2 * width + 3, 10 + 7 * height + 3, 1, "Anna Due"));
    EXPECT_EQ(printed[6], "page 2");
    EXPECT_EQ(printed[7], at(5 + 3, 10 + 3, 2, "Anna Tre"));

    // Of the valid {8, 3, 0, 0} sheet's variations, each listed one must be refused by
    // sheetProblem: a zero or a 7 in the first two counts, a negative or 120 mm third value, a 90
    // mm fourth.
    const struct {
        recallmailing::LabelSheet sheet;
        bool fine;
    } sheets[] = {{{8, 3, 0, 0}, true},   {{0, 3, 0, 0}, false},   {{8, 7, 0, 0}, false},
                  {{8, 3, -1, 0}, false}, {{8, 3, 120, 0}, false}, {{8, 3, 0, 90}, false}};
    for (const auto& c : sheets)
        EXPECT_EQ(!recallmailing::sheetProblem(c.sheet), c.fine) << c.sheet.rows;
}

// text returns defaultText until the letter key is saved, then the saved text. printLetters fills
// the text from each line's card for the given day, one page per letter. Each newline starts a new
// text run. A null TipoRichiamo fills as empty, which leaves two spaces.
TEST_F(RecallPrints, LettersAreTheEditedTextFilledFromEachCardOnePageEach) {
    t.db().exec("UPDATE Setup SET intest1 = 'Studio Bianchi'");
    t.db().exec("INSERT INTO Pazienti (cognome, Nome, \"Data richiamo\", TipoRichiamo) VALUES "
                "('Rossi', 'Mario', '20/03/2026', 'Igiene'), "
                "('Verdi', 'Anna', '21/03/2026', NULL)");
    QList<recalls::Line> lines;
    for (const recalls::Line& l : recalls::list(t.db(), {}).lines)
        lines << l;
    ASSERT_EQ(lines.size(), 2);
    // A practice that never edited the letter has the starting one.
    EXPECT_EQ(recallmailing::text(t.db(), recallmailing::kLetterKey),
              recallmailing::defaultText(recallmailing::kLetterKey));
    practicetexts::save(t.db(), recallmailing::kLetterKey,
                        "{studio}\nGentile {nome} {cognome}, richiamo {tipo_richiamo} il "
                        "{data_richiamo}.",
                        {}, QDateTime(kToday, QTime(9, 0), Qt::UTC));
    PrintSurface s(writer);
    recallmailing::printLetters(s, t.db(), lines,
                                recallmailing::text(t.db(), recallmailing::kLetterKey), kToday);
    s.endDocument();
    QStringList words;
    // Keeps the first word and everything from the fifth word on, dropping page and position so
    // only content is compared.
    for (const QString& text : texts(s))
        words << text.section(' ', 0, 0) + ' ' + text.section(' ', 4);
    EXPECT_EQ(words, (QStringList{"text Studio Bianchi",
                                  "text Gentile Mario Rossi, richiamo Igiene il 20/03/2026.",
                                  "page ", "text Studio Bianchi",
                                  "text Gentile Anna Verdi, richiamo  il 21/03/2026."}));
}

// writeSmsFile writes a CSV with the header Numero, Messaggio and one row per line. The number is
// in dialled form and the message is filled from the card. The doubled quote in the SQL stores one
// apostrophe in the surname.
TEST(RecallSms, TheServicesFileHoldsTheDialledNumberAndTheFilledMessage) {
    TempDatabase t;
    t.db().exec("INSERT INTO Pazienti (cognome, Nome, CELLULARE, \"Data richiamo\") VALUES "
                "('D''Alì', 'Niccolò', '+39 333 1234567', '20/03/2026')");
    const QList<recalls::Line> lines = recalls::list(t.db(), {}).lines;
    ASSERT_EQ(lines.size(), 1);
    const QString path = t.folder() + "/sms.csv";
    QString error;
    ASSERT_TRUE(recallmailing::writeSmsFile(path, t.db(), lines,
                                            "Gentile {nome} {cognome}; richiamo il {data_richiamo}",
                                            kToday, &error))
        << error.toStdString();
    const csv::ReadResult read = csv::readFile(path);
    ASSERT_TRUE(read.table) << read.problem.toStdString();
    EXPECT_EQ(read.table->header, (QStringList{"Numero", "Messaggio"}));
    ASSERT_EQ(read.table->rows.size(), 1);
    EXPECT_EQ(read.table->rows[0],
              (QStringList{"+393331234567", "Gentile Niccolò D'Alì; richiamo il 20/03/2026"}));
    // A folder that is not there: nothing written, the reason given.
    EXPECT_FALSE(recallmailing::writeSmsFile(t.folder() + "/manca/sms.csv", t.db(), lines, "x",
                                             kToday, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
