// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Windows code page 1252, the single-byte text of the program folder's files.
namespace cp1252 {

QString decode(const QByteArray& bytes);
// Characters the code page cannot carry become '?'.
QByteArray encode(const QString& text);

} // namespace cp1252
