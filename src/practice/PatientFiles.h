// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/ProgramFolder.h"

#include <QStringList>

// The per-patient list files of the Prv folder, the lists' old home that the import reads and the
// export writes: named by the card's ID and surname, then a suffix ("" for the works-to-do list,
// "Memo" for the memo file).
class PatientFiles {
public:
    explicit PatientFiles(const ProgramFolder& folder)
        : m_folder(folder) {}

    // Every character that could leave Prv or is not allowed in a file name becomes '_'.
    QString path(qint64 id, const QString& surname, const QString& suffix = {}) const;
    // Replaces the file with the list, atomically; Prv is made when it is missing.
    bool write(qint64 id, const QString& surname, const QStringList& items,
               const QString& suffix = {}) const;

    static QString fileName(qint64 id, const QString& surname, const QString& suffix);

private:
    ProgramFolder m_folder;
};
