// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/CsvFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One file and its expected reading. rowNumbers number the records with the header as 1: empty
// lines and line breaks inside quotes are not counted, so Bassi is 3 and Rossi is 2 in the cases
// below.
struct FileCase {
    const char* what;
    QByteArray bytes;
    char separator;
    csv::Encoding encoding;
    QStringList header;
    QList<QStringList> rows;
    QList<int> rowNumbers;
};

TEST(CsvFile, ReadsWhatSpreadsheetsSave) {
    using E = csv::Encoding;
    // The separator and encoding are never given; each is found from the bytes. A semicolon file
    // whose cells hold commas still reads as semicolon, and the leading and trailing blanks of a
    // cell are kept.
    const FileCase cases[] = {
        {"semicolon, UTF-8, CR LF",
         "Cognome;Nome\r\nRossi;Mario\r\nVerdi;Anna\r\n",
         ';',
         E::Utf8,
         {"Cognome", "Nome"},
         {{"Rossi", "Mario"}, {"Verdi", "Anna"}},
         {2, 3}},
        {"comma, BOM, no final line end",
         "\xEF\xBB\xBF"
         "Cognome,Città\nRè,Forlì",
         ',',
         E::Utf8WithBom,
         {"Cognome", "Città"},
         {{"Rè", "Forlì"}},
         {2}},
        {"tab, Windows-1252, blanks kept",
         "Cognome\tNote\nN\xE8gri\t caff\xE8 \x80 5\n",
         '\t',
         E::Windows1252,
         {"Cognome", "Note"},
         {{"Nègri", " caffè € 5"}},
         {2}},
        {"quotes holding separators, quotes and line breaks; mixed line ends",
         "Cognome;Note;Nome\r\n\"D'Amico; jr\";\"detto \"\"Gino\"\"\nsecondo "
         "rigo\";Luigi\rBassi;;Ada\n",
         ';',
         E::Utf8,
         {"Cognome", "Note", "Nome"},
         {{"D'Amico; jr", "detto \"Gino\"\nsecondo rigo", "Luigi"}, {"Bassi", "", "Ada"}},
         {2, 3}},
        {"commas inside the cells of a semicolon file",
         "Cognome;Indirizzo;Nome\nRossi;Via Roma, 1;Mario\nBianchi;Via Po, 2;Ugo\n",
         ';',
         E::Utf8,
         {"Cognome", "Indirizzo", "Nome"},
         {{"Rossi", "Via Roma, 1", "Mario"}, {"Bianchi", "Via Po, 2", "Ugo"}},
         {2, 3}},
        {"a header only", "Cognome;Nome\n", ';', E::Utf8, {"Cognome", "Nome"}, {}, {}},
        {"empty lines are no rows",
         "Cognome;Nome\n\nRossi;Mario\n\n\n",
         ';',
         E::Utf8,
         {"Cognome", "Nome"},
         {{"Rossi", "Mario"}},
         {2}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs alone under its own trace, so a failure names the case.
        const csv::ReadResult read = csv::read(c.bytes);
        ASSERT_TRUE(read.table) << read.problem.toStdString();
        EXPECT_EQ(read.table->separator, c.separator);
        EXPECT_EQ(read.table->encoding, c.encoding);
        EXPECT_EQ(read.table->header, c.header);
        EXPECT_EQ(read.table->rows, c.rows);
        EXPECT_EQ(read.table->rowNumbers, c.rowNumbers);
    }
}

TEST(CsvFile, RefusesWhatIsNoTableWithAReason) {
    QByteArray binary("PK\x03\x04", 4);
    // Two hundred NUL bytes follow the leading bytes, so the file is refused as binary even though
    // a line with a separator comes after.
    binary += QByteArray(200, '\0') + "a;b\n";
    QByteArray tooMany = "Cognome;Nome\n";
    // The loop runs kMaxRows+1 times, one data row past the limit.
    for (int i = 0; i <= csv::kMaxRows; ++i)
        tooMany += "R;N\n";
    // Each problem is a fragment the refusal text must contain. A quote out of place must name the
    // row, here 3.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "vuoto"},
        {"blanks only", " \r\n\r\n", "vuoto"},
        {"one column", "Cognome\nRossi\nVerdi\n", "una sola colonna"},
        {"binary", binary, "binari"},
        {"UTF-16",
         "\xFF\xFE"
         "C\0o\0",
         "UTF-16"},
        {"unbalanced quotes", "Cognome;Nome\nRossi;\"Mario\nVerdi;Anna\n", "non chiuse"},
        {"a quote out of place", "Cognome;Nome\nRossi;Mario\nVerdi;\"Anna\" B\n", "riga 3"},
        {"too many rows", tooMany, "più di 32767 righe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const csv::ReadResult read = csv::read(c.bytes);
        EXPECT_FALSE(read.table);
        EXPECT_TRUE(read.problem.contains(QString::fromUtf8(c.problem)))
            << read.problem.toStdString();
    }
}

TEST(CsvFile, AFileTooLargeIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grande.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize makes the file one byte over kMaxBytes without writing content. readFile refuses it
    // from the size alone.
    ASSERT_TRUE(file.resize(csv::kMaxBytes + 1));
    file.close();
    const csv::ReadResult read = csv::readFile(path);
    EXPECT_FALSE(read.table);
    EXPECT_TRUE(read.problem.contains("troppo grande")) << read.problem.toStdString();
}

TEST(CsvFile, ReadingCanBeStopped) {
    // Rows long enough that three megabytes hold fewer than a practice's cards.
    QByteArray bytes = "Cognome;Note\n";
    // Each row is 157 bytes, so 3 MiB holds about 20,000 rows, below kMaxRows, and a row-count
    // refusal cannot be the reason reading stops.
    const QByteArray row = "Rossi;" + QByteArray(150, 'x') + "\n";
    while (bytes.size() < 3 * 1024 * 1024)
        bytes += row;
    int calls = 0;
    const csv::ReadResult read = csv::read(bytes, [&calls](qint64 done, qint64 total) {
        EXPECT_LE(done, total);
        // The first call returns true and the second false. calls staying at 2 shows reading
        // stopped at the first false, and the refusal then carries the interruption message.
        return ++calls < 2;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(read.table);
    EXPECT_EQ(read.problem, "Lettura interrotta.");
}

} // namespace
