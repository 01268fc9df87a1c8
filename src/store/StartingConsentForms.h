// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>

class Database;

// Puts the practice's starting consent forms (treatments, a minor's treatment, the privacy notice,
// the contact consent) into a forms table that has none, each text as version 1 of its practice
// text; a table that holds forms is left as it is.
void insertStartingConsentForms(Database& db, const QDateTime& now);
