// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/ProgramFolder.h"

#include "common/ItalianFormats.h"
#include "common/OwnerOnly.h"

#include <QDir>
#include <QStandardPaths>

// cleanPath drops trailing and doubled separators, so file()'s plain "/" join yields single
// separators.
ProgramFolder::ProgramFolder(QString path)
    : m_path(QDir::cleanPath(std::move(path))) {}

// Qt's shared data location, not the per-application one.
QString ProgramFolder::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvella");
}

QString ProgramFolder::file(const QString& name) const {
    return m_path + u'/' + name;
}

QString ProgramFolder::agendaDayPath(const QDate& day) const {
    return agdPath() + u'/' + fmt::longDate(day);
}

// The return value is owneronly::ensureFolder's.
bool ProgramFolder::ensureExists() const {
    return owneronly::ensureFolder(m_path);
}

bool ProgramFolder::ensureSubfolder(const QString& name) const {
    return owneronly::ensureFolder(file(name));
}
