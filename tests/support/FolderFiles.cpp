// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace folderfiles {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the marker "<missing>", so a comparison shows it as
    // absent rather than as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A fatal assertion here returns only from put; the calling test goes on after the failure is
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QMap<QString, QByteArray> under(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Keys look like "Agd/name" or "Prv/name", sorted by name within each folder; hidden files
    // count, and subfolders are not read.
    for (const QString& sub : {QStringLiteral("Agd"), QStringLiteral("Prv")})
        for (const QString& name :
             QDir(folder + u'/' + sub).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            files.insert(sub + u'/' + name, bytesOf(folder + u'/' + sub + u'/' + name));
    const QString tariffario = folder + QStringLiteral("/Tariffario");
    // Tariffario is a single file, listed only when it exists.
    if (QFileInfo::exists(tariffario))
        files.insert(QStringLiteral("Tariffario"), bytesOf(tariffario));
    return files;
}

} // namespace folderfiles
