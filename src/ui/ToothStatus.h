// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

// The colour rule of a tooth slot, shared by the chart's text boxes and every drawing of the
// teeth: a slot's newest entry is its first line, and the first five characters of the slot's
// text (case significant) say whether it is done, to do or in progress.
namespace teeth {

enum class Status { None, Done, ToDo, InProgress };

Status statusOf(const QString& plainText);
// Done green, to do red, in progress yellow, otherwise white.
QColor colourOf(Status status);
// The text a slot's box shows for a stored column value, formatted (Qt HTML) or plain.
QString plainText(const QString& stored);
// The newest entry of a slot: its first line.
QString newestEntry(const QString& plainText);

} // namespace teeth
