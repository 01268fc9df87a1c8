// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Files of quoted lines: one item per line, written as "text" CR LF in cp1252. Used by Locdb,
// Tariffario, the patient files and the agenda's day files.
namespace quotedfile {

// Splits file content into items: an item that starts with a double quote runs to the next double
// quote and the comma or line end after it is skipped; any other item runs to the next comma or
// line end. Blank separators between items are skipped.
QStringList parse(const QByteArray& content);

// The bytes of a whole file holding these items. A double quote inside an item becomes an
// apostrophe and a CR or LF a blank, so an item can never break the line format.
QByteArray format(const QStringList& items);

// The items of the file, or nothing when the file does not exist or cannot be read.
std::optional<QStringList> read(const QString& path);
// The file's bytes, or nothing when the file does not exist or cannot be read.
std::optional<QByteArray> readBytes(const QString& path);
// Whether content can be a file of quoted lines: cp1252 text, with no control bytes but tabs and
// line ends and no byte the code page leaves undefined.
bool looksLikeText(const QByteArray& content);

// Replaces the file with these items atomically: a crash leaves either the old or the new file.
// A new file is owner-only; a replaced one keeps its permissions. On failure the previous file
// stays as it was and `error`, when given, says why.
bool write(const QString& path, const QStringList& items, QString* error = nullptr);
// The same with the file's bytes as they are (a file kept as it was read).
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Creates an empty file when none exists. Returns whether the file exists afterwards.
bool createIfMissing(const QString& path);

} // namespace quotedfile
