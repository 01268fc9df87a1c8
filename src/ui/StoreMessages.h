// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <functional>

class StoreError;

// The Italian message a user reads for a failed store operation. Edits refused because another
// workstation changed their columns are named by `captionOf` (a column's caption on the screen);
// without it, by the column's name.
QString storeErrorMessage(const StoreError& error,
                          const std::function<QString(const QString& column)>& captionOf = {});
