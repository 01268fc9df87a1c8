// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TextLines.h"

#include <QTextCursor>
#include <QTextDocument>

namespace textlines {

namespace {

// Stored text read as a formatted box reads it.
void load(QTextDocument& document, const QString& stored) {
    // Qt::mightBeRichText decides from the text alone whether it is read as HTML or as plain
    // lines.
    if (Qt::mightBeRichText(stored))
        document.setHtml(stored);
    else
        document.setPlainText(stored);
}

} // namespace

void putInFront(QTextDocument* document, const QString& line) {
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    // One edit block makes the insertion a single undo step in a box's document.
    cursor.beginEditBlock();
    // A default character format keeps the new line from taking the formatting of the old first
    // line.
    cursor.insertText(line, QTextCharFormat());
    // The break goes after the new line, pushing the old content down; in an empty document it
    // leaves an empty line below.
    cursor.insertBlock();
    cursor.endEditBlock();
}

void append(QTextDocument* document, const QString& line) {
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // No break in an empty document, so it never starts with a blank line.
    if (!document->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    cursor.endEditBlock();
}

QString putInFront(const QString& stored, const QString& line) {
    QTextDocument document;
    load(document, stored);
    putInFront(&document, line);
    // The result is always HTML, even when the stored text was plain.
    return document.toHtml();
}

QString append(const QString& stored, const QString& line) {
    QTextDocument document;
    load(document, stored);
    append(&document, line);
    return document.toHtml();
}

QString plainText(const QString& stored) {
    QTextDocument document;
    load(document, stored);
    return document.toPlainText();
}

} // namespace textlines
