// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

// The treatment statuses a card's `motiv` offers, in the order the lists show them.
inline const QStringList kTreatmentStatuses = {
    "In corso",          "Concluso",      "Interrotto",
    "Solo prima visita", "In debito",     "Controlli semestrali",
    "Ortodonzia",        "Implantologia", "Da controllare",
    "Azzerato",          "In attesa",     "Leggi note"};
