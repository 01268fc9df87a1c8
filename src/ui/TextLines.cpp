// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TextLines.h"

#include <QTextCursor>
#include <QTextEdit>

namespace textlines {

void putInFront(QTextEdit* box, const QString& line) {
    // The cursor works on the document, not on the box's own cursor, so the user's selection stays
    // where it was.
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.beginEditBlock();
    // An empty format, so the line does not take the formatting of the text that was first; the
    // edit block makes the insertion one undo step.
    cursor.insertText(line, QTextCharFormat());
    // In an empty box this leaves an empty line after the new one.
    cursor.insertBlock();
    cursor.endEditBlock();
}

void append(QTextEdit* box, const QString& line) {
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // The break is inserted only when there is text to follow, so an empty box gets no blank first
    // line.
    if (!box->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    cursor.endEditBlock();
}

} // namespace textlines
