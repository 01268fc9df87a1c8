// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The program folder's files of earlier versions (Agd/, Prv/, Tariffario) as tests lay them down
// and compare them, byte for byte.
namespace folderfiles {

// The file's bytes, or "<missing>".
QByteArray bytesOf(const QString& path);
// Writes the bytes, making the missing folders; a failure fails the test.
void put(const QString& path, const QByteArray& bytes);
// Every file of Agd/ and Prv/ and the Tariffario with its bytes, by its name under the folder.
QMap<QString, QByteArray> under(const QString& folder);

} // namespace folderfiles
