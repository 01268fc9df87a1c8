// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/EndOfCycleSheet.h"

#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "store/Database.h"

namespace endofcycle {

namespace {

const QString kVerdana = QStringLiteral("verdana");

// A run of n dots, used for the fill-in lines of the footer.
QString dots(int n) {
    return QString(n, u'.');
}

// True only for a balance that parses as a currency amount with positive units. For example "€
// 150,00" gives true, while "€ 0,00", a blank or unparsable text, and a negative amount give
// false.
bool owesSomething(const QString& balance) {
    const std::optional<Amount> due = fmt::parseCurrencyText(balance.trimmed());
    return due && due->units > 0;
}

} // namespace

// Each header field and the e-mail come from a separate single-value query on Setup; toString
// turns a null result into an empty string.
void readPractice(Database& db, Sheet& sheet) {
    const QVariantList row = {db.scalar(QStringLiteral("SELECT intest1 FROM Setup")),
                              db.scalar(QStringLiteral("SELECT intest2 FROM Setup")),
                              db.scalar(QStringLiteral("SELECT intest3 FROM Setup")),
                              db.scalar(QStringLiteral("SELECT email FROM Setup"))};
    sheet.practice = {row[0].toString(), row[1].toString(), row[2].toString()};
    sheet.practiceEmail = row[3].toString();
}

// Prints, in order: the practice header, the title, the patient line, the fixed advice, any
// clinical notes, the balance when something is due, and the dotted footer with the signature
// line. Form changes only the blank lines and the introduction.
void draw(PrintSurface& s, const Sheet& sheet, Form form) {
    const bool diary = form == Form::Diary;
    // Prints n blank lines; zero or a negative n prints none.
    auto blanks = [&s](int n) {
        for (int i = 0; i < n; ++i)
            s.blankLine();
    };
    auto points = [&s](double size) { s.setFont(kVerdana, size); };

    // The header lines use 14-point bold, each indented by one space; the points helper that
    // follows always sets plain text.
    s.setFont(kVerdana, 14, true);
    s.blankLine();
    for (const QString& line : sheet.practice)
        s.printLine(u' ' + line);
    s.blankLine();

    points(18);
    s.printLine(QStringLiteral(" Foglio di fine ciclo"));
    // Diary adds the introduction at 8 points and three blank lines; Entry only two blank lines,
    // so the patient line starts one line higher.
    if (diary) {
        s.blankLine();
        points(8);
        s.printLine(QStringLiteral(" Questo foglio viene consegnato al termine di ogni ciclo di "
                                   "cure. Contiene IMPORTANTI consigli e pro-memoria") +
                    QString(15, u' '));
        blanks(3);
    } else {
        blanks(2);
    }

    points(12);
    s.printLine(QStringLiteral(" Il/la sig. ") + sheet.firstName + QStringLiteral("   ") +
                sheet.surname + QStringLiteral("   ha concluso il ciclo di cure richiesto."));
    s.blankLine();
    s.printLine(QStringLiteral(" Il paziente è stato informato che:"));
    s.blankLine();

    points(8);
    // Each inner list is one paragraph: its strings print one per line and a blank line follows
    // the whole paragraph. The practice e-mail is spliced into the last one.
    const QList<QStringList> advice = {
        {QStringLiteral("   Il buon mantenimento dei lavori eseguiti dipende da una scrupolosa "
                        "igiene orale a casa e visite di controllo semestrali.")},
        {QStringLiteral("   Le ricostruzioni di denti con carie molto profonde possono  dare "
                        "problemi anche a distanza di tempo e  richiederne la devitalizzazione.")},
        {QStringLiteral("   Denti  particolarmente compromessi devitalizzati  e ricostruiti  "
                        "potrebbero fratturarsi  e pertanto si consiglia sempre di "),
         QStringLiteral("   proteggerli con una capsula.")},
        {QStringLiteral("   Nessun lavoro è privo di rischi, le radici dei denti incapsulati "
                        "possono cariarsi o fratturarsi come in ogni altro dente.")},
        {QStringLiteral("   Se c'è la tendenza a digrignare i denti questo può danneggiare i "
                        "lavori eseguiti ed è consigliabile utilizzare una protezione notturna.")},
        {QStringLiteral("   Nel corso del trattamento, se necessario, sono state date verbalmente "
                        "delle indicazioni specifiche peraltro trascritte in cartella clinica. "),
         QStringLiteral("   Per ogni minimo dubbio lo studio è completa disposizione per ogni "
                        "chiarimento.")},
        {QStringLiteral("   Chi lo desidera può richiedere anche via email (") +
             sheet.practiceEmail +
             QStringLiteral(") di essere avvisato con un sms ogni sei mesi  della necessità "),
         QStringLiteral("   della  visita di controllo.")},
    };
    for (const QStringList& paragraph : advice) {
        for (const QString& line : paragraph)
            s.printLine(line);
        s.blankLine();
    }

    // The notes section, with its lead-in line, appears only for non-empty notes; printWrapped
    // handles their line breaks.
    if (!sheet.clinicalNotes.isEmpty()) {
        if (diary)
            s.blankLine();
        s.printLine(QStringLiteral("   Nel caso specifico si riportano le seguenti note registrate "
                                   "in cartella clinica:"));
        s.blankLine();
        s.printWrapped(sheet.clinicalNotes);
    }

    // Date, time and balance are printed only when owesSomething holds, at 11 points. The font
    // returns to 8 points so the footer matches the sheet's other path.
    if (owesSomething(sheet.balance)) {
        blanks(3);
        points(11);
        s.printLine(QStringLiteral("   Data e ora:   ") +
                    sheet.now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        s.blankLine();
        s.printLine(
            QStringLiteral("   Al momento della stampa risulta dovuta a saldo la somma di:  ") +
            sheet.balance);
        points(8);
    }

    const QString margin(5, u' ');
    blanks(2);
    s.printLine(margin + QStringLiteral("Aggiornamenti:") + dots(99));
    s.blankLine();
    s.printLine(margin + dots(120));
    s.blankLine();
    s.printLine(margin + QStringLiteral("Note:") + dots(112));
    s.blankLine();
    s.printLine(margin + dots(120));
    blanks(5);
    // The signature date comes from sheet.now, so preview and printout show the same date as the
    // log entry.
    s.printLine(QString(4, u' ') + fmt::dateText(sheet.now.date()) +
                QStringLiteral(":  Firmato per presa visione") + dots(91));
}

// The balance text is appended as given, so a blank balance leaves the line ending at "Deve: ".
QString logEntry(const QDate& today, const QString& balance) {
    return fmt::dateText(today) + QStringLiteral(":   Stampato foglio di fine ciclo. Deve: ") +
           balance;
}

} // namespace endofcycle
