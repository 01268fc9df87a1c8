// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace owneronly {

bool createFile(const QString& path, QString* error) {
    QFile file(path);
    // NewOnly refuses an existing path, a dangling link included.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFile))
        return true;
    if (error)
        *error = QFileInfo(path).exists() || QFileInfo(path).isSymLink()
                     ? QStringLiteral("il file esiste già")
                     : QStringLiteral("impossibile creare il file (%1)").arg(file.errorString());
    return false;
}

bool ensureFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        return false;
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    const QString parent = QFileInfo(clean).path();
    // Every missing parent is one the program makes, so it is owner-only too.
    return (parent == clean || ensureFolder(parent)) && QDir().mkdir(clean, kFolder);
}

} // namespace owneronly
