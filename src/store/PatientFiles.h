// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/ProgramFolder.h"

#include <QStringList>
#include <optional>

// The per-patient list files of the Prv folder: named by the card's ID and surname, then a suffix
// ("" for the works-to-do list, "Memo" for the memo file).
class PatientFiles {
public:
    explicit PatientFiles(const ProgramFolder& folder)
        : m_folder(folder) {}

    // Creates Prv when it is missing; a failure shows at the next write.
    void ensureFolder() const;
    // Every character that could leave Prv or is not allowed in a file name becomes '_'.
    QString path(qint64 id, const QString& surname, const QString& suffix = {}) const;
    // The file's items; a missing file is an empty list.
    QStringList read(qint64 id, const QString& surname, const QString& suffix = {}) const;
    // The file's items; a missing file is created empty and reads as an empty list. Nothing when
    // the file exists but cannot be read.
    std::optional<QStringList> readOrCreate(qint64 id, const QString& surname,
                                            const QString& suffix = {}) const;
    // Replaces the file with the list, atomically.
    bool write(qint64 id, const QString& surname, const QStringList& items,
               const QString& suffix = {}) const;
    bool createIfMissing(qint64 id, const QString& surname, const QString& suffix = {}) const;

    static QString fileName(qint64 id, const QString& surname, const QString& suffix);

private:
    ProgramFolder m_folder;
};
