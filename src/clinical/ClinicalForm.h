// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/LayoutTable.h"

// The controls of the clinical record's tabs, as a layout table. Positions count from the tab
// set's corner, tab rows included; frames hold their rows at positions inside them.
namespace clinicalform {

QStringList tabCaptions();
QList<form::Item> items();

} // namespace clinicalform
