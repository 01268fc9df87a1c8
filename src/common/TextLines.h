// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QTextDocument;

// Lines added to formatted text (a clinical note, a tooth's entry, a log line), keeping the
// formatting already there: in a box's document, or in a column's stored text, formatted or plain
// as a formatted box reads it.
namespace textlines {

// The line, a line break, then what the document held: the first line is always the newest.
void putInFront(QTextDocument* document, const QString& line);
// The line after a line break at the end; in an empty document the line becomes its whole text.
void append(QTextDocument* document, const QString& line);

// The same on stored text; the result is the formatted text to store.
QString putInFront(const QString& stored, const QString& line);
QString append(const QString& stored, const QString& line);
// Stored text as it reads, without its formatting.
QString plainText(const QString& stored);

} // namespace textlines
