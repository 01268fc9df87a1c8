// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Spreadsheet files saved as CSV, read the way spreadsheet programs save them: the separator
// (semicolon, comma or tab) and the encoding (UTF-8 with or without BOM, else Windows-1252) found
// by looking at the file, quoted fields holding separators, doubled quotes and line breaks, CR,
// LF or CR LF line ends, the first row the header. The parsing itself is libcsv's.
namespace csv {

enum class Encoding { Utf8, Utf8WithBom, Windows1252 };

struct Table {
    char separator = ';';
    Encoding encoding = Encoding::Utf8;
    QStringList header;
    // The rows after the header, their cells as read (a row may hold more or fewer cells than
    // the header); a row with no cell at all (an empty line) is not kept.
    QList<QStringList> rows;
    // Each row's number as a spreadsheet program shows it (the header is row 1).
    QList<int> rowNumbers;
};

// What a reader takes in at most: a practice holds at most 32,767 cards, and a file of them is
// far smaller than this.
inline constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
inline constexpr int kMaxRows = 32767;

// Told how many bytes of how many have been read; answers false to stop reading.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct ReadResult {
    std::optional<Table> table;
    // Why there is no table, in Italian for the user; empty when there is one.
    QString problem;
};

ReadResult read(const QByteArray& bytes, const Progress& progress = {});
ReadResult readFile(const QString& path, const Progress& progress = {});

// A cell of a file written for a spreadsheet: text as the user typed it, or a value the program
// wrote itself (an amount with a decimal comma, a date), which is never taken for a formula.
struct Cell {
    QString text;
    bool isValue = false;
};

// The file as spreadsheet programs set to Italian open it directly: UTF-8 with a BOM, cells
// separated by semicolons, rows ended by CR LF, a cell quoted (quotes doubled) when it holds a
// semicolon, a quote or a line break. A text cell beginning with '=', '+', '-' or '@', or with a
// tab or CR that a program may skip before one, starts with an apostrophe, so that no
// spreadsheet runs it as a formula.
QByteArray italianSheet(const QList<QList<Cell>>& rows);

// "punto e virgola", "virgola", "tabulazione"; "UTF-8", "UTF-8 con BOM", "Windows-1252".
QString separatorName(char separator);
QString encodingName(Encoding encoding);

} // namespace csv
