// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

// Holds boxes to a number of characters. Text typed or pasted past the limit is refused whole:
// the box keeps what it had and the user is told which box refused it and how much it takes. (The
// toolkit's own limit cuts a paste short without a word, and the rest is lost.)
namespace lengthlimit {

QString message(const QString& caption, int limit);

// A one-line box (also the edit of an editable drop-down).
void hold(QLineEdit* edit, int limit);

// A box over several lines. Its owner calls `admit` on every change of the text.
class PlainTextLimit : public QObject {
public:
    PlainTextLimit(QPlainTextEdit* edit, int limit);
    // False when the change went past the limit and was taken back. A text the program put in
    // the box (a stored row shown, `byProgram`) is taken as it is, whatever its length.
    bool admit(bool byProgram);

private:
    QPlainTextEdit* m_edit;
    int m_limit;
    QString m_kept;
    int m_keptCursor = 0;
};

} // namespace lengthlimit
