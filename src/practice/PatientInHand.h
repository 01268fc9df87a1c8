// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

// The patient the card stands on, as stored: what the per-patient screens (diary, chart,
// clinical record, estimate, archive, invoice, prescriptions, notes) take when they open.
struct PatientInHand {
    qint64 id = 0; // 0: the card stands on no stored row
    QString surname{};
    QString firstName{};
    QString birthDate{};       // dd/mm/yyyy, as the card shows it
    QString compilationDate{}; // dd/mm/yyyy
    QString recall{};          // `Data richiamo`, as typed
    QString status{};          // `motiv`

    bool isStored() const { return id > 0; }
};
