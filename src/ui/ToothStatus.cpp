// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ToothStatus.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace teeth {

Status statusOf(const QString& plainText) {
    // Only the first five characters are compared, case-sensitively; a shorter text cannot match
    // and gives None.
    const QStringView start = QStringView(plainText).left(5);
    if (start == u"Fatto")
        return Status::Done;
    if (start == u"Da Fa")
        return Status::ToDo;
    if (start == u"In Co")
        return Status::InProgress;
    return Status::None;
}

QColor colourOf(Status status) {
    switch (status) {
    case Status::Done:
        // Done is green, to do is red, in progress yellow, and anything else white.
        return QColor(0, 255, 0);
    case Status::ToDo:
        return QColor(255, 0, 0);
    case Status::InProgress:
        return QColor(255, 255, 0);
    case Status::None:
        break;
    }
    return QColor(255, 255, 255);
}

QString plainText(const QString& stored) {
    // The same test the chart's boxes use to tell formatted text from plain.
    return Qt::mightBeRichText(stored) ? QTextDocumentFragment::fromHtml(stored).toPlainText()
                                       : stored;
}

QString newestEntry(const QString& plainText) {
    // Carriage return, line feed and the Unicode paragraph and line separators all end a line;
    // text with none of them is one whole entry.
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n\u2029\u2028]"));
    const qsizetype end = plainText.indexOf(lineEnd);
    return end < 0 ? plainText : plainText.left(end);
}

} // namespace teeth
