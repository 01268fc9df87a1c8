// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>

class Database;

// The bulk erasures of the clean-up window. Each runs in one transaction: it removes all it
// should or nothing. Setup, Agenda, Contabilità, the appointment days, the price list and the ID
// counters are never touched.
namespace erasure {

// A card is irregular when its "Da fatturare" figure (daf) is neither empty nor zero.
bool isIrregular(const QString& toInvoice);

// Removes every irregular card with all of its ledger rows, lists and periodontal exams; returns
// how many cards
// went.
int removeIrregularCards(Database& db);

// Empties Pazienti, Fatti, the cards' lists and their periodontal exams.
void eraseAll(Database& db);

} // namespace erasure
