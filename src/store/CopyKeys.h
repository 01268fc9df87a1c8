// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/CopyCipher.h"

#include <optional>

class Database;

// The key a practice's safety copies are encrypted to, kept in its settings row, so every
// workstation of the practice encrypts to the same key.
namespace copykeys {

// The practice's key; nothing when its copies are plain. Throws StoreError.
std::optional<copycipher::PracticeKey> read(Database& db);
// Stores the practice's key in one write. Throws StoreError.
void write(Database& db, const copycipher::PracticeKey& key);

} // namespace copykeys
