// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientFiles.h"

#include "common/QuotedLineFile.h"

QString PatientFiles::fileName(qint64 id, const QString& surname, const QString& suffix) {
    QString name = QString::number(id) + surname + suffix;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    // The ID in front keeps the name from ever being "." or ".."; dots elsewhere are harmless.
    return name;
}

QString PatientFiles::path(qint64 id, const QString& surname, const QString& suffix) const {
    return m_folder.prvPath() + u'/' + fileName(id, surname, suffix);
}

bool PatientFiles::write(qint64 id, const QString& surname, const QStringList& items,
                         const QString& suffix) const {
    // Prv is made before the write, so a missing folder does not make the write fail.
    m_folder.ensureSubfolder(QStringLiteral("Prv"));
    return quotedfile::write(path(id, surname, suffix), items);
}
