// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QTextEdit;

// Lines that screens add to a formatted-text box, keeping the formatting already there.
namespace textlines {

// The line, a line break, then what the box held: the first line is always the newest.
void putInFront(QTextEdit* box, const QString& line);
// The line after a line break at the end; in an empty box the line becomes its whole text.
void append(QTextEdit* box, const QString& line);

} // namespace textlines
